#pragma once

namespace kestrelo {

class hokm__main;
class drag;

// Routes the table view's pointer events to the card under the finger: a ray from the table camera
// picks the nearest enabled card collider at pointer down; moves and the release go to that card.
class card_touch {
public:
    explicit card_touch(hokm__main& table) : t_(table) {}
    // Pixels of the view, origin at the top-left corner.
    void pointer_down(float px, float py);
    void pointer_move(float px, float py);
    void pointer_up();
    drag* pressed() const { return pressed_; }

private:
    hokm__main& t_;
    drag* pressed_ = nullptr;
};

}  // namespace kestrelo

#pragma once

#include "engine/transform.h"

namespace kestrelo {

class hokm__main;
class drag;

// Routes the table view's pointer events to the card under the finger. The card picked is the one
// drawn on top at that pixel: the nearest card face, among every card the view shows, whose
// rounded outline holds the ray through the pointer. It takes the press only if it accepts touches;
// a card it covers never does. Moves and the release go to the card that took the press.
class card_touch {
public:
    explicit card_touch(hokm__main& table) : t_(table) {}
    // Pixels of the view, origin at the top-left corner.
    void pointer_down(float px, float py);
    void pointer_move(float px, float py);
    void pointer_up();
    drag* pressed() const { return pressed_; }
    // The card drawn on top at the pixel, touchable or not; null over the cloth.
    drag* drawn_at(float px, float py) const;

private:
    hokm__main& t_;
    drag* pressed_ = nullptr;
};

// Where the ray meets a card's face: the distance along the ray, or a negative number when it
// passes beside the card's outline (a rectangle of the card's size with its corners rounded).
float card_face_hit(const engine::Ray& ray, const engine::Pose& card);

}  // namespace kestrelo

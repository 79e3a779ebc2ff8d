#include "card_touch.h"

#include "drag.h"
#include "hokm_main.h"

namespace kestrelo {

void card_touch::pointer_down(float px, float py) {
    const engine::Ray ray = t_.camera().screen_ray(px, py);
    const auto hit = t_.physics().raycast(ray, 1e4f, engine::Layer::cards | engine::Layer::hand);
    pressed_ = hit ? static_cast<drag*>(hit->body->user_data()) : nullptr;
    if (pressed_) pressed_->pointer_down(px, py);
}

void card_touch::pointer_move(float px, float py) {
    if (pressed_) pressed_->pointer_drag(px, py);
}

void card_touch::pointer_up() {
    if (pressed_) pressed_->pointer_up();
    pressed_ = nullptr;
}

}  // namespace kestrelo

/*
 * Turns a busy picture on each panel frame while its flag is set, with show and hide flipping that
 * flag; init comes first, since the list variant's show reads its text through the stored manager.
 */
#include "spinner.h"

#include "messages.h"
#include "mysocket.h"

namespace kestrelo {

spinner_::spinner_(QString name, QUrl view, QObject* parent) : Panel(std::move(name), std::move(view), parent) {}

void spinner_::init(mysocket* manager) {
    manager_ = manager;
    img_spinner_.set_source(manager->spr_spinner);
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) {
        // Scaled by dt, so the turning speed does not depend on the frame rate.
        if (anim) img_spinner_.set_rotation(img_spinner_.rotation() + manager_->Spinner_Speed * dt);
    });
}

void spinner_::show() {
    anim = true;
    Panel::show();
}

void spinner_::hide() {
    anim = false;
    Panel::hide();
}

spinner_Item::spinner_Item(QObject* parent) : spinner_("spinner_item", QUrl(), parent) {}

void spinner_Item::show() {
    txt_loading_.set_text(manager_->tr_(messages::loading));
    spinner_::show();
}

}  // namespace kestrelo

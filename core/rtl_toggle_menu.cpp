/*
 * Keeps the row's busy mark and text side. spinner() switches the image and anim together, and the
 * frame hook turns the image by Spinner_Speed times the frame's dt while anim is set.
 */
#include "rtl_toggle_menu.h"

#include "mysocket.h"

namespace kestrelo {

RTL_Toggle_menu::RTL_Toggle_menu(mysocket* manager, QObject* parent) : ui::Node(parent) {
    spinner_.set_source(manager->spr_spinner);
    spinner_.set_active(false);
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this, manager](double dt) {
        if (anim) spinner_.set_rotation(spinner_.rotation() + manager->Spinner_Speed * dt);
    });
}

void RTL_Toggle_menu::RTL_set(bool rtl) {
    rtl_ = rtl;
    label_.set_align(rtl ? ui::Align::right : ui::Align::left);
    emit directionChanged();
}

void RTL_Toggle_menu::spinner(bool rotate) {
    spinner_.set_active(rotate);
    anim = rotate;
}

}  // namespace kestrelo

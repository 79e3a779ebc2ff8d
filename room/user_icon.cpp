/*
 * Holds the state behind a member's icon and behind the custom-players icon, and emits changed
 * after each update so the view can redraw. In user_Icon one image serves both as the busy spinner
 * and as the host's star; while a request is pending the spinner has it, and host changes are only
 * remembered until anim_hide restores the star.
 */
#include "user_icon.h"

#include "core/mysocket.h"
#include "main_menu.h"

namespace kestrelo {

user_Icon::user_Icon(mysocket* manager, QObject* parent) : QObject(parent), manager_(manager) {
    img_spinner_.set_source(manager_->spr_spinner);
    img_spinner_.set_active(false);
}

void user_Icon::init(const QString& id, const QString& level, const QString& name, pro_State ps, main_Menu* menu) {
    id_ = id;
    // An icon in the i_in_table state carries neither name nor level, whatever the caller passes.
    name_ = ps == pro_State::i_in_table ? QString() : name;
    level_ = ps == pro_State::i_in_table ? QString() : level;
    ps_ = ps;
    menu_ = menu;
    emit changed();
}

void user_Icon::level_set(const QString& val) {
    level_ = manager_->num2lang(val);
    emit changed();
}

int user_Icon::level_font_size() const { return rtl_ && !level_.isEmpty() && level_[0].isDigit() ? 11 : 10; }

void user_Icon::set_rtl(bool rtl) {
    rtl_ = rtl;
    emit changed();
}

void user_Icon::anim_show() {
    anim_ = true;
    img_spinner_.set_source(manager_->spr_spinner);
    img_spinner_.set_color(Qt::white);
    img_spinner_.set_active(true);
    // turn_ holds the frame callback, and resetting it in anim_hide ends the turning. Scaling by
    // dt keeps the speed the same at any frame rate.
    turn_ = manager_->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) {
        img_spinner_.set_rotation(img_spinner_.rotation() + manager_->Spinner_Speed * dt);
    });
    emit changed();
}

void user_Icon::anim_hide() {
    anim_ = false;
    turn_.reset();
    img_spinner_.set_rotation(0);
    // A host's icon keeps its star.
    if (host_) {
        // anim_ is already false here, so set_host gets past its early return and puts the star
        // back.
        set_host(true);
    } else {
        img_spinner_.set_active(false);
    }
    emit changed();
}

void user_Icon::set_host(bool val) {
    host_ = val;
    if (anim_) {
        emit changed();
        return;  // the spinner turns on until the answer; the star comes after
    }
    img_spinner_.set_source(val ? manager_->star_32 : manager_->spr_spinner);
    img_spinner_.set_color(val ? star_tint() : QColor(Qt::white));
    img_spinner_.set_rotation(0);
    img_spinner_.set_active(val);
    emit changed();
}

void user_Icon::set_colors(const QColor& normal, const QColor& pressed) {
    normal_ = normal;
    pressed_ = pressed;
    emit changed();
}

void user_Icon::touch() {
    // A busy icon, or one that was given no menu, ignores the touch.
    if (anim_ || !menu_) return;
    menu_->init(id_, ps_, this);
}

// --- the custom-players panel's icon ----------------------------------------------------------------

user_icon_incustom::user_icon_incustom(const QString& id, const QString& level, const QString& name, bool ahash,
                                       const std::array<QColor, 2>& colors, QObject* parent)
    : QObject(parent), id_(id), name_(name), level_(level), ahash_(ahash), colors_(colors) {}

void user_icon_incustom::set_dragging(bool d) {
    drag_ = d;
    emit changed();
}

// Without ahash_ the icon is a faint white and tap does nothing; otherwise colors_[1] marks a
// selected icon and colors_[0] an unselected one.
QColor user_icon_incustom::normal_color() const {
    if (!ahash_) return QColor::fromRgbF(1, 1, 1, 0.15f);
    return colors_[selected_ ? 1 : 0];
}

void user_icon_incustom::tap() {
    if (!ahash_) return;
    selected_ = !selected_;
    emit changed();
}

}  // namespace kestrelo

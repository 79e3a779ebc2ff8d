/*
 * Keeps the ready list as a vector of icon pointers in which the local user's icon, when present,
 * is at index 0 and is recognised by its pro_State, not by its id. Readiness has no field of its
 * own: set_me writes it as the icon's colours and get_me_status reads it back from them, so the
 * count and both lists of ready users depend on those colours. init_main must come before the
 * inserts, which read the manager.
 */
#include "ready_panel.h"

#include <algorithm>

#include "core/mysocket.h"
#include "user_icon.h"

namespace kestrelo {

ready_panel::ready_panel(QObject* parent) : Panel("ready_panel", QUrl("qrc:/Kestrelo/Room/ReadyPanelView.qml"), parent) {}

ready_panel::~ready_panel() { clear(); }

void ready_panel::init_main(mysocket* manager, main_Menu* menu) {
    manager_ = manager;
    menu_ = menu;
    // Must follow the assignment of manager_: with a null manager the direction settles on left to
    // right.
    RTL_set();
}

user_Icon* ready_panel::make(const QString& id, const QString& level, const QString& name, pro_State ps) {
    auto* icon = new user_Icon(manager_, this);
    icon->init(id, level, name, ps, menu_);
    icon->set_rtl(rtl_);
    return icon;
}

user_Icon* ready_panel::me() const {
    return icons_.empty() || icons_.front()->ps() != pro_State::i_in_ready ? nullptr : icons_.front();
}

void ready_panel::insert_me(bool ready) {
    if (me()) {
        set_me(ready ? 1 : 0);
        return;
    }
    user_Icon* me = make(manager_->my_id, manager_->num2lang(manager_->hokm_level), manager_->my_name, pro_State::i_in_ready);
    icons_.insert(icons_.begin(), me);
    // Has to follow the insertion, since set_me finds the icon through me() and does nothing while
    // that is null.
    set_me(ready ? 1 : 0);
    emit iconsChanged();
}

void ready_panel::insert_other(const QString& user_id, const QString& level, const QString& name) {
    const std::size_t first = me() ? 1 : 0;
    for (std::size_t i = first; i < icons_.size(); ++i)
        if (icons_[i]->id() == user_id) return;
    user_Icon* icon = make(user_id, level, name, pro_State::others);
    icon->set_colors(manager_->normal_color[1], manager_->pressed_color[1]);
    icons_.push_back(icon);
    emit iconsChanged();
}

QString ready_panel::delete_(const QString& user_id) {
    const std::size_t first = me() ? 1 : 0;
    for (std::size_t i = first; i < icons_.size(); ++i) {
        if (icons_[i]->id() != user_id) continue;
        user_Icon* icon = icons_[i];
        const QString name = icon->name();
        icons_.erase(icons_.begin() + static_cast<std::ptrdiff_t>(i));
        // The icon has left the vector before the signal, so a slot that calls icons() no longer
        // gets it; deleteLater puts off the deletion itself.
        emit iconsChanged();
        icon->deleteLater();
        return name;
    }
    return QString();
}

void ready_panel::level_update(const QString& user_id, const QString& new_level) {
    for (user_Icon* icon : icons_)
        if (icon->id() == user_id) icon->level_set(new_level);
}

void ready_panel::set_me(int value) {
    user_Icon* m = me();
    if (!m) return;
    // Every value other than 1 selects the not-ready colours.
    const std::size_t i = value == 1 ? 1 : 0;
    m->set_colors(manager_->normal_color[i], manager_->pressed_color[i]);
    m->anim_hide();
}

void ready_panel::set_me_anim(bool value) {
    if (user_Icon* m = me()) value ? m->anim_show() : m->anim_hide();
}

bool ready_panel::get_me_status() const {
    const user_Icon* m = me();
    return m && m->normal_color() == manager_->normal_color[1];
}

int ready_panel::length_ready() const {
    const int n = static_cast<int>(icons_.size());
    // Three icons give 2 while the local user's is unready, and 3 once it is ready.
    return me() && !get_me_status() ? n - 1 : n;
}

QStringList ready_panel::get_info_of_ready() const {
    QStringList out;
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        if (i == 0 && me() && !get_me_status()) continue;
        // Three strings go in per icon, so two ready icons give a flat list of six.
        out << icons_[i]->id() << icons_[i]->level() << icons_[i]->name();
    }
    return out;
}

QStringList ready_panel::get_ids_of_ready() const {
    QStringList out;
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        if (i == 0 && me() && !get_me_status()) continue;
        out << icons_[i]->id();
    }
    return out;
}

void ready_panel::clear() {
    if (icons_.empty()) return;
    for (user_Icon* icon : icons_) icon->deleteLater();
    icons_.clear();
    emit iconsChanged();
}

void ready_panel::RTL_set() {
    rtl_ = manager_ && manager_->App_RightToLeft;
    for (user_Icon* icon : icons_) icon->set_rtl(rtl_);
    // This signal also notifies rightToLeft, so it goes out even when there are no icons.
    emit iconsChanged();
}

}  // namespace kestrelo

/*
 * Keeps the table's member list in step with joins, departures, level changes and host changes,
 * and shows how many entries the chosen list has. init_main has to run first, because the lookups,
 * the seat and the counter read the manager it stores. members_ holds one icon for an id, with the
 * host at the front; a change to it ends with membersChanged for the view and, where the count may
 * differ, a delayed counter refresh. The ban switch makes the same counter count the ban list.
 */
#include "users_panel.h"

#include <algorithm>

#include "bans_pnl.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "main_menu.h"
#include "user_icon.h"

namespace kestrelo {

users_panel::users_panel(QObject* parent) : Panel("users_panel", QUrl("qrc:/Kestrelo/Room/UsersPanelView.qml"), parent) {
    connect(&btn_users_, &ui::Button::clicked, this, [this] { btn_users_onclick(); });
    connect(&btn_users_bans_, &ui::Button::clicked, this, [this] { btn_users_bans_onclick(); });
}

users_panel::~users_panel() = default;

void users_panel::init_main(mysocket* manager, main_Menu* menu) {
    manager_ = manager;
    menu_ = menu;
    rtl_ = manager_->App_RightToLeft;
    // The panel is the parent, so Qt deletes the seat icon with it.
    seat_ = new user_Icon(manager_, this);
    img_users_bans_.set_source(manager_->spr_group_128);
    btn_users_bans_set_state();
    txt_member_.set_text(manager_->tr_(messages::empty_));
    seat_set();
}

// Does nothing before init_main has made the icon; may be called again to take up a changed my_id.
void users_panel::seat_set() {
    if (seat_) seat_->init(manager_->my_id, QString(), QString(), pro_State::i_in_table, menu_);
}

// A known id keeps its icon object and is only filled in again, so a pointer the view holds stays
// good. The manager's host has to be current before the call, since the star depends on it.
void users_panel::insert(const QString& level, const QString& user_id, const QString& name, pro_State ps) {
    auto it = std::find_if(members_.begin(), members_.end(), [&](user_Icon* i) { return i->id() == user_id; });
    user_Icon* icon = nullptr;
    if (it != members_.end()) {
        icon = *it;  // heard of again (a second join): the same member, listed once
    } else {
        icon = new user_Icon(manager_, this);
        members_.push_back(icon);
    }
    icon->init(user_id, level, name, ps, menu_);
    icon->set_rtl(rtl_);
    const bool host = user_id == manager_->host;
    icon->set_host(host);
    // The host moves to the front and the others keep their order: [a, b, c] with c as host
    // becomes [c, a, b].
    if (host) {
        members_.erase(std::find(members_.begin(), members_.end(), icon));
        members_.insert(members_.begin(), icon);
    }
    emit membersChanged();
    counter_refresh_later();
}

// The name is copied before the icon goes, and deleteLater leaves the object alive until the event
// loop, since the view may still be using it.
QString users_panel::delete_(const QString& id) {
    QString name;
    bool found = false;
    for (auto it = members_.begin(); it != members_.end();) {
        if ((*it)->id() != id) {
            ++it;
            continue;
        }
        name = (*it)->name();
        found = true;
        (*it)->deleteLater();
        it = members_.erase(it);
    }
    // Nothing was removed, so neither the view nor the counter is told.
    if (!found) return QStringLiteral("user");
    emit membersChanged();
    counter_refresh_later();
    return name;
}

// The own id is tested before the search, so the local user reads as "you" even while listed under
// a name.
QString users_panel::get_name(const QString& user_id) const {
    if (user_id == manager_->my_id) return manager_->tr_(messages::you);
    for (const user_Icon* i : members_)
        if (i->id() == user_id) return i->name();
    return manager_->tr_(messages::user);
}

std::pair<QString, QString> users_panel::get_level_name(const QString& user_id) const {
    if (user_id == manager_->my_id) return {QString(), manager_->tr_(messages::you)};
    for (const user_Icon* i : members_)
        if (i->id() == user_id) return {i->level(), i->name()};
    return {QString(), manager_->tr_(messages::user)};
}

QList<QObject*> users_panel::bans() const { return bans_ ? bans_->list() : QList<QObject*>{}; }

void users_panel::level_update(const QString& id, const QString& new_level) {
    for (user_Icon* i : members_)
        if (i->id() == id) i->level_set(new_level);
}

void users_panel::clear() {
    for (user_Icon* i : members_) i->deleteLater();
    members_.clear();
    emit membersChanged();
    counter_refresh_later();
}

// The manager must hold the new host already. The old star goes first, so that when both ids are
// the same the star ends up on.
void users_panel::set_host(const QString& host_id_old) {
    for (user_Icon* i : members_)
        if (i->id() == host_id_old) i->set_host(false);
    auto it = std::find_if(members_.begin(), members_.end(), [&](user_Icon* i) { return i->id() == manager_->host; });
    if (it != members_.end()) {
        user_Icon* host = *it;
        host->set_host(true);
        members_.erase(it);
        members_.insert(members_.begin(), host);
    }
    emit membersChanged();
}

// Follows the manager's me_state, so it is to be called when that changes. A user who stops being
// host while the ban list is open is switched back to the members, with picture and counter.
void users_panel::btn_users_bans_set_state() {
    const bool host = manager_->me_state == user_Me_state::host || manager_->me_state == user_Me_state::host_player;
    btn_users_bans_.set_active(host);
    if (!host && bans_shown_) btn_users_bans_onclick();
}

void users_panel::btn_users_onclick() {
    list_shown_ = !list_shown_;
    emit shownChanged();
    counter_refresh_later();
}

void users_panel::list_hide() {
    if (!list_shown_) return;
    list_shown_ = false;
    emit shownChanged();
}

void users_panel::btn_users_bans_onclick() {
    bans_shown_ = !bans_shown_;
    img_users_bans_.set_source(bans_shown_ ? manager_->spr_ban_128 : manager_->spr_group_128);
    emit shownChanged();
    counter_refresh_later();
}

void users_panel::counter_refresh() {
    // Without a ban panel the ban list counts as empty.
    const int n = static_cast<int>(bans_shown_ ? (bans_ ? bans_->icons().size() : 0) : members_.size());
    if (n == 0) {
        txt_member_.set_text(manager_->tr_(messages::empty_));
        return;
    }
    txt_member_.set_text(manager_->num2lang(n) + manager_->tr_(n < 2 ? messages::member : messages::members));
}

void users_panel::counter_refresh_later() {
    // Without a manager there is nothing to translate the counter with; with a refresh waiting,
    // that one will count this change too.
    if (!manager_ || refresh_pending_) return;
    // Five inserts in one frame thus start one routine. The lambda takes the panel as a parameter
    // because a coroutine keeps its parameters, while captures would go with the temporary lambda.
    refresh_pending_ = true;
    // The list settles first (icons made or let go in this frame), then the counter follows.
    routines_.start([](users_panel* self) -> engine::Routine {
        co_await engine::next_frame();
        self->refresh_pending_ = false;
        self->counter_refresh();
    }(this));
}

}  // namespace kestrelo

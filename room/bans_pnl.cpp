/*
 * Keeps the host's list of banned users as icons that the list object owns. Entries come from a
 * whole list or one at a time, and both ways end in insert_2(), which drops an id already present.
 * While an unban is pending its icon spins and carries the request's cc; by that number delete_()
 * removes the icon and req_lose() just stops it. init() must come first, as insertion uses the
 * manager and the touch handler.
 */
#include "bans_pnl.h"

#include <algorithm>

#include "core/mysocket.h"
#include "net/json_helper.h"
#include "net/record.h"

namespace kestrelo {

namespace {
struct bans_list {
    std::string id;
    std::string name;
    int level = 0;
};
NET_RECORD(bans_list, id, name, level)
}  // namespace

user_icon_in_bans::user_icon_in_bans(mysocket* manager, const QString& id, const QString& name, const QString& level,
                                     QObject* parent)
    : QObject(parent), id_(id), name_(name), level_(level), spinner_(manager, 200) {}

void user_icon_in_bans::set_spinner(bool on) {
    spinner_.set(on, this, [this] { emit changed(); });
}

void bans_pnl::init(mysocket* manager, std::function<void(user_icon_in_bans*)> on_touch) {
    manager_ = manager;
    on_touch_ = std::move(on_touch);
}

void bans_pnl::insert(int level, const QString& user_id, const QString& name) {
    insert_2(manager_->num2lang(mysocket::card_level(level)), user_id, name);
}

void bans_pnl::insert_2(const QString& level, const QString& user_id, const QString& name) {
    // Banned twice (from the menu before the list came, or the list asked for twice) is listed once.
    if (is_ban(user_id)) return;
    auto* icon = new user_icon_in_bans(manager_, user_id, name, level, this);
    // The handler is copied into the icon, so a later init() does not reach icons already listed.
    icon->on_touch = on_touch_;
    icons_.push_back(icon);
    emit listChanged();
}

void bans_pnl::delete_(std::int64_t cc) {
    // Waiting is checked too, because an icon keeps its old cc after the spinner stops.
    auto it = std::find_if(icons_.begin(), icons_.end(), [&](user_icon_in_bans* i) { return i->waiting() && i->cc == cc; });
    if (it == icons_.end()) return;
    (*it)->deleteLater();
    icons_.erase(it);
    emit listChanged();
}

void bans_pnl::req_lose(std::int64_t cc) {
    for (user_icon_in_bans* i : icons_)
        if (i->waiting() && i->cc == cc) i->set_spinner(false);
}

void bans_pnl::clear() {
    // Deletion is deferred to the event loop, so a view can let go of the icons after listChanged.
    for (user_icon_in_bans* i : icons_) i->deleteLater();
    icons_.clear();
    emit listChanged();
}

bool bans_pnl::is_ban(const QString& id) const {
    return std::any_of(icons_.begin(), icons_.end(), [&](const user_icon_in_bans* i) { return i->id() == id; });
}

// Adds to the present list without clearing it.
void bans_pnl::set_list(const std::string& bans) {
    for (const bans_list& b : net::jsonHelper::FromJson<bans_list>(bans))
        insert(b.level, QString::fromStdString(b.id), QString::fromStdString(b.name));
}

}  // namespace kestrelo

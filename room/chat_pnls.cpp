/*
 * Keeps a table's chat as two ordered lists of entries, a timed one that drains itself and a full
 * one that serves as the history. Most events put a separate copy in each list, and later answers
 * find the copies again by request counter, message number or table counter. add wires and appends
 * an entry, erase takes it out and deletes it later, and both notify the view. Routines drop timed
 * entries and expire join requests. init_main has to run first, because the other methods use the
 * pointers it sets.
 */
#include "chat_pnls.h"

#include <algorithm>

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "net/request.h"
#include "ready_panel.h"
#include "table/hokm_main.h"
#include "table_room.h"
#include "users_panel.h"

namespace kestrelo {

chat_Pnls::chat_Pnls(QObject* parent) : Panel("chat_Pnls", QUrl("qrc:/Kestrelo/Room/ChatView.qml"), parent) {
    connect(&btn_send_, &ui::Button::clicked, this, [this] { btn_send_onclick(); });
    connect(&btn_chat_, &ui::Button::clicked, this, [this] { btn_chat_onclick(); });
    // Submitting from the field takes the same path as the button, so the checks in
    // btn_send_onclick cover both.
    connect(&input_, &ui::InputField::submitted, this, [this] { btn_send_onclick(); });
}

// The routines run on this object's lists and flags, so they are stopped before those members go.
chat_Pnls::~chat_Pnls() { routines_.stop_all(); }

void chat_Pnls::init_main(mysocket* manager, table_room* room) {
    manager_ = manager;
    room_ = room;
    users_ = &room->users();
    ready_ = &room->ready();
    // Set before any entry is added, since wire copies the direction into each one.
    rtl_ = manager->App_RightToLeft;
    menu_.init(manager, this, &bans_);
    bans_.init(manager, [this](user_icon_in_bans* icon) { menu_.show_2(icon->id(), icon); });
    input_.placeholder()->set_text(manager->tr_(messages::message__));
    input_.set_align(rtl_ ? ui::Align::right : ui::Align::left);
    txt_p_.set_text(manager->tr_(messages::players_muted));
    txt_s_.set_text(manager->tr_(messages::spec_muted));
    txt_p_.set_active(false);
    txt_s_.set_active(false);
    // Comes after the pointers above are set: the routes dereference manager_, room_ and users_
    // while they are being installed.
    install_routes(room->table());
    show();
}

bool chat_Pnls::is_host() const {
    return manager_->me_state == user_Me_state::host || manager_->me_state == user_Me_state::host_player;
}

// Looks in the names registered with the chat before asking the users panel. Nothing removes a
// name from members_dic_, so lines about somebody who has left still find it there. Before
// init_main has set the panel the id itself stands in.
QString chat_Pnls::name_of(const QString& user_id) const {
    if (user_id == manager_->my_id) return manager_->my_name;
    if (const auto it = members_dic_.find(user_id); it != members_dic_.end()) return it->second;
    return users_ ? users_->get_name(user_id) : user_id;
}

// --- set-up ---------------------------------------------------------------------------------------------

void chat_Pnls::init(int mute_p, int mute_s, const std::string& bans) {
    txt_s_.set_active(mute_s == 1);
    txt_p_.set_active(mute_p == 1);
    // Reads the two indicators set just above, so it has to follow them.
    txt_msg_status_refresh();
    bans_.clear();
    // An empty string means no list to load; the clear above has already emptied the old one.
    if (!bans.empty()) bans_.set_list(bans);
    users_->btn_users_bans_set_state();
}

void chat_Pnls::clear_chats() {
    // Deletion is deferred to the event loop, so the lists are emptied and the view is told before
    // the objects go. A running drop routine needs no stopping: it ends when it next wakes to an
    // empty timed list.
    for (chat_entry* e : timed_) e->deleteLater();
    for (chat_entry* e : full_) e->deleteLater();
    timed_.clear();
    full_.clear();
    emit timedChanged();
    emit fullChanged();
}

// Decides what a touch does. An own entry in state 0 or 3 opens its resend row, one in state 1
// opens the message menu, and one in state 2, still waiting for its answer, does nothing. Another
// member's entry ignores touches while its deletion spinner runs.
void chat_Pnls::wire(chat_entry* e) {
    e->set_rtl(rtl_);
    e->on_touch = [this](chat_entry* touched) {
        if (auto* own = qobject_cast<pnl_Chat_me*>(touched)) {
            if (own->state() == 0 || own->state() == 3)
                own->show_row(true);
            else if (own->state() == 1)
                menu_.show(own->counter, manager_->my_id, own);
        } else if (auto* other = qobject_cast<pnl_chat_Other*>(touched)) {
            if (!other->anim()) menu_.show(other->msg_counter, other->user_id, other);
        }
    };
    if (auto* own = qobject_cast<pnl_Chat_me*>(e)) {
        connect(own->btn_resend(), &ui::Button::clicked, this, [this, own] { resend(own); });
        connect(own->btn_delete(), &ui::Button::clicked, this, [this, own] { delete_own_locally(own); });
        connect(own->btn_cancel(), &ui::Button::clicked, own, [own] { own->show_row(false); });
    }
}

// The entry's own timer flag picks the list, and erase reads the same flag to find it again, so it
// must not change while the entry is listed.
void chat_Pnls::add(chat_entry* e) {
    wire(e);
    (e->timer ? timed_ : full_).push_back(e);
    if (e->timer)
        emit timedChanged();
    else
        emit fullChanged();
}

// An entry that is no longer in its list is left alone, so erasing it twice before the event loop
// deletes it does no harm. The object stays readable until then, which the last test here and some
// callers rely on.
void chat_Pnls::erase(chat_entry* e) {
    auto& view = e->timer ? timed_ : full_;
    const auto it = std::find(view.begin(), view.end(), e);
    if (it == view.end()) return;
    view.erase(it);
    // The menu holds a pointer to the entry it was opened on and must let go before that entry is
    // deleted.
    if (menu_.msg_GO == e) menu_.close();
    e->deleteLater();
    if (e->timer)
        emit timedChanged();
    else
        emit fullChanged();
}

void chat_Pnls::remove_entry(chat_entry* entry) { erase(entry); }

// Searches from the back, so if several entries match, the one added or moved there last wins.
// Gives null when none of type T matches.
template <class T, class Pred>
T* chat_Pnls::newest(bool timer, Pred pred) const {
    const auto& view = timer ? timed_ : full_;
    for (auto it = view.rbegin(); it != view.rend(); ++it)
        if (auto* e = qobject_cast<T*>(*it); e && pred(*e)) return e;
    return nullptr;
}

// Collects matches from both views into a list of its own, which lets callers erase entries while
// they loop over the result.
template <class T, class Pred>
std::vector<T*> chat_Pnls::all(Pred pred) const {
    std::vector<T*> out;
    for (const auto* view : {&timed_, &full_})
        for (chat_entry* e : *view)
            if (auto* t = qobject_cast<T*>(e); t && pred(*t)) out.push_back(t);
    return out;
}

// --- the dropping routine --------------------------------------------------------------------------------

void chat_Pnls::timer_start() {
    // One routine serves the whole timed list. A later entry neither starts a second one nor
    // resets the wait: three entries added together to an idle list go after about 4, 8 and 12
    // seconds.
    if (timer_enable_) return;
    timer_enable_ = true;
    routines_.start(drop_routine());
}

// Drops the oldest timed entry per round and trims the full view in the same step. Lines added to
// the full view alone do not start it, so a replay of 60 lines stays at 60 until the next timed
// drop cuts it to 50.
engine::Routine chat_Pnls::drop_routine() {
    for (;;) {
        co_await engine::wait(kDropSeconds);
        if (timed_.empty()) break;
        erase(timed_.front());
        // The full view keeps the newest entries only, trimmed as the timed view drops.
        while (static_cast<int>(full_.size()) > kFullViewEntries) erase(full_.front());
        // The second look a frame later ends the routine soon after the last drop, instead of
        // after another full wait.
        co_await engine::next_frame();
        if (timed_.empty()) break;
    }
    // Both exits lead here without suspending after the empty check, so no entry can slip in
    // between and be left without a routine. The next timer_start then begins a new one.
    timer_enable_ = false;
}

// --- system lines ------------------------------------------------------------------------------------------

QString chat_Pnls::system_text(chat_message_action action, const QString& id, const QString& name) const {
    const mysocket& m = *manager_;
    const bool me = id == m.my_id;
    const bool rtl = m.App_RightToLeft;
    const auto t = [&](const Text& x) { return m.tr_(x); };
    switch (action) {
        case chat_message_action::ready: return me ? t(messages::you_are_ready) : name + t(messages::is_ready);
        case chat_message_action::unready: return me ? t(messages::you_are_not_ready) : name + t(messages::is_not_ready);
        case chat_message_action::remove:
            return me ? t(messages::you_removed_from_table) : name + t(messages::removed_from_table);
        case chat_message_action::left_table:
            return me ? t(messages::you_left_the_table) : name + t(messages::left_the_table);
        case chat_message_action::joined_table: return me ? t(messages::you_joined_table) : name + t(messages::joined_table);
        // Word order depends on the language direction: right to left puts the verb after the
        // phrase, left to right puts it before. The verb form also differs between the local
        // player and others.
        case chat_message_action::select_host_as_random:
            return rtl ? name + " " + t(messages::set_host_random) + " " + t(me ? messages::shodid : messages::shod)
                       : name + " " + t(me ? messages::were : messages::was) + " " + t(messages::set_host_random);
        // The lambda returns by value, so replace edits a copy and leaves the stored translation
        // with its placeholder.
        case chat_message_action::change_host_to: return t(messages::changed_host_to1).replace("{0}", name);
        case chat_message_action::req_end_game:
            return name + " " + t(messages::sent_req_end_game) +
                   (rtl ? " " + t(me ? messages::ferestadid : messages::ferestad) : QString());
        case chat_message_action::player_name_time_out: return me ? t(messages::you_time_out) : name + t(messages::hokm_24);
        // Here name carries the finished text, not a person's name.
        case chat_message_action::table_message: return name;
        case chat_message_action::none: break;
    }
    return name;
}

// An entry belongs to a single view, so a line shown in both needs two objects. The full view gets
// its copy in either case, and the flag adds the timed one.
void chat_Pnls::show_message_1(const QString& msg, bool pnl_chat_timer) {
    add(new Pnl_Chat_Msg(false, chat_message_action::table_message, QString(), msg, this));
    if (pnl_chat_timer) {
        add(new Pnl_Chat_Msg(true, chat_message_action::table_message, QString(), msg, this));
        timer_start();
    }
}

void chat_Pnls::show_message(chat_message_action action, const QString& id, const QString& name, bool pnl_chat_timer) {
    const QString text = system_text(action, id, name);
    add(new Pnl_Chat_Msg(false, action, id, text, this));
    if (pnl_chat_timer) {
        add(new Pnl_Chat_Msg(true, action, id, text, this));
        timer_start();
    }
    // A change of host is also raised as a message box, whatever pnl_chat_timer says.
    if (action == chat_message_action::change_host_to || action == chat_message_action::select_host_as_random)
        manager_->message->show(text, message_box_buttons::none, false, false, 4, message_Box::Callback{});
}

void chat_Pnls::user_add_to_table(const QString& id, const QString& name) {
    const auto it = members_dic_.find(id);
    // An id seen for the first time has its name stored and no lines are rewritten; an unchanged
    // name ends the call below.
    if (it == members_dic_.end()) {
        members_dic_[id] = name;
        return;
    }
    if (it->second == name) return;
    it->second = name;
    // Old lines of the full view take the new name.
    for (chat_entry* e : full_) {
        // Timed entries keep the old name, as they drop out shortly anyway.
        if (auto* o = qobject_cast<pnl_chat_Other*>(e); o && o->user_id == id) o->set_sender(name);
        // Table messages are left out because system_text would return the bare name in place of
        // their text.
        if (auto* s = qobject_cast<Pnl_Chat_Msg*>(e);
            s && s->user_id_1 == id && s->action != chat_message_action::table_message)
            s->set_text(system_text(s->action, id, name));
    }
}

// Stores the name without rewriting lines that are already shown.
void chat_Pnls::user_add_to_table_withot_check(const QString& id, const QString& name) { members_dic_[id] = name; }

// --- mutes and the input ------------------------------------------------------------------------------------

void chat_Pnls::input_enable(bool on) {
    // Only a member who is not host is ever muted.
    if (!on && is_host()) on = true;
    // Kept apart from the widget's state because sending and resending both check it.
    input_enabled_ = on;
    input_.set_interactable(on);
    if (on) {
        input_.placeholder()->set_text(manager_->tr_(messages::message__));
    } else {
        // A draft typed before the mute is thrown away.
        input_.set_text(QString());
        input_.placeholder()->set_text(manager_->tr_(messages::mute));
    }
    btn_send_.set_interactable(on);
}

// Any part other than "mute_p" counts as the spectators' side, and any value other than 1 as
// unmuted. Without timer the line goes to the full view alone, which is what the replay needs.
void chat_Pnls::mute_line(const std::string& part, int val, bool timer) {
    const bool p = part == "mute_p";
    const Text& text = p ? (val == 1 ? messages::players_muted : messages::players_unmuted)
                         : (val == 1 ? messages::spec_muted : messages::spec_not_muted);
    if (timer)
        show_message_1(manager_->tr_(text), true);
    else
        add(new Pnl_Chat_Msg(false, chat_message_action::table_message, QString(), manager_->tr_(text), this));
}

void chat_Pnls::set_mute_p(int val) {
    mute_line("mute_p", val, true);
    // The indicator doubles as the stored mute state: txt_msg_status_refresh reads it when the
    // local role changes. With val 1 a player's input closes here, while a spectator sees just the
    // line and the indicator.
    txt_p_.set_active(val == 1);
    if (manager_->me_state == user_Me_state::player) input_enable(val != 1);
}

void chat_Pnls::set_mute_s(int val) {
    mute_line("mute_s", val, true);
    txt_s_.set_active(val == 1);
    if (manager_->me_state == user_Me_state::spectator) input_enable(val != 1);
}

// Derives the input from role and indicators, so it has to be called again after either changes.
void chat_Pnls::txt_msg_status_refresh() {
    switch (manager_->me_state) {
        case user_Me_state::host:
        case user_Me_state::host_player: input_enable(true); break;
        case user_Me_state::player: input_enable(!txt_p_.active()); break;
        case user_Me_state::spectator: input_enable(!txt_s_.active()); break;
    }
}

void chat_Pnls::pnl_timer_position_in_playing_change() {
    mysocket& m = *manager_;
    if (!m.is_playing) {
        timed_offset_ = -161;
        full_offset_ = 45;
        full_height_delta_ = -90;
    } else {
        timed_offset_ = -138;
        if (m.am_i_player()) {
            const double ratio = 1280.0 / 720.0;  // the phone's portrait screen the layout is drawn for
            // 1280 / 720 is 1.7777..., just under the 1.777778 limit, so c is 0 and the values
            // below come out as 108 and -216. The height change is minus twice the offset, as in
            // the branch for a table not in play.
            const double c = ratio > 1.777778 ? (ratio - 1.777778) / 1.19 : 0;
            full_offset_ = 108 * (1 + c);
            // A spectator of a running game skips this block and keeps the full-view values set
            // earlier.
            full_height_delta_ = -216 * (1 + c);
        }
    }
    emit viewChanged();
}

// --- sending ------------------------------------------------------------------------------------------------

void chat_Pnls::send_chat(pnl_Chat_me* entry) {
    mysocket& m = *manager_;
    // cc and message hold the request sent last. The answer is matched to the entry by this
    // counter, so the entry must carry it before the call.
    cc = entry->cc;
    // A line break travels as JSON's own escape: the service and every reader get the text as typed.
    message = net::Request()
                  .num("cc", cc)
                  .str("table_id", m.table_id.toStdString())
                  .str("part", "chat")
                  .str("data", entry->typed.toStdString())
                  .open();
    m.send_message(message, cc);
}

void chat_Pnls::btn_send_onclick() {
    if (!input_enabled_) return;
    QString text = input_.text();
    if (text.isEmpty()) return;
    // Counts UTF-16 units, as QString does: a text of 310 is cut to 300.
    if (text.size() > kMaxInput) text.truncate(kMaxInput);
    input_.set_text(QString());
    // Both copies share one counter, so a single answer updates the two of them.
    const std::int64_t request_cc = manager_->get_cc();
    auto* timed = new pnl_Chat_me(manager_, true, text, this);
    timed->cc = request_cc;
    add(timed);
    timer_start();
    auto* full = new pnl_Chat_me(manager_, false, text, this);
    full->cc = request_cc;
    add(full);
    // Sent from the full copy, since the timed one is short-lived; resend does the same.
    send_chat(full);
}

// Works from either copy. It replaces the timed copy, reuses the full one and sends under a new
// counter. Entries in states 1 and 2 are refused, so a message delivered or on its way is not sent
// twice.
void chat_Pnls::resend(pnl_Chat_me* entry) {
    if (entry->state() != 0 && entry->state() != 3) return;
    entry->show_row(false);
    entry->set_state(2);
    entry->cc_new = false;
    if (!input_enabled_) {
        manager_->message->show(manager_->tr_(messages::pnl_chat_1), message_box_buttons::none, false, false, 4,
                                message_Box::Callback{});
        // While muted nothing is sent, and both copies return to state 0 so that the resend row
        // stays available.
        if (pnl_Chat_me* f = own_by_cc(false, entry->cc)) f->set_state(0);
        entry->set_state(0);
        return;
    }
    // Kept because the full copy's counter is overwritten below, while the old value is still
    // needed to find the copies.
    const std::int64_t old_cc = entry->cc;
    // This may be entry itself. Reading entry->timer on the next line still works because erase
    // defers the deletion.
    if (pnl_Chat_me* t = own_by_cc(true, old_cc)) erase(t);
    pnl_Chat_me* full = entry->timer ? own_by_cc(false, old_cc) : entry;
    if (!full) return;
    // Every resend is a new request: the old counter may lie behind the service's window by now,
    // where it would never be answered.
    const std::int64_t new_cc = manager_->get_cc();
    full->cc = new_cc;
    // The old message number goes too; receive_data_chat sets the new one on delivery.
    full->counter = 0;
    full->set_state(2);
    auto* timed = new pnl_Chat_me(manager_, true, full->typed, this);
    timed->cc = new_cc;
    add(timed);
    timer_start();
    send_chat(full);
}

// Removes both copies from this screen and sends nothing. The counter is copied first because
// entry is among those erased.
void chat_Pnls::delete_own_locally(pnl_Chat_me* entry) {
    const std::int64_t c = entry->cc;
    for (pnl_Chat_me* e : all<pnl_Chat_me>([&](const pnl_Chat_me& x) { return x.cc == c; })) erase(e);
}

pnl_Chat_me* chat_Pnls::own_by_cc(bool timer, std::int64_t c) const {
    return newest<pnl_Chat_me>(timer, [&](const pnl_Chat_me& e) { return e.cc == c; });
}

// --- answers to the chat -------------------------------------------------------------------------------------

void chat_Pnls::receive_data_chat(std::int64_t c, int result, std::int64_t counter) {
    // Only delivered (1) and muted (3) are answers of their own; anything else is a failure.
    const int state = result == 1 ? 1 : 0;
    for (bool timer : {true, false}) {
        pnl_Chat_me* e = own_by_cc(timer, c);
        if (!e) continue;
        auto& view = timer ? timed_ : full_;
        // Taken out directly, because erase would also delete it. The search cannot fail, as
        // own_by_cc has just found the entry in this view. Moving it to the back orders own
        // messages by when their answers came, and in the timed view it also puts off the drop.
        view.erase(std::find(view.begin(), view.end(), e));
        view.push_back(e);
        // The message number is kept for delivered entries, where deletion looks them up by it. A
        // failed entry holds 0.
        e->counter = state == 1 ? counter : 0;
        e->set_state(state);
        if (timer)
            emit timedChanged();
        else
            emit fullChanged();
    }
}

// A message refused by a mute leaves the timed view, but its full copy stays in state 0 with
// cc_new set and can be resent.
void chat_Pnls::chat_send_but_mute(std::int64_t c) {
    if (pnl_Chat_me* t = own_by_cc(true, c)) erase(t);
    if (pnl_Chat_me* f = own_by_cc(false, c)) {
        f->set_state(0);
        f->cc_new = true;
    }
}

void chat_Pnls::receive_data_chat_other(std::int64_t msg_counter, const QString& sender_id, const QString& sender_name,
                                        const QString& text) {
    for (bool timer : {true, false}) add(new pnl_chat_Other(manager_, timer, msg_counter, sender_id, sender_name, text, this));
    timer_start();
}

// --- join requests ----------------------------------------------------------------------------------------------

void chat_Pnls::req_join(std::int64_t table_counter, const QString& user_id, const QString& level, const QString& name) {
    auto* timed = new request_Join(manager_, this, table_counter, user_id, level, name, manager_->table_id, true, this);
    add(timed);
    auto* full = new request_Join(manager_, this, table_counter, user_id, level, name, manager_->table_id, false, this);
    add(full);
    // The full copy alone gets an expiry of 300 seconds; the timed one leaves through the drop
    // routine.
    routines_.start(request_expiry(full));
    timer_start();
}

// The guarded pointer turns null if the entry is deleted during the wait, for example after a
// rejection or a trim, and then there is nothing left to erase.
engine::Routine chat_Pnls::request_expiry(QPointer<request_Join> entry) {
    co_await engine::wait(kRequestSeconds);
    if (entry) erase(entry);
}

// timer names the view that was clicked, so the copy in the opposite view is set waiting with the
// same counter. The table counter links the two until then.
void chat_Pnls::request_join_btns_click(bool timer, std::int64_t table_counter, std::int64_t c) {
    if (request_Join* other = newest<request_Join>(!timer, [&](const request_Join& r) { return r.table_counter == table_counter; }))
        other->set_waiting(c);
}

// Takes away just the copy it is given; the one in the other view stays.
void chat_Pnls::reject(request_Join* entry) { erase(entry); }

void chat_Pnls::accepted_t_r_j(std::int64_t c, const QString& user_id, const QString& name) {
    for (request_Join* r : all<request_Join>([&](const request_Join& x) { return x.cc == c; })) r->set_accepted();
    show_message(chat_message_action::joined_table, user_id, name, true);
}

// Copies that no longer wait are skipped, so a late refusal does not disturb a settled request.
void chat_Pnls::req_j_err(const std::string& part, std::int64_t c) {
    for (request_Join* r : all<request_Join>([&](const request_Join& x) { return x.cc == c && x.anim_spinner(); }))
        r->req_lose_cancel(part);
}

void chat_Pnls::req_j_lose(const std::string& part, std::int64_t c) {
    // A lost answer frees the full-view copy only.
    if (request_Join* r = newest<request_Join>(false, [&](const request_Join& x) { return x.cc == c && x.anim_spinner(); }))
        r->req_lose_cancel(part);
}

void chat_Pnls::req_ban(std::int64_t c) {
    // The ban list is filled from the full copy alone, which keeps the user from being inserted
    // once per view.
    if (request_Join* full = newest<request_Join>(false, [&](const request_Join& x) { return x.cc == c; })) {
        full->set_blocked();
        bans_.insert_2(full->level(), full->user, full->name());
        users_->counter_refresh_later();
    }
    if (request_Join* timed = newest<request_Join>(true, [&](const request_Join& x) { return x.cc == c; }))
        timed->set_blocked();
}

void chat_Pnls::unban(std::int64_t c) {
    bans_.delete_(c);
    users_->counter_refresh_later();
}

void chat_Pnls::req_lose_unban(std::int64_t c) { bans_.req_lose(c); }

// --- deletion and moderation ------------------------------------------------------------------------------------

void chat_Pnls::own_state(std::int64_t counter, int state) {
    for (pnl_Chat_me* e : all<pnl_Chat_me>([&](const pnl_Chat_me& x) { return x.counter == counter && x.state() != 0; }))
        e->set_state(state);
}

void chat_Pnls::other_wait(std::int64_t msg_counter, std::int64_t c, bool del) {
    for (bool timer : {true, false})
        if (pnl_chat_Other* o = newest<pnl_chat_Other>(timer, [&](const pnl_chat_Other& x) { return x.msg_counter == msg_counter; })) {
            // Leaves on the entry what hdel needs later: the counter to find it by, and whether
            // success erases it or just stops its spinner.
            o->cc = c;
            o->del = del;
            o->set_anim(true);
        }
}

void chat_Pnls::del_msg(std::int64_t msg_counter) {
    for (bool timer : {true, false})
        if (pnl_Chat_me* e = newest<pnl_Chat_me>(timer, [&](const pnl_Chat_me& x) { return x.counter == msg_counter; }))
            erase(e);
}

// For another member both the number and the author must match, so a deletion reaches no one
// else's message.
void chat_Pnls::del_msg_o(std::int64_t msg_counter, const QString& user_id) {
    if (user_id == manager_->my_id) return del_msg(msg_counter);
    for (bool timer : {true, false})
        if (pnl_chat_Other* e = newest<pnl_chat_Other>(
                timer, [&](const pnl_chat_Other& x) { return x.msg_counter == msg_counter && x.user_id == user_id; }))
            erase(e);
}

// The request to delete got no answer, so the full copy goes back to state 1 and its menu opens
// again.
void chat_Pnls::req_lose_del_msg(std::int64_t counter) {
    if (pnl_Chat_me* e = newest<pnl_Chat_me>(false, [&](const pnl_Chat_me& x) { return x.counter == counter; }))
        e->set_state(1);
}

// The ban comes before the removal, so that level and name are read while the users panel still
// lists the user.
void chat_Pnls::hdel(std::int64_t c, const QString& delete_user, const QString& ban) {
    if (!ban.isEmpty()) {
        const auto [level, name] = users_->get_level_name(ban);
        bans_.insert_2(level, ban, name);
        users_->counter_refresh_later();
    }
    if (!delete_user.isEmpty()) {
        // Fetched ahead of the removal, because name_of may have to fall back on the users panel.
        const QString name = name_of(delete_user);
        room_->member_removed(delete_user);
        show_message(chat_message_action::remove, delete_user, name, true);
    }
    for (bool timer : {true, false})
        if (pnl_chat_Other* o = newest<pnl_chat_Other>(timer, [&](const pnl_chat_Other& x) { return x.anim() && x.cc == c; })) {
            if (o->del)
                erase(o);
            else
                o->set_anim(false);
        }
}

// Stops the spinners for this request and keeps the message, whatever del says.
void chat_Pnls::hdel1(std::int64_t c) {
    for (bool timer : {true, false})
        if (pnl_chat_Other* o = newest<pnl_chat_Other>(timer, [&](const pnl_chat_Other& x) { return x.anim() && x.cc == c; }))
            o->set_anim(false);
}

// Finds the message by its number, where hdel goes by the request counter.
void chat_Pnls::hdel_o(std::int64_t msg_counter, const QString& delete_user) {
    if (!delete_user.isEmpty()) {
        const QString name = name_of(delete_user);
        room_->member_removed(delete_user);
        show_message(chat_message_action::remove, delete_user, name, true);
    }
    hdel_o_msg(msg_counter);
}

void chat_Pnls::hdel_o_msg(std::int64_t msg_counter) {
    // Zero means no message is named. Own entries that wait or have failed also hold 0, so without
    // this check the newest of them would be erased.
    if (msg_counter == 0) return;
    for (bool timer : {true, false}) {
        const auto& view = timer ? timed_ : full_;
        for (auto it = view.rbegin(); it != view.rend(); ++it) {
            auto* o = qobject_cast<pnl_chat_Other*>(*it);
            auto* own = qobject_cast<pnl_Chat_me*>(*it);
            if ((o && o->msg_counter == msg_counter) || (own && own->counter == msg_counter)) {
                // Erasing invalidates the iterator, so the loop must end here.
                erase(*it);
                break;
            }
        }
    }
}

void chat_Pnls::req_lose_hdel(std::int64_t counter) {
    if (pnl_chat_Other* o = newest<pnl_chat_Other>(false, [&](const pnl_chat_Other& x) { return x.anim() && x.msg_counter == counter; }))
        o->set_anim(false);
}

// --- the view switch ----------------------------------------------------------------------------------------------

void chat_Pnls::btn_chat_onclick() {
    // One flag decides between the views, so exactly one is shown.
    full_shown_ = !full_shown_;
    emit viewChanged();
}

}  // namespace kestrelo

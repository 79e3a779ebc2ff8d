/*
 * Connects one table's panels to the table's hooks and to the messages the service sends, keeping
 * the member list, ready list, local role and mute flags in step. The constructor only plants the
 * room_init hook; the panels, hooks and routes come alive when the table calls it with the core
 * and init_main runs. From then on a readiness tap goes out as a request, and the lists change
 * when the routed answer arrives. Names in chat lines come from the member list, so handlers
 * depend on the order in which they edit that list and write the line. A routine watches the
 * message counter between games.
 */
#include "table_room.h"

#include <algorithm>

#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "table/game_flow.h"
#include "table/hokm_main.h"
#include "table/table_scene.h"
#include "user_icon.h"

namespace kestrelo {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// When the data does not parse as an object, the record keeps its default values: a Ready then has
// val 0, which on_ready treats as not ready.
template <class T>
T data_of(const net::receive_Base& m) {
    T r;
    if (auto j = net::parse_object(m.data.value_or(""))) net::Codec<T>::read(*j, r);
    return r;
}
}  // namespace

table_room::table_room(hokm__main& table, QObject* parent) : QObject(parent), table_(table) {
    setObjectName("table_room");
    table_.hooks.room_init = [this](mysocket* manager) { init_main(manager); };
}

// The registry holds pointers to panels that are members here, so they must leave it before they
// are destroyed. The routine stops first because it reads those members. manager_ is a QPointer,
// so it is null if the core went first, and then there is nothing to remove from.
table_room::~table_room() {
    routines_.stop_all();
    if (manager_)
        for (Panel* p : std::initializer_list<Panel*>{&menu_, &ready_, &users_, &custom_, &chat_, &chat_.menu(), &rules_, &info_})
            manager_->panels().remove(p);
}

// Relies on install_room making the room a child of the table and on the name set in the
// constructor. The result is null when the table has no such child.
table_room* table_room::of(hokm__main& table) { return table.findChild<table_room*>("table_room"); }

void table_room::init_main(mysocket* manager) {
    // Has to come first: level_text, chat_line and the message handlers use manager_ without
    // testing it, so none of them may run before this point.
    manager_ = manager;
    mysocket& m = *manager;
    menu_.init_main(manager, &table_);
    menu_.init_main2(&custom_, &ready_);
    // The menu is given an id only and looks the name up at the moment it needs it, so it follows
    // joins and departures.
    menu_.name_of = [this](const QString& id) { return users_.get_name(id); };
    // The profile and ranking views belong to the account and ranking features: the menu offers
    // them once those have given the core their calls.
    if (m.hooks.table_profile_open && !menu_.hooks.profile) {
        // The core is tested again inside the call because the menu keeps this function, and the
        // core or its hook may be gone by the time a profile is opened.
        menu_.hooks.profile = [this](const QString& user) {
            if (manager_ && manager_->hooks.table_profile_open) manager_->hooks.table_profile_open(user);
        };
        menu_.hooks.profile_answer = [this](const std::string& data) {
            if (manager_ && manager_->hooks.table_profile) manager_->hooks.table_profile(data);
        };
    }
    if (m.hooks.ranking_call && !menu_.hooks.ranking)
        menu_.hooks.ranking = [this] {
            if (manager_) manager_->ranking_call();
        };
    ready_.init_main(manager, &menu_);
    users_.init_main(manager, &menu_);
    users_.show();
    custom_.init(manager);
    chat_.init_main(manager, this);
    users_.set_bans(&chat_.bans());
    // Once wired (their views read what they hold as they load): in front of the table, behind
    // the shared panels the core brings in after this.
    rules_.init_main(manager);
    info_.init_main(manager);
    // The full chat page covers the lists; the pickers and menus cover the chat.
    for (Panel* p :
         std::initializer_list<Panel*>{&ready_, &users_, &chat_, &custom_, &menu_, &chat_.menu(), &rules_, &info_}) {
        m.panels().add(p);
        p->set_scene(SceneId::table);
    }
    install_hooks();
    install_routes();
    install_rules();
    // Started last, since the watch reads the ready list and the core that the lines above have
    // set up.
    routines_.start(stream_watch());
}

QString table_room::level_text(int level) const { return manager_->num2lang(mysocket::card_level(level)); }

void table_room::chat_line(chat_message_action kind, const QString& id) {
    // The chat words a line about the local user itself; it is given his name like anyone's.
    const QString name = id == manager_->my_id ? manager_->my_name : users_.get_name(id);
    if (table_.hooks.chat_system) table_.hooks.chat_system(kind, id, name);
}

// Fills the list panel only. The table's own users vector is left alone here; member_joined is
// what updates both.
void table_room::member_add(const users_class& u, pro_State state) {
    users_.insert(level_text(u.level), q(u.id), q(u.name), state);
}

// --- what the table tells the room ----------------------------------------------------------------------

void table_room::install_hooks() {
    auto& h = table_.hooks;
    h.members_clear = [this] { users_.clear(); };
    h.member_add = [this](const users_class& u, pro_State state) {
        // The table's entry has set the user's role by now: the host's switch follows it.
        users_.btn_users_bans_set_state();
        member_add(u, state);
    };
    // Showing the list again keeps the local user's present icon and readiness, because he is
    // inserted only when he has none. Hiding it resets him to not ready, so the next waiting phase
    // starts from a known state.
    h.ready_show = [this](bool show) {
        if (!show) {
            // A game starts (or runs): the list empties, the local user is put back not ready.
            ready_.clear();
            ready_.insert_me(false);
            if (custom_.shown()) custom_.hide();
        } else if (!ready_.me()) {
            ready_.insert_me(false);
        }
        ready_.setActive(show);
    };
    h.ready_me = [this](bool ready) { ready_.insert_me(ready); };
    h.ready_other = [this](const users_class& u) { ready_.insert_other(q(u.id), level_text(u.level), q(u.name)); };
    h.ready_touch = [this](bool) { ready_touch(); };
    // The flags are stored as well as shown, because host_change sets the toggles from them if
    // hosting comes to the local user later.
    h.menu_mutes = [this](bool p, bool s) {
        mute_p = p;
        mute_s = s;
        menu_.set_tgls_mute(p, s);
    };
    // A level is held in three places: as text in the member list and the ready list, and as a
    // number in the table's users. All three are updated, or a later reader of one would show the
    // old level.
    h.levels_update = [this](const std::string& levels) {
        for (const auto& [id, level] : parse_levels(levels)) {
            users_.level_update(q(id), level_text(level));
            ready_.level_update(q(id), level_text(level));
            for (users_class& u : table_.users)
                if (u.id == id) u.level = level;
        }
    };
    h.profile = [this](const std::string& data) { menu_.profile(data); };
    // A member's own saved theme turns the host-theme switch off, without it acting again.
    h.menu_host_theme = [this](bool on) { menu_.set_tgl_host(on); };
    // The back key closes the room's panels first: the rules and information panels, the players'
    // picker, the table menu, the chat menu, the member list, then the full chat view.
    h.room_panel_open = [this] {
        // Tests the same seven panels as room_panel_close below. A panel added to only one of the
        // two would either be reported open with nothing to close it, or not be reported at all.
        return rules_.shown() || info_.shown() || custom_.shown() || menu_.shown() || chat_.menu().shown() ||
               users_.list_shown() || chat_.full_shown();
    };
    // Closes one panel per call, the first shown in this order. With the table menu open over the
    // member list, the first call hides the menu and the second the list.
    h.room_panel_close = [this] {
        if (rules_.shown())
            rules_.btn_cancel_onclick();
        else if (info_.shown())
            info_.btn_cancel_onclick();
        else if (custom_.shown())
            custom_.btn_cancel_onclick();
        else if (menu_.shown())
            menu_.menu_hidden();
        else if (chat_.menu().shown())
            chat_.menu().close();
        else if (users_.list_shown())
            users_.list_hide();
        else if (chat_.full_shown())
            chat_.btn_chat_onclick();
    };
}

void table_room::install_routes() {
    hokm__main& t = table_;
    t.on_table_part("ready", [this](const net::receive_Base& m) { on_ready(m); });
    // Only ends the wait: the local user's readiness is left as it was, and ready_touch accepts a
    // tap again.
    t.on_table_part("ready_p", [this](const net::receive_Base&) { ready_.set_me_anim(false); });
    t.on_table_part("ready_coin", [this](const net::receive_Base&) {
        ready_.set_me_anim(false);
        if (table_.hooks.tutorial) table_.hooks.tutorial("chip_limit");
        manager_->message->show(manager_->tr_(messages::not_enough_coins), message_box_buttons::none, false, false, 4,
                                message_Box::Callback{});
    });
    t.on_table_part("ready_l", [this](const net::receive_Base&) {
        // The level limit answers the request too: the switch is free again.
        ready_.set_me_anim(false);
        manager_->message->show(manager_->tr_(messages::zarib_limite), message_box_buttons::ok, false, false, 0,
                                message_Box::Callback{});
        if (table_.hooks.tutorial) table_.hooks.tutorial("level_limit");
    });
    t.on_table_part("u_j", [this](const net::receive_Base& m) { on_u_j(m); });
    t.on_table_part("h_transfer", [this](const net::receive_Base& m) { on_h_transfer(m); });
    // The loop's pair is gone when a message arrives, so the lambda copies the pointer to the
    // text. Both parts leave the roles untouched: they end the full-screen wait and show a notice,
    // without calling host_change.
    for (const auto& [part, text] : {std::pair{"h_transfer1", &messages::hokm_20}, std::pair{"h_transfer2", &messages::hokm_21}})
        t.on_table_part(part, [this, text = text](const net::receive_Base&) {
            manager_->spinner_full_screen->hide();
            manager_->message->show(manager_->tr_(*text), message_box_buttons::none, false, false, 6,
                                    message_Box::Callback{});
        });
    t.on_table_part("left_t_o", [this](const net::receive_Base& m) { on_left_t_o(m); });
    // Each switch has three routes. For "mute_p" these are the change itself, "mute_p_h_c" and the
    // loss of the request; the last two hand the name to the menu's lose_data and leave the stored
    // flag unchanged.
    for (const char* part : {"mute_p", "mute_s"}) {
        t.on_table_part(part, [this](const net::receive_Base& m) { on_mute(m); });
        const QString name = part;
        t.on_table_part(std::string(part) + "_h_c", [this, name](const net::receive_Base&) { menu_.lose_data(name); });
        t.on_table_request_lost(part, [this, name](const std::string&, std::int64_t, std::int64_t) { menu_.lose_data(name); });
    }
    // Without this the icon would go on spinning after a lost request, and ready_touch, which
    // ignores taps while it spins, would stay blocked.
    t.on_table_request_lost("ready", [this](const std::string&, std::int64_t, std::int64_t) { ready_.set_me_anim(false); });
}

// --- readiness ------------------------------------------------------------------------------------------

void table_room::ready_touch() {
    mysocket& m = *manager_;
    user_Icon* me = ready_.me();
    // A spinning icon means an earlier request is still unanswered, so a second tap must not send
    // another.
    if (!me || me->anim()) return;
    const bool become_ready = !ready_.get_me_status();
    if (become_ready) {
        // The limits apply only to becoming ready; withdrawing skips them. With hokm_level_int 2,
        // a table whose rules.level is 1 is refused here, while one at level 0 goes on to the coin
        // test.
        if (m.hokm_level_int < 3 && table_.rules.level > 0) {
            m.message->show(m.tr_(messages::zarib_limite), message_box_buttons::ok, false, false, 0, message_Box::Callback{});
            if (table_.hooks.tutorial) table_.hooks.tutorial("level_limit");
            return;
        }
        // Having exactly the entry fee is enough: with a fee of 500, 500 coins pass and 499 do
        // not.
        if (m.coin < m.hz.get_entry_fee(table_.rules.level)) {
            if (table_.hooks.tutorial) table_.hooks.tutorial("chip_limit");
            m.message->show(m.tr_(messages::not_enough_coins), message_box_buttons::none, false, false, 4,
                            message_Box::Callback{});
            return;
        }
    }
    // The spinner goes on before the request leaves, which closes the switch to further taps. The
    // readiness itself is not changed here; that waits for the "ready" message.
    ready_.set_me_anim(true);
    table_.send_ready(become_ready ? 1 : 0);
}

void table_room::on_ready(const net::receive_Base& m) {
    const Ready r = data_of<Ready>(m);
    const QString sender = q(m.sender.value_or(""));
    if (sender.isEmpty()) return;
    // The message carries only val, so level and name are taken from the member list.
    const auto [level, name] = users_.get_level_name(sender);
    if (sender == manager_->my_id) {
        ready_.set_me(r.val);
    } else if (r.val == 1) {
        // Other members are in the ready list only while they are ready, so a val other than 1
        // removes them. The local user keeps his icon and only has its state set.
        ready_.insert_other(sender, level, name);
    } else {
        ready_.delete_(sender);
    }
    chat_line(r.val == 1 ? chat_message_action::ready : chat_message_action::unready, sender);
    menu_.ready_change(sender, r.val, level, name);
    if (r.val == 1 && table_.hooks.tutorial) table_.hooks.tutorial(sender == manager_->my_id ? "ready_me" : "ready");
}

// --- members --------------------------------------------------------------------------------------------

void table_room::member_joined(const users_class& u) {
    member_add(u, u.id == manager_->my_id.toStdString() ? pro_State::i_in_users_list : pro_State::others);
    // A repeated join for the same id overwrites the entry, so the table's users hold no second
    // copy of a member.
    auto known = std::find_if(table_.users.begin(), table_.users.end(), [&](const users_class& x) { return x.id == u.id; });
    if (known != table_.users.end())
        *known = u;
    else
        table_.users.push_back(u);
    if (table_.hooks.chat_register) table_.hooks.chat_register(u);
}

void table_room::member_removed(const QString& id) {
    users_.delete_(id);
    ready_.delete_(id);
    // Tells the menu the member is no longer ready, with empty level and name since he is leaving
    // the lists.
    menu_.ready_change(id, 0, QString(), QString());
    const std::string raw = id.toStdString();
    std::erase_if(table_.users, [&](const users_class& u) { return u.id == raw; });
}

void table_room::on_u_j(const net::receive_Base& m) {
    const user_joined j = data_of<user_joined>(m);
    const std::string id = m.sender.value_or("");
    if (id.empty()) return;
    // The member is added before the chat line, because chat_line finds his name in the member
    // list.
    member_joined(users_class{j.name, j.level, id});
    chat_line(chat_message_action::joined_table, q(id));
}

void table_room::on_left_t_o(const net::receive_Base& m) {
    const left_t_o_record r = data_of<left_t_o_record>(m);
    const QString leaver = q(m.sender.value_or(""));
    if (leaver.isEmpty() || leaver == manager_->my_id) return;  // his own departure is `left_t`
    // The reverse order of a join: the line is written while the leaver is still in the member
    // list, since his name could not be found there after the removal.
    chat_line(chat_message_action::left_table, leaver);
    member_removed(leaver);
    if (r.host) host_change(leaver, q(*r.host), q(r.theme_h), false, true);
}

// --- hosting --------------------------------------------------------------------------------------------

void table_room::on_h_transfer(const net::receive_Base& m) {
    const h_transfer_record r = data_of<h_transfer_record>(m);
    const QString old_host = q(m.sender.value_or(""));
    // Data that did not parse leaves new_host empty, and the transfer is then ignored.
    if (r.new_host.empty()) return;
    host_change(old_host, q(r.new_host), q(r.theme_h), old_host == manager_->my_id, false);
}

void table_room::host_change(const QString& old_host, const QString& new_host, const QString& theme_h, bool by_me,
                             bool at_random) {
    mysocket& m = *manager_;
    const bool to_me = new_host == m.my_id;
    if (by_me) {
        // Giving hosting away keeps the seat: host_player becomes player, and host becomes
        // spectator. The branch below is the mirror image, player to host_player and otherwise
        // host. For everyone else the role stays, and only the shared steps after the branches
        // run.
        m.me_state = m.me_state == user_Me_state::host_player ? user_Me_state::player : user_Me_state::spectator;
        if (hooks.bans_clear) hooks.bans_clear();
        if (hooks.bans_button) hooks.bans_button(false);
        m.spinner_full_screen->hide();
    } else if (to_me) {
        m.me_state = m.me_state == user_Me_state::player ? user_Me_state::host_player : user_Me_state::host;
        if (hooks.bans_request) hooks.bans_request();
        if (hooks.bans_button) hooks.bans_button(true);
        // The new host's toggles show the chat as it is, without sending.
        menu_.set_tgls_mute(mute_p, mute_s);
    }
    // Set before the refreshes below, which need the new value: the local icon's star, for one,
    // comes from comparing m.host with my_id.
    m.host = new_host;
    users_.set_host(old_host);
    users_.btn_users_bans_set_state();
    if (hooks.chat_input_refresh) hooks.chat_input_refresh();
    // The table's own icons show the star where it is now.
    table_.player[0]->init(m.host == m.my_id, m.my_id, {m.hokm_level, m.my_name});
    if (m.is_playing) table_.icons_show_seats();
    // The table wears the new host's theme.
    m.theme_tbl = mysocket::received_theme(theme_h.toStdString());
    if (table_.hooks.themes_set) table_.hooks.themes_set();
    chat_line(at_random ? chat_message_action::select_host_as_random : chat_message_action::change_host_to, new_host);
    if (to_me && table_.hooks.tutorial) table_.hooks.tutorial("host_to_me");
    if (menu_.shown()) menu_.menu_hidden();  // the buttons it shows were for the old roles
}

// --- mutes ----------------------------------------------------------------------------------------------

void table_room::on_mute(const net::receive_Base& m) {
    // Only "mute_p" and "mute_s" are routed here, so whatever is not the first is the second. The
    // flag is stored for every member, while the menu's toggles are updated only for a host.
    const std::string part = m.part.value_or("");
    const int val = data_of<Mute>(m).val;
    (part == "mute_p" ? mute_p : mute_s) = val == 1;
    if (hooks.mute) hooks.mute(part, val);
    const bool host = manager_->me_state == user_Me_state::host || manager_->me_state == user_Me_state::host_player;
    if (host) menu_.receive_data(q(part), val);
}

// --- a quiet waiting table -------------------------------------------------------------------------------

engine::Routine table_room::stream_watch() {
    // Nothing after a lost last message would show the gap (a ready change, a departure): while
    // the table waits for a game, a quiet stream asks the service how far it got, less and less
    // often while nothing happens. The game watches its own stream while it runs.
    std::int64_t expected = -1;
    int quiet = 0, wait_for = quiet_seconds_before_asking;
    for (;;) {
        co_await engine::wait(1);
        // The core may have gone during the wait, and the watch ends with it.
        if (!manager_) co_return;
        mysocket& m = *manager_;
        const auto& counters = m.order->counter_dic;
        const auto it = m.table_id.isEmpty() ? counters.end() : counters.find(m.table_id.toStdString());
        const std::int64_t now_expected = it == counters.end() ? -1 : it->second;
        const bool waiting_for_me = ready_.me() && ready_.me()->anim();
        // A running game, a missing counter or a counter that moved starts the silence over and
        // brings the interval back to its shortest.
        if (m.is_playing || now_expected < 0 || now_expected != expected) {
            expected = now_expected;
            quiet = 0;
            wait_for = quiet_seconds_before_asking;
            continue;
        }
        // With no change the requests come after 5 quiet seconds, then 10, 20, 40, and from there
        // every 60. While the local user's own readiness request is unanswered the limit stays at
        // 5, whatever the interval has grown to.
        if (++quiet < (waiting_for_me ? quiet_seconds_before_asking : wait_for)) continue;
        quiet = 0;
        wait_for = std::min(wait_for * 2, 60);
        m.my_table_counter_req();
    }
}

// --- installation ----------------------------------------------------------------------------------------

void install_room(engine::SceneManager& scenes, std::function<void(hokm__main& table)> more) {
    install_table_scene(scenes, [more = std::move(more)](HokmTableScene& scene) {
        // The table owns the room as its QObject parent and deletes it with itself. Being its
        // child is also what lets table_room::of find it, so `more` can already ask for the room.
        new table_room(*scene.controller(), scene.controller());
        if (more) more(*scene.controller());
    });
}

}  // namespace kestrelo

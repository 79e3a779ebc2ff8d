/*
 * Runs the table's menu: init() chooses the buttons from whose icon was touched, whether the local
 * user hosts and whether a game is running. A button closes the menu, then opens a view through a
 * hook, asks for confirmation or sends a request. The mute toggles also send requests and wait for
 * receive_data() or lose_data(), while the host-theme toggle changes a local preference. Code that
 * sets a toggle itself raises `tgl_manual_change`, so the change handlers can tell it from a
 * touch. init_main() must come before labels or menus are used, as it supplies the manager and
 * creates the toggles.
 */
#include "main_menu.h"

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "custom_players.h"
#include "net/record.h"
#include "net/request.h"
#include "ready_panel.h"
#include "table/hokm_main.h"
#include "user_icon.h"

namespace kestrelo {

main_Menu::main_Menu(QObject* parent) : Panel("main_Menu", QUrl("qrc:/Kestrelo/Room/MainMenuView.qml"), parent) {
    // `this` is the context object, so the connections end with the menu. The toggles are
    // connected in init_main(), because they do not exist yet.
    const auto on = [this](ui::Button& b, auto slot) { connect(&b, &ui::Button::clicked, this, slot); };
    on(btn_cancel_, [this] { menu_hidden(); });
    on(btn_play_, [this] { btn_play_onclick(); });
    on(btn_select_players_, [this] { btn_select_players_onclick(); });
    on(btn_random_, [this] { btn_random_onclick("r"); });
    on(btn_i_random_, [this] { btn_random_onclick("hr"); });
    on(btn_request_end_game_, [this] { btn_request_end_game_onclick(); });
    on(btn_ban_, [this] { btn_ban_onclick(); });
    on(btn_host_change_, [this] { btn_host_change_onclick(); });
    on(btn_remove_, [this] { btn_remove_table_onclick(); });
    on(btn_leave_, [this] { btn_leave_table_onclick(); });
    // The views of later features: each closes the menu, then opens its view.
    on(btn_table_specification_, [this] {
        menu_hidden();
        if (hooks.table_specification) hooks.table_specification(is_host());
    });
    on(btn_rule_, [this] {
        menu_hidden();
        if (hooks.rule) hooks.rule(is_host(), manager_ && manager_->is_playing);
    });
    on(btn_sound_, [this] {
        menu_hidden();
        if (hooks.sound) hooks.sound();
    });
    on(btn_theme_, [this] {
        menu_hidden();
        if (hooks.theme) hooks.theme();
    });
    on(btn_help_, [this] {
        menu_hidden();
        if (hooks.help) hooks.help();
    });
    on(btn_profile_, [this] {
        menu_hidden();
        // `user` is the id stored by the last init(), so the profile opened is that of the icon
        // touched.
        if (hooks.profile) hooks.profile(user);
    });
    on(btn_ranking_, [this] {
        menu_hidden();
        if (hooks.ranking) hooks.ranking();
    });
}

main_Menu::~main_Menu() = default;

// hide_all() and set_labels() work through this list. A new button left out of it would stay
// visible from one menu to the next and miss the caption offset.
std::vector<ui::Button*> main_Menu::buttons() {
    return {&btn_play_,        &btn_select_players_, &btn_random_, &btn_i_random_, &btn_request_end_game_,
            &btn_ban_,         &btn_host_change_,    &btn_remove_, &btn_leave_,    &btn_table_specification_,
            &btn_rule_,        &btn_sound_,          &btn_theme_,  &btn_ranking_,  &btn_help_,
            &btn_profile_,     &btn_cancel_};
}

void main_Menu::init_main(mysocket* manager, hokm__main* hokm_main) {
    manager_ = manager;
    table_ = hokm_main;
    // The toggles are created before hide_all() and set_labels() below, both of which dereference
    // them.
    tgl_mute_players_ = std::make_unique<RTL_Toggle_menu>(manager, this);
    tgl_mute_spectators_ = std::make_unique<RTL_Toggle_menu>(manager, this);
    tgl_host_ = std::make_unique<RTL_Toggle_menu>(manager, this);
    connect(tgl_mute_players_->background(), &ui::Toggle::flipped, this, [this](bool on) { tgl_mute_changed("mute_p", on); });
    connect(tgl_mute_spectators_->background(), &ui::Toggle::flipped, this,
            [this](bool on) { tgl_mute_changed("mute_s", on); });
    connect(tgl_host_->background(), &ui::Toggle::flipped, this, [this](bool on) { tgl_host_changed(on); });
    // The toggle is already connected, so without the guard setting its first value could write
    // the preference as if the user had touched it. It shows the opposite of use_theme_me: on
    // means the host's theme.
    tgl_manual_change = true;
    tgl_host_->background()->set_on(!manager_->use_theme_me);
    tgl_manual_change = false;
    hide_all();
    set_labels();
}

// Until this has run, Play answers as if too few players were ready, and ready_change() does
// nothing.
void main_Menu::init_main2(pnl_custom_players* custom, ready_panel* ready) {
    custom_ = custom;
    ready_ = ready;
}

// Stores the language it was written for; init() compares that with the current one and calls this
// again when the two differ, so a language change reaches the menu the next time it opens.
void main_Menu::set_labels() {
    mysocket& m = *manager_;
    app_language = m.app_language;
    rtl_ = m.App_RightToLeft;
    const auto label = [&](ui::Button& b, const Text& t) { b.caption()->set_text(m.tr_(t)); };
    label(btn_table_specification_, messages::table_specification);
    label(btn_rule_, messages::rule);
    label(btn_sound_, messages::sound);
    label(btn_theme_, messages::theme);
    label(btn_help_, messages::help);
    label(btn_profile_, messages::profile);
    label(btn_ranking_, messages::ranking);
    label(btn_cancel_, messages::bikhial);
    label(btn_request_end_game_, messages::request_end_game);
    label(btn_ban_, messages::ban);
    label(btn_host_change_, messages::host_change);
    label(btn_play_, messages::play);
    label(btn_select_players_, messages::select_players);
    label(btn_i_random_, messages::i_random_players_play);
    label(btn_random_, messages::random_players_play);
    label(btn_leave_, messages::leave_table);
    label(btn_remove_, messages::remove_table);
    std::vector<ui::Text*> captions;
    for (ui::Button* b : buttons()) captions.push_back(b->caption());
    for (ui::Text* c : captions) rtl_tmp_set_offset({c}, app_language);
    tgl_mute_players_->text_set(m.tr_(messages::mute_players));
    tgl_mute_spectators_->text_set(m.tr_(messages::mute_spectators));
    tgl_host_->text_set(m.tr_(messages::host));
    for (RTL_Toggle_menu* t : {tgl_mute_players_.get(), tgl_mute_spectators_.get(), tgl_host_.get()}) {
        t->RTL_set(rtl_);
        rtl_Toggle_set({t->background()}, rtl_);
    }
    // The host-theme toggle stands 37.5 units in from the leading edge, 26 down.
    tgl_host_->set_position({rtl_ ? -37.5 : 37.5, -26});
    rtl_set({&txt_user_}, rtl_);
    emit labelsChanged();
}

// A host who also plays has a state of his own, so both must be tested. The result is false before
// init_main().
bool main_Menu::is_host() const {
    return manager_ && (manager_->me_state == user_Me_state::host || manager_->me_state == user_Me_state::host_player);
}

// Every menu starts from this blank state and then shows what it needs. The host-theme toggle is
// not touched here.
void main_Menu::hide_all() {
    for (ui::Button* b : buttons()) b->set_active(false);
    tgl_mute_players_->set_active(false);
    tgl_mute_spectators_->set_active(false);
}

// Shared by the host's and a member's own menu. A button whose hook is not set stays hidden, since
// pressing it would only close the menu; help is also withheld during a game.
void main_Menu::show_common() {
    mysocket& m = *manager_;
    show_button(btn_table_specification_, hooks.table_specification && m.host != "0");
    show_button(btn_rule_, static_cast<bool>(hooks.rule));
    show_button(btn_sound_, static_cast<bool>(hooks.sound));
    show_button(btn_theme_, static_cast<bool>(hooks.theme));
    show_button(btn_ranking_, static_cast<bool>(hooks.ranking));
    show_button(btn_help_, hooks.help && !m.is_playing);
}

void main_Menu::init(const QString& user_id, pro_State user_state, user_Icon*) {
    mysocket& m = *manager_;
    if (app_language != m.app_language) set_labels();
    // The local user's own icon in the ready list is the readiness switch, not a menu.
    if (user_state == pro_State::i_in_ready) {
        // Passes the present readiness on and returns before `user` is changed or the menu shown.
        if (table_) table_->me_ready_touch(ready_ && ready_->get_me_status());
        return;
    }
    user = user_id;
    // Whether the touched icon is the local user's own, in the member list or at the table.
    // Everything below depends on this and on is_host().
    const bool own = user_state == pro_State::i_in_users_list || user_state == pro_State::i_in_table;
    const bool i_play = m.is_playing && m.am_i_player();
    // Someone watching a running game gets the level bar along with his own menu.
    if (m.is_playing && !i_play && own && table_ && table_->hooks.level_bar_show) table_->hooks.level_bar_show();
    hide_all();
    show_button(btn_profile_, static_cast<bool>(hooks.profile));
    // Four cases: the host on himself gets the table's controls, the host on another gets ban and
    // handover, a member on himself gets leaving and the shared entries. A member on somebody else
    // matches no branch and sees just the profile, if hooked, and cancel.
    if (is_host() && own) {
        show_button(btn_play_, !m.is_playing);
        show_button(btn_request_end_game_, i_play);
        show_button(btn_remove_);
        show_button(btn_leave_);
        tgl_mute_players_->set_active(true);
        tgl_mute_spectators_->set_active(true);
        show_common();
    } else if (is_host()) {
        // A seated player of the running game cannot be banned; he can host.
        show_button(btn_ban_, !(m.is_playing && m.is_player(user)));
        show_button(btn_host_change_);
    } else if (own) {
        show_button(btn_request_end_game_, i_play);
        show_button(btn_leave_);
        show_common();
    }
    // Without a `name_of` callback the raw id stands in as the title.
    txt_user_.set_text(name_of ? name_of(user) : user);
    show_button(btn_cancel_);
    m.panels().bring_to_front(this);  // over the level bar and the lists
    show();
}

// Closes the menu and, outside a game, brings the level bar back. Play, the start buttons and the
// end-game request call hide() instead and leave the bar alone.
void main_Menu::menu_hidden() {
    hide();
    if (manager_ && !manager_->is_playing && table_ && table_->hooks.level_bar_show) table_->hooks.level_bar_show();
}

// The second page of Play, reached when more than four are ready under the ace-card rule. Any
// other `part` is ignored and leaves the menu as it is.
void main_Menu::show_menu(const QString& part) {
    if (part != "play") return;
    hide_all();
    show_button(btn_select_players_);
    show_button(btn_random_);
    // This choice sends "hr", which is offered only while the local user is ready himself.
    show_button(btn_i_random_, ready_ && ready_->get_me_status());
    show_button(btn_cancel_);
    txt_user_.set_text(manager_->tr_(messages::play));
    manager_->panels().bring_to_front(this);
    show();
}

// --- the host's start of a game ------------------------------------------------------------------------

void main_Menu::btn_play_onclick() {
    mysocket& m = *manager_;
    hide();
    // Under either rule four ready players are the minimum; with three the host gets the message
    // and nothing is sent.
    if (!ready_ || ready_->length_ready() < 4) {
        m.message->show(m.tr_(messages::players_not_enough), message_box_buttons::ok, true, true, 0, message_Box::Callback{});
        return;
    }
    if (table_->rules_ahash()) {
        // Under the ace-card rule the count decides: five or more open the page of choices, while
        // exactly four leave nothing to choose, so all of them are sent at once as "cre".
        if (ready_->length_ready() > 4) {
            show_menu("play");
            return;
        }
        m.spinner_full_screen->show();
        const QStringList ids = ready_->get_ids_of_ready();
        send_play("cre", std::vector<QString>(ids.begin(), ids.end()));
        return;
    }
    // Without the ace-card rule the seating matters, so even exactly four players go through the
    // panel. False selects its dragging mode.
    if (custom_) custom_->show(ready_->get_info_of_ready(), false);
}

void main_Menu::btn_select_players_onclick() {
    hide();
    // Passes the rule on, since it decides whether the panel lets the host tap four players or
    // drag them to seats.
    if (custom_ && ready_) custom_->show(ready_->get_info_of_ready(), table_->rules_ahash());
}

// `type` is "r" or "hr". The empty list means that no players are named in the request.
void main_Menu::btn_random_onclick(const char* type) {
    hide();
    manager_->spinner_full_screen->show();
    send_play(type, {});
}

// Common end of the ways to start from this menu. The ids keep the order they are given in.
void main_Menu::send_play(const char* type, const std::vector<QString>& players) {
    mysocket& m = *manager_;
    cc = m.get_cc();
    net::Request r;
    r.num("cc", cc).str("table_id", m.table_id.toStdString()).str("game", "hokm").str("part", "play").str("type", type);
    if (!players.empty()) {
        net::OrderedJson ids = net::OrderedJson::array();
        for (const QString& p : players) ids.push_back(p.toStdString());
        // Inserted raw because it is already JSON; str() would turn the array into a quoted
        // string. The key is left out entirely when no players are named.
        r.raw("p", net::dump_compact(ids));
    }
    message = r.open();
    m.send_message(message, cc);
}

// --- the other buttons ------------------------------------------------------------------------------------

void main_Menu::btn_request_end_game_onclick() {
    mysocket& m = *manager_;
    hide();
    cc = m.get_cc();
    message = net::Request()
                  .num("cc", cc)
                  .num("play_counter", m.play_counter)
                  .str("table_id", m.table_id.toStdString())
                  .str("part", "req_end_g")
                  .open();
    m.send_message(message, cc);
}

void main_Menu::btn_ban_onclick() {
    mysocket& m = *manager_;
    menu_hidden();
    // Copied now, because the answer comes later and another init() may have changed `user` by
    // then. The question would otherwise be answered for the wrong person.
    const QString banned = user;
    m.message->show(m.tr_(messages::ban_user_soali), message_box_buttons::yes_no, true, true, 0, [this, banned](bool yes) {
        // On "no" nothing is sent; the request is built only after a "yes".
        if (!yes) return true;
        mysocket& c = *manager_;
        cc = c.get_cc();
        message = net::Request()
                      .num("cc", cc)
                      .str("table_id", c.table_id.toStdString())
                      .str("user", banned.toStdString())
                      .str("part", "hdel")
                      .open();
        c.send_message(message, cc);
        c.message->show(c.tr_(messages::main_menu_1), message_box_buttons::none, false, false, 5, message_Box::Callback{});
        return true;
    });
}

void main_Menu::btn_host_change_onclick() {
    mysocket& m = *manager_;
    menu_hidden();
    // Copied for the same reason as in btn_ban_onclick(): the handover must go to the user the
    // question was asked about.
    const QString to = user;
    m.message->show(m.tr_(messages::main_menu_2), message_box_buttons::yes_no, true, true, 0, [this, to](bool yes) {
        if (!yes) return true;
        mysocket& c = *manager_;
        // Shown after the "yes", so it does not cover the question itself.
        c.spinner_full_screen->show();
        cc = c.get_cc();
        message = net::Request()
                      .num("cc", cc)
                      .str("table_id", c.table_id.toStdString())
                      .str("new_host", to.toStdString())
                      .str("part", "h_transfer")
                      .open();
        c.send_message(message, cc);
        return true;
    });
}

void main_Menu::btn_remove_table_onclick() {
    mysocket& m = *manager_;
    menu_hidden();
    // A running game rules out removal, so the host gets a notice instead of the question.
    if (m.is_playing) {
        m.message->show(m.tr_(messages::del_table_in_playing), message_box_buttons::none, false, false, 6,
                        message_Box::Callback{});
        return;
    }
    m.message->show(m.tr_(messages::main_menu_3), message_box_buttons::yes_no, true, true, 0, [this](bool yes) {
        if (!yes) return true;
        mysocket& c = *manager_;
        c.spinner_full_screen->show();
        cc = c.get_cc();
        message = net::Request().num("cc", cc).str("table_id", c.table_id.toStdString()).str("part", "del_t").open();
        c.send_message(message, cc);
        return true;
    });
}

void main_Menu::btn_leave_table_onclick() {
    menu_hidden();
    // Leaving is left to the table; this menu builds no request for it.
    if (table_) table_->btn_leave_table_click();
}

// --- toggles -------------------------------------------------------------------------------------------

RTL_Toggle_menu* main_Menu::mute_toggle(const QString& part) {
    if (part == "mute_p") return tgl_mute_players_.get();
    if (part == "mute_s") return tgl_mute_spectators_.get();
    // Null for any other part, which receive_data() and lose_data() take as a sign that the
    // message does not concern a toggle.
    return nullptr;
}

// Sends the new value at once and leaves the toggle in its new position while the answer is
// awaited. Returns early when the change came from code and not from a touch.
void main_Menu::tgl_mute_changed(const char* part, bool on) {
    if (tgl_manual_change) return;
    RTL_Toggle_menu* row = mute_toggle(part);
    if (row->anim) {
        // Waiting for the answer to the last change: this touch did not count.
        tgl_manual_change = true;
        // By now the toggle has already flipped, so it is put back: touched from on to off while
        // waiting, `on` is false and it returns to on. The guard keeps this from counting as
        // another touch.
        row->background()->set_on(!on);
        tgl_manual_change = false;
        return;
    }
    mysocket& m = *manager_;
    // Runs until receive_data() or lose_data() stops it.
    row->spinner(true);
    cc = m.get_cc();
    message = net::Request()
                  .num("cc", cc)
                  .str("table_id", m.table_id.toStdString())
                  .str("part", part)
                  .num("val", on ? 1 : 0)
                  .open();
    m.send_message(message, cc);
}

// Shows a state already known, so it is set under the guard and sends no request. A row that is
// waiting keeps waiting.
void main_Menu::set_tgls_mute(bool mute_p, bool mute_s) {
    tgl_manual_change = true;
    tgl_mute_players_->background()->set_on(mute_p);
    tgl_mute_spectators_->background()->set_on(mute_s);
    tgl_manual_change = false;
}

void main_Menu::set_tgl_host(bool on) {
    // May be called before init_main() has made the toggle; the call then has no effect.
    if (!tgl_host_) return;
    tgl_manual_change = true;
    tgl_host_->background()->set_on(on);
    tgl_manual_change = false;
}

// The value received decides, whatever the toggle showed: 1 is on, anything else off. That covers
// the answer to a touch as well as a change that did not start here.
void main_Menu::receive_data(const QString& part, int val) {
    RTL_Toggle_menu* row = mute_toggle(part);
    if (!row) return;
    tgl_manual_change = true;
    row->background()->set_on(val == 1);
    tgl_manual_change = false;
    row->spinner(false);
}

void main_Menu::lose_data(const QString& part) {
    RTL_Toggle_menu* row = mute_toggle(part);
    // Without a pending change there is nothing to take back, and flipping would falsify the
    // toggle.
    if (!row || !row->anim) return;
    row->spinner(false);
    tgl_manual_change = true;
    // While waiting, further touches are undone, so the toggle still shows the value that was
    // asked for. One flip restores the earlier one: off, touched to on, lost, off again.
    row->background()->set_on(!row->background()->is_on());
    tgl_manual_change = false;
}

void main_Menu::tgl_host_changed(bool on) {
    if (tgl_manual_change) return;
    mysocket& m = *manager_;
    // The stored value is the reverse of the toggle: on, the host's theme, is written as 0, and
    // off, the user's own, as 1.
    m.prefs().set_int(pref::thume, on ? 0 : 1);
    m.prefs().flush();
    // The two should be opposites, so equal values mean that the setting is out of date. With
    // use_theme_me true and the toggle turned on, it becomes false and the themes are applied
    // again; if they already differ, nothing is redrawn.
    if (m.use_theme_me == on) {
        m.use_theme_me = !on;
        if (table_ && table_->hooks.themes_set) table_->hooks.themes_set();
    }
}

void main_Menu::ready_change(const QString& user_id, int val, const QString& level, const QString& name) {
    // A closed panel needs no updates, because show() is given the current ready list each time it
    // opens.
    if (!custom_ || !custom_->shown()) return;
    if (val == 1)
        custom_->ready_add(user_id, level, name);
    else
        custom_->ready_del(user_id);
}

// Hands the answer on unparsed; without a hook it is dropped.
void main_Menu::profile(const std::string& data) {
    if (hooks.profile_answer) hooks.profile_answer(data);
}

}  // namespace kestrelo

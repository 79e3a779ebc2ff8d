/*
 * Runs the client core from start-up through pause and resume, and keeps the session state that
 * panels and features share. start loads preferences and keys, sets the language, calls init and
 * then starts the app_up routine. init builds the datagram client once and hooks update_step to
 * the loop's dispatch phase, which is how received data gets in. on_pause measures an absence and,
 * after a long one, has unpause_sync drop the table state and begin again with the server. Panels
 * and hooks may be unset, so lobby navigation tests them before each call.
 */
#include "mysocket.h"

#include <QFile>
#include <QImage>

#include "engine/log.h"
#include "layout.h"
#include "formats.h"
#include "message_box.h"
#include "net_check.h"
#include "panel.h"
#include "pnl_about.h"
#include "pnl_games.h"
#include "pnl_mother.h"
#include "preference_keys.h"
#include "spinner.h"
#include "sprites.h"
#include "theme_code.h"

namespace kestrelo {

// There is no name for App_Language::none, so each language sits one place lower here than in a
// Text: English is 0 here and 1 there.
const std::array<QString, 3> mysocket::laguage_string = {QStringLiteral("English"), QStringLiteral("پارسی"),
                                                          QStringLiteral("فارسی")};

// The parameter has been moved from by the time the body runs, so the body must read platform_ and
// not platform.
mysocket::mysocket(Platform platform, QObject* parent) : QObject(parent), platform_(std::move(platform)) {
    https_server_address = platform_.settings.service_url;
    hooks.after_plain_sync = [this] {
        signup_check();
        comment_check();
    };
    hz.log = [](std::string_view line) { engine::log_line(line); };
    // Bootstrap, sign-in and new-user answers all carry the stake table; features chain after this.
    hooks.bootstrap_accepted = [this](const net::http_res& res) { hokm_zarib_set(QString::fromStdString(res.hokm_table_level)); };
}

void mysocket::hokm_zarib_set(const QString& text) {
    // set returns a description of the problem, empty when there is none. The signal goes out in
    // both cases.
    const std::string problem = hz.set(text.toStdString());
    if (!problem.empty()) engine::log_line(problem);
    emit stakesChanged();
}

// Stops the routines while the members they work on still exist; members are destroyed only after
// this body.
mysocket::~mysocket() { routines_.stop_all(); }

void mysocket::start() {
    // 1. Nothing inbound is processed until the bootstrap starts the time synchronisation.
    data_in_use = true;

    // 2. Stored preferences; the two keys live in the secret store.
    auto& p = prefs();
    // key is stored as base64 and used as decoded bytes, while key2 stays text.
    key = QByteArray::fromBase64(secrets().get(pref::key).toLatin1());
    key2 = secrets().get(pref::key2);
    // The log is given the stored base64 form, not the decoded bytes. Both keys are registered
    // before init and app_up run, so that what those log comes after it.
    if (!key.isEmpty()) engine::log_add_secret(secrets().get(pref::key).toStdString());
    if (!key2.isEmpty()) engine::log_add_secret(key2.toStdString());
    my_id = p.get_string(pref::u_id);
    // A stored language outside English, Persian and Farsi would pick empty texts everywhere.
    const int stored_language = p.get_int(pref::language, 3);
    // For example, 2 stays Persian, while 0 or 5 becomes 3, Farsi.
    app_language = static_cast<App_Language>(stored_language >= 1 && stored_language <= 3 ? stored_language : 3);
    admin = p.get_int(pref::adkey, 0);
    i_am_guest = p.get_int(pref::guest, 1);
    use_theme_me = p.get_int(pref::thume, 0) == 1;

    // 3.
    set_App_Language(app_language);
    // 4.
    init();
    // 5.
    routines_.start(app_up(0));
}

// A repeated call sets the icons and colours and initialises the panels again, but keeps the
// existing client, transport and ordering state. The language must be set beforehand, as start
// does, so that panels find it when they initialise.
void mysocket::init() {
    // 4.1 Shared icons.
    spr_circle_128 = sprite_load_("circle_128");
    spr_group_128 = sprite_load_("group");
    spr_ban_128 = sprite_load_("ban");
    spr_double_tick = sprite_load_("double-tick-32");
    spr_exclamation_mark_32 = sprite_load_("exclamation-mark-32");
    spr_spinner = sprite_load_("spinner");
    star_32 = sprite_load_("star_32");
    spr_tables_hand = sprite_load_("hand_128");
    spr_tables_ace = sprite_load_("ace_128");
    spr_cup_1 = sprite_load_("cup_1");
    spr_cup_2 = sprite_load_("cup_2");
    spr_cup_3 = sprite_load_("cup_3");
    spr_num_1 = sprite_load_("num_1");
    spr_num_2 = sprite_load_("num_2");
    spr_num_3 = sprite_load_("num_3");

    // 4.2 The datagram client, its receive thread, the request and ordering state.
    if (!client) {
        // The transport is built on the client and the ordering on the transport. The header
        // declares the three in this order, so they are destroyed in reverse, users first.
        client = platform_.make_socket();
        net::TransportHooks th;
        th.server_time = [this] { return time_get(); };
        th.log = [](std::string_view line) { engine::log_line(line); };
        th.store_counter = [this](std::int64_t cc) { prefs().set_string(pref::user_counter, QString::number(cc)); };
        th.current_game = [this] { return static_cast<int>(game_current); };
        transport = std::make_unique<net::Transport>(*client, std::move(th));
        order = std::make_unique<net::StreamOrder>(*transport);
        // The routes are installed before the frame hook, so update_step never runs without them.
        install_core_routes();
        dispatch_ = loop().on_frame(engine::Loop::Phase::dispatch, [this](double) { update_step(); });
    }

    // 4.3 The message box first: everything after it may report through it.
    if (message) message->init(this);
    if (spinner_full_screen) spinner_full_screen->init(this);

    // 4.4
    normal_color = {QColor::fromRgbF(1, 0, 0, 0.4f), QColor::fromRgbF(0, 1, 0, 0.4f)};
    // The same red and green as above at half the opacity.
    pressed_color = {QColor::fromRgbF(1, 0, 0, 0.2f), QColor::fromRgbF(0, 1, 0, 0.2f)};

    // 4.5
    if (net_check) net_check->init(this);
    if (pnl_mother_GO) pnl_mother_GO->init(this);
    if (pnl_about_T) pnl_about_T->init(this);
    if (pnl_games) pnl_games->init(this);

    // 4.6
    market_link = settings().market_url;
}

void mysocket::set_App_Language(App_Language language) {
    app_language = language;
    // Both fields are updated before the signal, so a listener reads the new language together
    // with its direction.
    App_RightToLeft = get_rtl_of_language(language);
    emit languageChanged();
}

void mysocket::on_pause(bool pauseStatus) {
    if (time_diff < 0.01) return;  // no time synchronisation yet in this run
    // On the wall clock: a suspended phone runs no frames, so the frame clock stands still meanwhile.
    const double now = platform_.loop.clock().wall();
    if (pauseStatus) {
        // Below 1 means that no pause is recorded. A second pause without a resume between keeps
        // the first time, so the whole absence is measured.
        if (time_ad_pausing < 1) time_ad_pausing = now;
        return;
    }
    // Coming back from a video does not count as an absence, however long it was. The flag is
    // cleared, so it excuses one resume only.
    if (rewarded_video_showing) {
        rewarded_video_showing = false;
        time_ad_pausing = 0;
        return;
    }
    // A resume needs a pause before it: a desktop window regaining focus resumes without one.
    if (time_ad_pausing < 1) return;
    const double elapsed = now - time_ad_pausing;
    time_ad_pausing = 0;
    // Paused at 100 and resumed at 125 gives 25, and nothing more happens. Resumed at 140 it gives
    // 40, and both halves of unpause_sync run, first dropping the table and then reconnecting.
    // Exactly 30 still counts as short.
    if (elapsed > 30) {
        rewarded_video_showing = false;
        unpause_sync(true);
        unpause_sync(false);
    }
}

void mysocket::unpause_sync(bool pauseStatus) {
    if (pauseStatus) {
        // Queued table messages belong to the table about to be unloaded, so they go first, and
        // the gate is opened for those that follow.
        list_game_play.clear();
        game_play_in_use = false;
        if (hooks.unload_table_for_pause) hooks.unload_table_for_pause();
        if (scenes().loaded()) routines_.start(unload_scene(true, false));
        prefs().flush();
        return;
    }
    connected = true;
    time_ad_pausing = 0;
    if (hooks.resynchronise) hooks.resynchronise();
    // There is no transport until init has run, and nothing to send the placeholder through.
    if (!transport) return;
    // A placeholder request whose abandon drops everything pending and restarts the handshake.
    const std::string text = R"({"part":""})";
    net::msg placeholder(static_cast<int>(game_current), std::string(net::kResumePlaceholder), std::int64_t{0},
                         net::Bytes(text.begin(), text.end()), 0, text);
    routines_.start(req_time_lose_handel(std::move(placeholder)));
}

void mysocket::btn_quit_onclick() {
    // The delay of 0 keeps the question up until it is answered; quit then receives the answer.
    message->show(tr_(messages::quit_soali), message_box_buttons::yes_no, true, false, 0,
                  message_Box::Callback([this](bool res) { return quit(res); }));
}

bool mysocket::quit(bool res) {
    if (res) {
        // Preferences are written out before the signal, since a listener may end the program on
        // it.
        prefs().flush();
        emit quitRequested();
    }
    return true;
}

// level replaces the old value, with -1 for no change, while score and coin_change are added. In
// Hokm, 12, 5 and -10 set the level to "Queen", raise the score by 5 and take 10 coins. In another
// game only the coins change.
void mysocket::game_level_score_coin_update(int level, qint64 score, qint64 coin_change) {
    if (game_current == game_Current::hokm) {
        if (level != -1) {
            hokm_level_int = level;
            hokm_level = card_level(level);
        }
        hokm_score += score;
        emit standingChanged();
    }
    coin_set(coin_change);
}

void mysocket::coin_set(qint64 change) {
    coin += change;
    emit standingChanged();
}

QString mysocket::received_theme(const std::string& text) {
    return theme_code::valid(text) ? QString::fromStdString(text) : QString();
}

QString mysocket::card_level(int level) {
    switch (level) {
        case 1: return QStringLiteral("Joker");
        case 11: return QStringLiteral("Jack");
        case 12: return QStringLiteral("Queen");
        case 13: return QStringLiteral("King");
        case 14: return QStringLiteral("Ace");
        default: break;
    }
    // Levels above the ace count up from it: 15 gets the number 1 and 17 gets 3. Levels 2 to 10,
    // and also 0 and below, fall through to the plain number.
    if (level >= 15) return QStringLiteral("Ace🎖️") + QString::number(level - 14);
    return QString::number(level);
}

QString mysocket::card_level(const QString& level) {
    bool ok = false;
    int v = level.trimmed().toInt(&ok);
    // Text that is no number is treated as level 0 and shows "0"; " 12 " is trimmed and gives
    // "Queen".
    return card_level(ok ? v : 0);
}

bool mysocket::is_player(const QString& id) const {
    // Qt compares a null string equal to an empty one, so without the null test an empty id would
    // match an unfilled seat.
    for (const auto& p : players_Id)
        if (!p.isNull() && p == id) return true;
    return false;
}

// The user's own id is expected in seat 0; finding it in another seat, as is_player would, does
// not count.
bool mysocket::am_i_player() const { return !players_Id[0].isNull() && players_Id[0] == my_id; }

QString mysocket::sprite_load_(const QString& file_name) { return sprite_load("images/" + file_name); }

QString mysocket::sprite_load(const QString& file_path) { return sprites::packaged(file_path); }

QString mysocket::text2sprite(const QString& base64_texture) { return sprites::from_base64(base64_texture); }

QString mysocket::Load_PNG(const QString& file_path) { return sprites::from_file(file_path); }

// Until a time synchronisation sets time_diff it is 0, and this is just the local clock.
qint64 mysocket::time_get() const { return static_cast<qint64>(time_diff + platform_.loop.clock().time_ms()); }

QString mysocket::num2lang(const QString& text, bool use_global_lang, App_Language al) const {
    // al matters only when use_global_lang is false. Only the direction of the language is passed
    // on, not the language itself.
    return kestrelo::num2lang(text, get_rtl_of_language(use_global_lang ? app_language : al));
}

QString mysocket::num2lang(qint64 num) const { return num2lang(QString::number(num)); }

void mysocket::gameIconTouch(game_Current gameName) {
    if (pnl_games) pnl_games->hide();
    // Set before the table list and the level panel are called, because the level panel works for
    // game_current.
    game_current = gameName;
    table_list_show(gameName);
    pnl_level_init();
}

void mysocket::table_list_show(game_Current game) {
    if (hooks.table_list_show) {
        hooks.table_list_show(game);
        // Announced only when a real table list came up, not when the games list stands in for it.
        if (hooks.table_list_shown) hooks.table_list_shown();
        return;
    }
    // Without a table list the games list is the way to a game's tables: it carries Hokm's quick
    // play and free games, so a player who leaves a table finds them there.
    if (pnl_games) pnl_games->show();
}

void mysocket::btn_tables_back_on_click() {
    // Undoes gameIconTouch: no game is current any more, the table list and score are hidden, and
    // the games list returns.
    game_current = game_Current::none;
    if (hooks.table_list_hide) hooks.table_list_hide();
    if (pnl_games) pnl_games->show();
    if (hooks.level_panel_hide_score) hooks.level_panel_hide_score();
}

void mysocket::pnl_level_init() {
    if (hooks.level_panel_show) hooks.level_panel_show();
}

}  // namespace kestrelo

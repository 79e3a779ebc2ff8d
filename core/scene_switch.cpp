// Entering and leaving a table scene, and the lobby's own navigation steps.
#include "message_box.h"
#include "mysocket.h"
#include "net/record.h"
#include "panel.h"
#include "pnl_games.h"
#include "pnl_mother.h"
#include "preference_keys.h"
#include "spinner.h"

namespace kestrelo {

// Moves the session from the lobby or an old table into a new table scene, then hands the
// controller the record that opened it. The record is taken by value because the routine is
// suspended while scenes unload and load, and the caller's copy may be gone by then.
engine::Routine mysocket::game_scene_load(net::receive_Base json, bool real) {
    // 1-2
    spinner_full_screen->show();
    all_pnls_hide();
    const std::string part = json.part.value_or("");
    if (part == "table_get") {
        // A table created here uses the player's own theme; a joined one takes the theme from its
        // record. With another part theme_tbl keeps its value.
        theme_tbl = theme;
    } else if (part == "y_j_waiting" || part == "y_j_play") {
        std::string t;
        // Missing or unreadable data becomes an empty object, so the lookup still has something to
        // read.
        net::field(net::parse_object(json.data.value_or("")).value_or(net::Json::object()), "theme_h_tbl", t);
        theme_tbl = received_theme(t);
    }
    // 3
    const std::string scene_name = "scene_" + json.game.value_or("hokm");
    if (scenes().loaded()) {
        // Comes before table_id is cleared, because the id names the entry to remove.
        dictionary_dell(table_id);
        table_id = QString();
        // The shared panels go back to the main scene while the table scene still exists;
        // unloading first would take them along.
        return_msg_spinner_level();
        // Cleared before the wait: frames go on running during the unload, and the back key rules
        // would otherwise call a controller that is being destroyed.
        game_current_class = nullptr;
        co_await scenes().unload();
    }
    co_await scenes().load(scene_name);
    // 4
    pnl_mother_GO->hide();
    engine::Scene* scene = scenes().loaded();
    game_mother* game = nullptr;
    // Only hokm has its controller looked up, on "dir_light" under "light"; for another game the
    // pointer stays null and the routine ends below.
    if (scene && json.game.value_or("hokm") == "hokm") {
        if (QObject* light = scene->root("light")) {
            if (auto* dir_light = light->findChild<QObject*>("dir_light")) game = dynamic_cast<game_mother*>(dir_light);
        }
    }
    if (!game) {
        spinner_full_screen->hide();
        co_return;  // the scene is not packaged with a controller: nothing to enter
    }
    game_current_class = game;
    // Initialised before the table_opened hook, the shared panels and the record reach it.
    game->init_main(this, ad_manager);
    if (hooks.table_opened) hooks.table_opened(*game);
    game_current = game_Current::hokm;
    // 5
    send_spinner2new_scene(game);
    message->hide();
    // 6
    if (part == "table_get") {
        if (real) {
            const QString id = QString::fromStdString(json.table_id.value_or(""));
            // The table is entered in the order with 1 before the controller gets the record, so
            // its stream is known when the controller starts to work.
            dictionary_add(id, 1);
            if (hooks.table_creation_hide) hooks.table_creation_hide();
            game->receive_data(json, creation_form_rules ? creation_form_rules() : QString(), true);
        } else {
            game->receive_data(json, QString(), false);
        }
    } else {
        game->recive_data(json);
    }
    // 7
    pnl_level_init();
    spinner_full_screen->hide();
    input = input_enum::data;
    connected = true;
    // The practice table is played without the service: its traffic stays unhandled until the
    // walkthrough ends.
    if (real) data_in_use = false;
}

// With pause set, after_scene_load_u() is skipped, so the spinner, the message box, input and the
// connection flags stay as they are. The lobby is shown again only after the unload has finished.
engine::Routine mysocket::unload_scene(bool pause, bool from_help) {
    return_msg_spinner_level();
    dictionary_dell(table_id);
    table_id = QString();
    game_current_class = nullptr;
    co_await scenes().unload();
    pnl_mother_GO->show();
    if (pnl_games) pnl_games->hide();
    if (hooks.table_list_not_loaded) hooks.table_list_not_loaded();
    btn_tables_back_on_click();
    if (!pause) after_scene_load_u();
    if (from_help && hooks.help_open) hooks.help_open();
}

// Closes a table that has been removed and returns to the table list. Both strings are copies, so
// they outlive the wait. The shared panels move back first, so the message box opens in the main
// scene and stays up after the unload.
engine::Routine mysocket::y_del_t(QString t_id, QString Message) {
    return_msg_spinner_level();
    dictionary_dell(t_id);
    table_id = QString();
    spinner_full_screen->show();
    if (!Message.isEmpty()) message->show(Message, message_box_buttons::ok, true, false, 6, message_Box::Callback{});
    game_current_class = nullptr;
    co_await scenes().unload();
    pnl_mother_GO->show();
    if (pnl_games) pnl_games->hide();
    table_list_show(game_current);
    spinner_full_screen->hide();
    // The table went with its routines: whatever held the game-play gate (a game's end, an
    // animation cut short) can no longer release it, and the next table would wait behind it.
    list_game_play.clear();
    // The list is emptied before the gate opens, so no step queued for the old table can run in
    // the next one.
    game_play_in_use = false;
    next_animation = animation_list::none;
}

void mysocket::after_scene_load_u() {
    spinner_full_screen->hide();
    message->hide();
    input = input_enum::data;
    connected = true;
    data_in_use = false;
}

void mysocket::send_spinner2new_scene(game_mother* game) {
    // The panels move into the table scene before the controller receives the pointers to them.
    panels().move_travellers(SceneId::table);
    auto p = [this](const char* name) { return panels().find(QString::fromLatin1(name)); };
    game->set_spinner_msg_box(spinner_full_screen, message, p("pnl_level"), p("pnl_coin"), p("pnl_account"), p("audio"),
                              p("help_in_game"), p("zarib_help"), p("ranking"));
}

void mysocket::return_msg_spinner_level() {
    // Hidden before the panels move back, so the in-game help does not turn up in the lobby. The
    // drawing order is restored after the move.
    if (auto* tutorial = panels().find("help_in_game")) tutorial->hide();
    panels().move_travellers(SceneId::main);
    panels().restore_drawing_order();
    if (auto* level = panels().find("pnl_level")) level->show();
}

void mysocket::all_pnls_hide() { panels().hide_all(); }

void mysocket::btn_table_get_on_click() {
    // The guest warning shows at most once while t_get stays stored: the first press sets it to 1,
    // for a signed-in player too. The creation form opens on each press, even with the warning on
    // screen.
    if (prefs().get_int(pref::t_get, 0) == 0) {
        if (i_am_guest != 0) {
            // The pure-Persian table has no wording of its own for this warning.
            const App_Language lang = app_language == App_Language::Persian ? App_Language::Farsi : app_language;
            message->show(messages::get_table_warn[lang], message_box_buttons::ok, true, false, 0, message_Box::Callback{},
                          -325);
        }
        prefs().set_int(pref::t_get, 1);
        prefs().flush();
    }
    if (hooks.table_creation_open) hooks.table_creation_open(game_current);
}

}  // namespace kestrelo

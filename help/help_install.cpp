/*
 * Ties the help to a running session. install_help makes the scene's HelpPanels once, registers
 * its two panels and points the core's hooks at them. install_table_help runs for a new table
 * scene but does most of its work later, inside a wrapped room_init, when the manager is known.
 * From then on the menu's help entry, the back key and the room's named events reach the pages and
 * the tutorial. Where a hook may already hold a handler that must still run, it is moved into the
 * new lambda and called from there.
 */
#include "help_install.h"

#include "core/main_scene.h"
#include "core/mysocket.h"
#include "core/pnl_mother.h"
#include "room/table_room.h"
#include "table/hokm_main.h"

namespace kestrelo {

// Gives null until install_help has run for this scene, which is how install_help knows whether it
// still has work to do.
HelpPanels* HelpPanels::of(MainScene& scene) { return scene.findChild<HelpPanels*>(QString(), Qt::FindDirectChildrenOnly); }

HelpPanels* install_help(MainScene& scene) {
    // A second call must stop here: going on would register the panels again and wrap
    // bootstrap_accepted a second time.
    if (HelpPanels* existing = HelpPanels::of(scene)) return existing;
    auto* h = new HelpPanels(&scene);
    mysocket& m = scene.core();
    m.panels().add(&h->help);
    h->help.front_rank = 14;
    h->help.init(&m);
    Help* help = &h->help;
    m.hooks.help_walkthrough = [help] { help->show(); };
    m.hooks.help_open = [help] { help->show_2(); };
    m.hooks.help_shown = [help] { return help->running(); };
    m.hooks.help_close = [help, &m] {
        // The walkthrough closes first, then the pages of the current table if it is a hokm table
        // that has them. Pages opened by the practice table have from_main set and are left alone.
        help->close();
        // The table's help pages close too (a game starts, the session syncs).
        if (auto* table = dynamic_cast<hokm__main*>(m.game_current_class))
            if (hokm_help* pages = table_help_of(*table); pages && !pages->from_main) pages->hide();
    };
    Help_In_game* tutorial = &h->help_in_game;
    m.panels().add(tutorial);
    tutorial->travels_with_table = true;
    tutorial->init(&m);
    // Known once the start-up answer is in: a member has seen it all.
    m.hooks.bootstrap_accepted = [tutorial, &m, before = std::move(m.hooks.bootstrap_accepted)](const net::http_res& res) {
        // The earlier handler was moved into the capture before this lambda took its place, so it
        // still runs, and runs first.
        if (before) before(res);
        tutorial->check(m.i_am_guest == 0);
    };
    m.hooks.table_list_shown = [tutorial] { tutorial->pnl_tables_show(); };
    m.hooks.tutorial_level = [tutorial](int level) {
        // Level 3 and up end the tutorial, level 2 does not. The active() test keeps an ended
        // tutorial from being ended again.
        if (level > 2 && tutorial->active()) tutorial->set_pp_1();
    };

    // The back key ends the walkthrough wherever it is, the practice table included.
    m.pnl_mother_GO->add_back_rule(Pnl_Mother::message_box + 1, [help] { return help->running(); }, [help] { help->close(); });
    return h;
}

// The name has to match the one install_table_help sets. The result is null for a table that has
// no help installed.
hokm_help* table_help_of(hokm__main& table) { return table.findChild<hokm_help*>("hokm_help_pages"); }

void install_table_help(hokm__main& table) {
    auto* pages = new hokm_help(&table);
    pages->setObjectName("hokm_help_pages");
    auto room_init = std::move(table.hooks.room_init);
    table.hooks.room_init = [&table, pages, room_init = std::move(room_init)](mysocket* manager) {
        // The earlier room_init goes first, so any panel hooks it sets are in place when they are
        // moved out and wrapped below.
        if (room_init) room_init(manager);
        // Opening the pages reads the manager's language, so init has to come before the hooks
        // that call show().
        pages->init(manager);
        table.hooks.help_first_time = [pages] { pages->show(true); };
        if (table_room* room = table_room::of(table)) {
            room->menu().hooks.help = [pages] { pages->show(false); };
            pages->room_panels_hide = [room] { room->users().list_hide(); };
        }
        // Null when no such panel is registered. The back-key hooks allow for that, and the
        // tutorial hook is then not set.
        auto* tutorial = dynamic_cast<Help_In_game*>(manager->panels().find("help_in_game"));
        // The back key closes the pages opened from the menu before the room's panels; while the
        // tutorial's readiness hint shows it does nothing.
        auto open = std::move(table.hooks.room_panel_open);
        auto close = std::move(table.hooks.room_panel_close);
        table.hooks.room_panel_open = [pages, tutorial, open] {
            return (tutorial && tutorial->pnl_ready_is_active()) || (pages->shown() && !pages->from_main) || (open && open());
        };
        // Tests the same cases in the same order as room_panel_open, so what was reported as open
        // is what gets closed. Practice pages fall through to the room's own close.
        table.hooks.room_panel_close = [pages, tutorial, close] {
            if (tutorial && tutorial->pnl_ready_is_active()) return;
            if (pages->shown() && !pages->from_main)
                pages->btn_close_onclick();
            else if (close)
                close();
        };
        if (!tutorial) return;
        // Turns the room's event names into tutorial steps. Host, ready count and coin panel are
        // read at each event because they change between events, and without a room nobody counts
        // as ready. An unknown name does nothing, nor do join_waiting and end_ok while the coin
        // panel is up.
        table.hooks.tutorial = [&table, tutorial, manager](const std::string& what) {
            mysocket& m = *manager;
            table_room* room = table_room::of(table);
            const bool host = m.host == m.my_id;
            const int ready = room ? room->ready().length_ready() : 0;
            const bool me_ready = room && room->ready().get_me_status();
            Panel* coins = m.panels().find("pnl_coin");
            const bool coin_open = coins && coins->shown();
            if (what == "table_get") tutorial->create_table();
            else if (what == "y_j_waiting") tutorial->join_w_p_table(false, false);
            else if (what == "y_j_play") tutorial->join_w_p_table(true, false);
            else if (what == "sync_tbl_w" || what == "sync_tbl_p")
                tutorial->sync(what == "sync_tbl_p", table.me_playing(), me_ready, host, ready);
            else if (what == "ready" || what == "ready_me") tutorial->ready(what == "ready_me", host, ready);
            else if (what == "level_limit") tutorial->ready_in_zarib_level_limit();
            else if (what == "chip_limit") tutorial->ready_in_zarib_chip_limit();
            else if (what == "play_player" || what == "play_viewer") tutorial->game_start(what == "play_player");
            else if (what == "game_end") tutorial->hide();
            else if ((what == "join_waiting" || what == "end_ok") && !coin_open) tutorial->join_w_p_table(false, false);
            else if (what == "host_to_me") tutorial->change_host(true, ready, m.is_playing, coin_open);
        };
    };
}

}  // namespace kestrelo

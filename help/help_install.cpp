#include "help_install.h"

#include "core/main_scene.h"
#include "core/mysocket.h"
#include "core/pnl_mother.h"
#include "room/table_room.h"
#include "table/hokm_main.h"

namespace kestrelo {

HelpPanels* HelpPanels::of(MainScene& scene) { return scene.findChild<HelpPanels*>(QString(), Qt::FindDirectChildrenOnly); }

HelpPanels* install_help(MainScene& scene) {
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
        help->close();
        // The table's help pages close too (a game starts, the session syncs).
        if (auto* table = dynamic_cast<hokm__main*>(m.game_current_class))
            if (hokm_help* pages = table_help_of(*table); pages && !pages->from_main) pages->hide();
    };
    // The back key ends the walkthrough wherever it is, the practice table included.
    m.pnl_mother_GO->add_back_rule(Pnl_Mother::message_box + 1, [help] { return help->running(); }, [help] { help->close(); });
    return h;
}

hokm_help* table_help_of(hokm__main& table) { return table.findChild<hokm_help*>("hokm_help_pages"); }

void install_table_help(hokm__main& table) {
    auto* pages = new hokm_help(&table);
    pages->setObjectName("hokm_help_pages");
    auto room_init = std::move(table.hooks.room_init);
    table.hooks.room_init = [&table, pages, room_init = std::move(room_init)](mysocket* manager) {
        if (room_init) room_init(manager);
        pages->init(manager);
        table.hooks.help_first_time = [pages] { pages->show(true); };
        if (table_room* room = table_room::of(table)) {
            room->menu().hooks.help = [pages] { pages->show(false); };
            pages->room_panels_hide = [room] { room->users().list_hide(); };
        }
        // The back key closes the pages opened from the menu before the room's panels.
        auto open = std::move(table.hooks.room_panel_open);
        auto close = std::move(table.hooks.room_panel_close);
        table.hooks.room_panel_open = [pages, open] { return (pages->shown() && !pages->from_main) || (open && open()); };
        table.hooks.room_panel_close = [pages, close] {
            if (pages->shown() && !pages->from_main)
                pages->btn_close_onclick();
            else if (close)
                close();
        };
    };
}

}  // namespace kestrelo

#include "appearance.h"

#include "core/main_scene.h"
#include "core/mysocket.h"
#include "core/pnl_games.h"
#include "core/pnl_mother.h"
#include "qt_audio_output.h"
#include "room/table_room.h"
#include "table/hokm_main.h"

namespace kestrelo {

Appearance* Appearance::of(MainScene& scene) {
    return scene.findChild<Appearance*>(QString(), Qt::FindDirectChildrenOnly);
}

void Appearance::use_qt_audio() {
    output_ = std::make_unique<qt_audio_output>();
    audio.set_output(output_.get());
}

void Appearance::attach(hokm__main& table) {
    mysocket* m = table.manager();
    if (!m) return;
    // The pictures of the last table went with its canvas.
    for (auto slot : {Theme_textures::Slot::cloth, Theme_textures::Slot::runner, Theme_textures::Slot::back})
        textures.release(slot);

    auto* button = new Theme_btn(&table);
    auto* panel = new Theme(&table);
    // They belong to the table scene and draw over the table, the button under the panel.
    button->set_scene(SceneId::table);
    panel->set_scene(SceneId::table);
    m->panels().add(button);
    m->panels().add(panel);
    panel->close_for_all = [panel] {
        if (panel->shown()) panel->btn_cancel_OnClick();
    };
    button->init(m, panel);
    button->show();
    panel->init(&table, m, button, &textures);
    theme_ = panel;
    theme_btn_ = button;
    connect(panel, &QObject::destroyed, this, [this] {
        for (auto slot : {Theme_textures::Slot::cloth, Theme_textures::Slot::runner, Theme_textures::Slot::back})
            textures.release(slot);
    });

    table.hooks.theme = [panel](const std::string& sender, const std::string& data) { panel->theme_data_receive(sender, data); };
    table.hooks.themes_set = [panel] { panel->theme_set(); };
    table.on_table_request_lost("43", [panel](const std::string&, std::int64_t, std::int64_t) { panel->request_lost(); });
    // In the table's back-key order the theme panel comes after the end of a game and the coin panel.
    table.on_back_key(90, [panel] { return panel->shown(); }, [panel] { panel->btn_cancel_OnClick(); });
    table.set_audio(std::make_unique<table_sound>(&audio));
    // The table menu's Sound and Theme open the sound panel and, unless a change is on its way,
    // the theme panel.
    if (table_room* room = table_room::of(table)) {
        room->menu().hooks.sound = [this, m] {
            audio.show();
            m->panels().bring_to_front(&audio);
        };
        room->menu().hooks.theme = [button, panel, m] {
            button->btn_OnClick();
            if (panel->shown()) m->panels().bring_to_front(panel);
        };
    }
}

Appearance* install_appearance(MainScene& scene, std::unique_ptr<audio_output> output) {
    if (Appearance* existing = Appearance::of(scene)) return existing;
    auto* a = new Appearance(&scene);
    mysocket& m = scene.core();

    m.panels().add(&a->pnl_settings);
    a->pnl_settings.front_rank = 16;
    a->pnl_settings.close_for_all = [s = &a->pnl_settings] { s->btn_cancel_OnClick(); };
    // The sound panel is opened from the main menu and from the table menu: it goes to the table.
    m.panels().add(&a->audio);
    a->audio.travels_with_table = true;
    a->audio.front_rank = 17;
    a->audio.close_for_all = [s = &a->audio] {
        if (s->shown()) s->btn_cancel_OnClick();
    };

    a->output_ = std::move(output);
    a->audio.init(&m, a->output_.get());
    a->pnl_settings.init(&m);
    a->pnl_settings.refresh_after_language = [&m] {
        emit m.standingChanged();  // the coin balance in the new language's digits
        if (m.pnl_games) m.pnl_games->reset();
    };

    m.hooks.table_opened = [a, before = std::move(m.hooks.table_opened)](game_mother& g) {
        if (before) before(g);
        if (auto* table = dynamic_cast<hokm__main*>(&g)) a->attach(*table);
    };

    // The account menu opens both.
    m.hooks.settings_open = [a, &m] {
        a->pnl_settings.show();
        m.panels().bring_to_front(&a->pnl_settings);
    };
    m.hooks.sound_open = [a, &m] {
        a->audio.show();
        m.panels().bring_to_front(&a->audio);
    };

    Pnl_Mother& mother = *m.pnl_mother_GO;
    mother.add_back_rule(Pnl_Mother::settings, [a] { return a->pnl_settings.shown(); },
                         [a] { a->pnl_settings.btn_cancel_OnClick(); });
    mother.add_back_rule(Pnl_Mother::settings, [a] { return a->audio.shown(); }, [a] { a->audio.btn_cancel_OnClick(); });
    return a;
}

}  // namespace kestrelo

/*
 * Builds the lobby of a scene and connects its panels to the core. install_lobby creates the Lobby
 * once, registers the panels, and fills the core's hooks, its handlers for named answers and lost
 * requests, and the rules of the back key. From then on the core drives the panels through those
 * callbacks, which hold plain pointers into the Lobby and a reference to the core, so both must
 * outlive any call. The demo functions at the end fill the same panels with made-up data.
 */
#include "lobby.h"

#include "core/join_requests.h"
#include "core/main_scene.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/pnl_games.h"
#include "core/pnl_mother.h"
#include "core/spinner.h"
#include "net/record.h"

namespace kestrelo {

// Looks just at the scene's direct children and gives null when no lobby is installed, which
// install_lobby uses to avoid a second one.
Lobby* Lobby::of(MainScene& scene) { return scene.findChild<Lobby*>(QString(), Qt::FindDirectChildrenOnly); }

namespace {

// The data of a "table_join7" answer: how many seconds to wait before joining again. It stays 0 if
// the data is absent or does not parse.
struct table_join7_record {
    int ttl = 0;
};
NET_RECORD(table_join7_record, ttl)

// The table list, the creation form and the answers to a join.
void install_tables(Lobby& l, mysocket& m) {
    // The panels are members of the Lobby, not separate allocations, so the callbacks below can
    // capture their addresses by value.
    pnl_Tables* tables = &l.pnl_tables;
    m.panels().add(tables);
    tables->front_rank = 5;
    tables->close_for_all = [tables] { tables->hide(); };
    tables->init(&m);
    hokm_rules_Pnl_get_table* form = &l.hokm_get_table;
    m.panels().add(form);
    form->front_rank = 12;
    form->close_for_all = [form] { form->hide(); };
    form->init_main(&m, [z = &l.zarib_help] { z->show(); });
    pnl_get_Table* holder = &l.get_table;
    holder->init_main(&m, form);
    QPlay* q = &l.pnl_qplay;
    QObject::connect(tables->btn_qplay(), &ui::Button::clicked, q, &QPlay::btn_qplay_OnClick);
    QObject::connect(tables->btn_free_games(), &ui::Button::clicked, q, &QPlay::btn_qplay_OnClick1);
    // A free game's kind leads to a table of its hands: the creation form, preset.
    l.free_games.start_kind = [&l, form, &m](int hands) {
        l.free_games.hide();
        // The game is entered just when it is not current already; the creation form is asked for
        // after that, so that it opens for Hokm.
        if (m.game_current != game_Current::hokm) m.gameIconTouch(game_Current::hokm);
        m.btn_table_get_on_click();
        // The list starts at one hand, so 7 hands is entry 6. If the form did not open or the
        // number is outside the allowed goals, the choice is left as it was.
        if (form->shown() && hands >= hokm::kMinGoal && hands <= hokm::kMaxGoal) form->drp_dast_count()->choose(hands - 1);
    };

    m.hooks.table_list_show = [tables](game_Current g) { tables->show(g); };
    m.hooks.table_list_hide = [tables] { tables->hide(); };
    m.hooks.table_list_not_loaded = [tables] { tables->data_not_load(); };
    // The same init serves this hook and the setup hook below; the flag tells opening the form
    // from just preparing it.
    m.hooks.table_creation_open = [holder](game_Current g) { holder->init(g, true); };
    m.hooks.table_creation_setup = [holder](game_Current g) { holder->init(g, false); };
    m.hooks.table_creation_hide = [holder] { holder->hide(); };
    m.creation_form_rules = [holder] { return holder->get_rules(); };

    m.on_part("tables", [tables, &m](const net::receive_Base& r) {
        // The user may have changed games while the request was under way, and the answer must not
        // fill the new game's list.
        if (r.game.value_or("") != game_name(m.game_current)) return;  // a list of another game
        Tables page;
        // Text that does not parse leaves `page` at its defaults. The page is read here for its
        // `_v` alone; the list gets the whole answer below.
        if (auto j = net::parse_object(r.data.value_or(""))) net::Codec<Tables>::read(*j, page);
        // This value replaces the list with a message whose buttons lead to game_update_back. The
        // return keeps the rows from being loaded behind it.
        if (page._v == 1) {
            m.spinner_full_screen->hide();
            m.message->show(m.tr_(messages::manager_27), message_box_buttons::game_update_back, true, false, 0,
                            [&m](bool res) { return m.game_update_back(res); });
            return;
        }
        tables->data_set(r);
    });
    // Without an answer the "tables" handler never runs, so the list has to be told that loading
    // failed.
    m.on_request_lost("tables", [tables](int, std::int64_t, std::int64_t) { tables->data_not_load(); });
    // A lost creation request closes the form and lifts the spinner, which would otherwise keep
    // covering the screen.
    m.on_request_lost("table_get", [holder, &m](int, std::int64_t, std::int64_t) {
        holder->hide();
        m.spinner_full_screen->hide();
    });

    // Refusals of a join: a notice that closes itself.
    const auto notice = [&m](const QString& text, double seconds) {
        // A refusal ends the wait for the join, so the spinner goes before the notice appears.
        m.spinner_full_screen->hide();
        m.message->show(text, message_box_buttons::none, false, false, seconds, message_Box::Callback{});
    };
    const std::pair<const char*, const Text*> refusals[] = {{"table_join1", &messages::manager_5},
                                                            {"table_join2", &messages::manager_6},
                                                            {"table_join3", &messages::manager_7},
                                                            {"table_join4", &messages::manager_8}};
    // The handlers outlive the local array, so each one copies its text pointer and its own copy
    // of `notice`. The text is translated when the answer arrives, in the language then in use.
    for (const auto& [part, text] : refusals)
        m.on_part(part, [notice, text = text, &m](const net::receive_Base&) { notice(m.tr_(*text), 6); });
    m.on_part("table_join5", [notice, &m](const net::receive_Base&) { notice(m.tr_(messages::wait_a_moment), 4); });
    m.on_part("table_join8", [notice, &m](const net::receive_Base&) { notice(m.tr_(messages::manager_14), 4); });
    m.on_part("table_join6", [notice, &m](const net::receive_Base& r) {
        // The table id is stored with the current time, so the request is on record before the
        // user is told of it. A missing id is stored as an empty string.
        join_requests::remember(m.prefs(), QString::fromStdString(r.table_id.value_or("")), m.time_get());
        notice(m.tr_(m.table_join_state ? messages::manager_9 : messages::manager_10), 6);
    });
    m.on_part("table_join7", [notice, &m](const net::receive_Base& r) {
        table_join7_record d;
        if (auto j = net::parse_object(r.data.value_or(""))) net::Codec<table_join7_record>::read(*j, d);
        // Builds the sentence from parts: text, number, unit. 0 and 1 take the singular and 2 the
        // plural. Right-to-left languages get one more word at the end.
        QString text = m.tr_(messages::manager_11) + " " + m.num2lang(d.ttl) + " " +
                       m.tr_(d.ttl < 2 ? messages::second : messages::seconds);
        if (m.App_RightToLeft) text += " " + m.tr_(messages::wait);
        notice(text, 4);
    });

    Pnl_Mother& mother = *m.pnl_mother_GO;
    // Back goes through the form's own cancel handler, the same path as its button, rather than
    // just hiding the panel.
    mother.add_back_rule(Pnl_Mother::table_creation, [form] { return form->shown(); }, [form] { form->btn_Cancel_OnClick(); });
    mother.add_back_rule(Pnl_Mother::table_list, [tables] { return tables->shown(); },
                         [&m] { m.btn_tables_back_on_click(); });
}

}  // namespace

Lobby* install_lobby(MainScene& scene) {
    // A second call returns the first lobby, so panels, handlers and back rules are not registered
    // twice.
    if (Lobby* existing = Lobby::of(scene)) return existing;
    // The scene becomes the parent and so owns the lobby, which is also how Lobby::of finds it
    // again.
    auto* l = new Lobby(&scene);
    mysocket& m = scene.core();

    // The level bar is always on screen in the lobby and goes with the user to a table.
    m.panels().add(&l->pnl_level);
    l->pnl_level.travels_with_table = true;
    m.panels().add(&l->zarib_help);
    l->zarib_help.travels_with_table = true;
    l->zarib_help.front_rank = 11;
    l->zarib_help.close_for_all = [z = &l->zarib_help] { z->btn_ok_onclick(); };
    m.panels().add(&l->free_games);
    l->free_games.front_rank = 14;
    l->free_games.close_for_all = [f = &l->free_games] { f->hide(); };
    m.panels().add(&l->pnl_qplay);
    l->pnl_qplay.front_rank = 15;
    l->pnl_qplay.close_for_all = [q = &l->pnl_qplay] { q->hide(); };

    l->pnl_level.init(&m);
    l->zarib_help.init(&m);
    // The games panel can be absent; quick play then gets null for both buttons.
    l->pnl_qplay.init(&m, m.pnl_games ? m.pnl_games->btn_qplay() : nullptr,
                      m.pnl_games ? m.pnl_games->btn_free_games() : nullptr, &l->free_games);

    // Standing: the core's updates reach the bar.
    pnl_Level* level = &l->pnl_level;
    // Level and score belong to Hokm, so in another game the labels are left alone. The closures
    // below take copies of this one because it is a local that ends with the function.
    auto show_standing = [level, &m] {
        if (m.game_current == game_Current::hokm) level->level_score_set(m.hokm_level_int, m.hokm_score);
    };
    // The numbers are refreshed before the part becomes visible, so an old standing does not show.
    m.hooks.level_panel_show = [level, show_standing] {
        show_standing();
        level->level_score_show(true);
    };
    m.hooks.level_panel_hide_score = [level] { level->level_score_show(false); };
    // Shown from the first session sync on (before it there is no standing to show).
    QObject::connect(&m, &mysocket::standingChanged, level, [level, show_standing, &m] {
        // Chips are shared by the games and are set every time, unlike the level and score. The
        // panel is the connection's context object, so the connection ends with it.
        level->coin_set(m.coin);
        show_standing();
        level->show();
    });
    // No game is open at the start; the level_panel_show hook turns this part on later.
    level->level_score_show(false);

    QPlay* q = &l->pnl_qplay;
    m.on_part("qplay", [q](const net::receive_Base& r) { q->receive_data(r); });
    m.on_part("fglist", [q](const net::receive_Base& r) { q->freegamelist(r); });
    // A lost request has to reach the waiting panel, since no "qplay" answer will come to move it
    // on.
    m.on_request_lost("qplay", [q](int, std::int64_t, std::int64_t) { q->req_lose(); });
    m.hooks.qplay_resume = [q] { q->call_in_sync(); };

    install_tables(*l, m);

    Pnl_Mother& mother = *m.pnl_mother_GO;
    mother.add_back_rule(Pnl_Mother::stake_help, [l] { return l->zarib_help.shown(); }, [l] { l->zarib_help.btn_ok_onclick(); });
    // Two rules share the quick_play place, one for the list of free games and one for the wait,
    // and each applies just while its own panel is shown.
    mother.add_back_rule(Pnl_Mother::quick_play, [l] { return l->free_games.shown(); }, [l] { l->free_games.btn_cancel_onclick(); });
    // While waiting for players the back key is Cancel; once cancelling it does nothing more.
    mother.add_back_rule(Pnl_Mother::quick_play, [q] { return q->shown(); }, [q] { q->btn_cancel_OnClick(); });
    return l;
}

// Gives the bar a made-up standing without a server. It does nothing unless the lobby's parent is
// a MainScene.
void Lobby::demo_standing() {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    mysocket& m = scene->core();
    // The adjoining literals form one comma-separated text with seven fields to a row: three
    // titles, then four numbers. The comma closing the first two literals separates rows and must
    // stay.
    m.hokm_zarib_set(QStringLiteral("Beginners,مبتدی,مبتدی,10,5,90,50,"
                                    "Silver,سیمین,نقره‌ای,20,10,450,250,"
                                    "Gold,زرین,طلایی,40,20,1800,1000"));
    m.hokm_level_int = 6;
    // Derived from the same number as hokm_level_int; change both together or the two will
    // disagree.
    m.hokm_level = mysocket::card_level(6);
    m.hokm_score = 3120;
    m.coin = 12500;
    // Setting the fields tells nobody. This signal makes the panel read the chips and show itself,
    // and the level and score too if Hokm is current.
    emit m.standingChanged();
}

}  // namespace kestrelo

namespace kestrelo {

// Shows the table list with sample rows, and the creation form over it when `form` is set. The
// standing is filled first so that the level panel has numbers to show.
void Lobby::demo_tables(bool form) {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    demo_standing();
    mysocket& m = scene->core();
    // Set directly instead of through gameIconTouch, so the games panel is hidden and the level
    // panel prepared by hand below.
    m.game_current = game_Current::hokm;
    if (m.pnl_games) m.pnl_games->hide();
    m.pnl_level_init();
    // The first row has no table_id and so stands for a notice. The others vary the join state
    // over 0, 1 and 2, and the last has a game under way.
    pnl_tables.demo(R"({"Items":[)"
                    R"({"title":"Friday night league","desc":"Tables of the week's league open at eight."},)"
                    R"({"table_id":"AAAAAAAAAAAAAAAAAAAAAAAA","sna":1,"dast_count":7,"isplaying":0,"title":"Open table","desc":"Everyone welcome","min_l":1,"join_s":0,"level":0,"r":1},)"
                    R"({"table_id":"BBBBBBBBBBBBBBBBBBBBBBBB","sna":0,"dast_count":3,"isplaying":0,"title":"Friends only","desc":"Ask to join","min_l":4,"join_s":1,"level":1,"r":0},)"
                    R"({"table_id":"CCCCCCCCCCCCCCCCCCCCCCCC","sna":1,"dast_count":5,"isplaying":0,"title":"Closed table","desc":"Full house tonight","min_l":2,"join_s":2,"level":2,"r":1},)"
                    R"({"table_id":"DDDDDDDDDDDDDDDDDDDDDDDD","sna":0,"dast_count":1,"isplaying":1,"title":"Quick one","desc":"A game is on","min_l":2,"join_s":0,"level":0,"r":1})"
                    R"(]})");
    // Uses the same call as the table_creation_open hook, so the demo form opens the way the real
    // one does.
    if (form) get_table.init(game_Current::hokm, true);
}

void Lobby::demo_quick_play() {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    demo_standing();
    // Enters Hokm the normal way before the quick play panel opens, so the level part is filled
    // from the demo standing.
    scene->core().gameIconTouch(game_Current::hokm);
    pnl_qplay.demo(3);
}

}  // namespace kestrelo

/*
 * Creates the lobby's QML views on live controllers and compares the texts a user would see with
 * the state those controllers hold. The fixture supplies a core, a scene and a QML engine, and
 * installs the lobby into that scene. A test first sets the language and starts the core, then
 * feeds the panels demo or hand-written data, and after that creates views and reads their texts.
 * Several checks change a controller once its view exists, so they cover the bindings as well as
 * the first load. QML warnings gathered on the way become failures at the end of each test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "core/core_fixture.h"
#include "core/pnl_games.h"
#include "lobby/lobby.h"
#include "tests/support/shown_texts.h"

using kestrelo::testing::shown_texts;
using kestrelo::testing::visible_items;

// Q_IMPORT_QML_PLUGIN registers a statically linked plugin; without these two the engine could not
// resolve the modules' types and the components would not become ready.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_LobbyPlugin)

using namespace kestrelo;

namespace {
// Lives for one test. The lobby is installed while the members are initialised, so a test body
// finds it in the scene before it calls init on the core.
struct ViewFixture : kestrelo::testing::CoreFixture {
    QQmlEngine engine;
    QList<QQmlError> warnings;
    Lobby* lobby = install_lobby(*scene);
    ViewFixture() {
        engine.setOutputWarningsToStandardError(false);
        // A broken binding is just a warning to the engine and the object is still created, so a
        // test has to collect these and report them itself.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& w) { warnings += w; });
    }
    // The controller is handed over as an initial property, so bindings that read it find it on
    // their first evaluation. The component may go at the end of the call; the object it made
    // lives on with the caller.
    std::unique_ptr<QObject> create(Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << p->name().toStdString() << ": " << c.errorString().toStdString();
        // The window's canvas size, so lists lay out their rows.
        std::unique_ptr<QObject> item(c.createWithInitialProperties(
            {{"controller", QVariant::fromValue<QObject*>(p)}, {"width", 720}, {"height", 1280}}));
        // The ASSERT macros need a function that returns void, so a failed load is recorded here
        // and the null pointer still goes back to the caller.
        EXPECT_NE(item, nullptr) << p->name().toStdString();
        return item;
    }
};

}  // namespace

TEST(LobbyViews, EveryViewLoadsBindsAndShowsItsControllersState) {
    ViewFixture f;
    mysocket& m = f.core();
    // The language goes first because panels take their texts when they are shown or filled:
    // Zarib_Help::show below builds its rows in the language of that moment.
    m.set_App_Language(App_Language::Farsi);
    m.init();
    f.lobby->demo_standing();
    m.btn_tables_back_on_click();
    Lobby& l = *f.lobby;
    l.zarib_help.show();
    l.pnl_qplay.call_in_sync();
    // The 250 in this list is the one looked for further down as -۲۵۰, with its sign and in
    // Persian digits.
    l.free_games.show_items(R"({"titles":["A","B","C"],"items":[7,10,5,90,50,5,20,10,450,250,3,40,20,1800,1000]})");

    std::map<QString, std::unique_ptr<QObject>> views;
    // The views stay in the map, declared after the fixture, so later steps read the same objects
    // again and they are destroyed before the engine and the controllers.
    for (Panel* p : std::initializer_list<Panel*>{&l.pnl_level, &l.zarib_help, &l.free_games, &l.pnl_qplay, m.pnl_games})
        views[p->name()] = f.create(p);

    // In the games list: chips and the menu button, no progress; quick play under the game.
    QStringList level = shown_texts(views["pnl_level"].get());
    EXPECT_TRUE(level.contains(QStringLiteral("۱۲۵۰۰"))) << level.join('|').toStdString();
    // The score must be absent while no game is chosen; the same string is expected once hokm has
    // been touched, so the pair of checks proves the switch.
    EXPECT_FALSE(level.contains(QStringLiteral("۳۱۲۰")));
    m.pnl_games->show();
    const QStringList games = shown_texts(views["pnl_games"].get());
    EXPECT_TRUE(games.contains(messages::quick_play[App_Language::Farsi])) << games.join('|').toStdString();
    EXPECT_TRUE(games.contains(messages::free_games[App_Language::Farsi]));

    // Hokm chosen: level, score and the bar's end.
    m.gameIconTouch(game_Current::hokm);
    // The view is read again, not created again: the new texts can come only through its bindings.
    level = shown_texts(views["pnl_level"].get());
    EXPECT_TRUE(level.contains(QStringLiteral("۶")));
    EXPECT_TRUE(level.contains(QStringLiteral("۳۱۲۰")));
    EXPECT_TRUE(level.contains(QStringLiteral("۳۷۹۹")));
    EXPECT_TRUE(level.contains(messages::score_[App_Language::Farsi]));

    const QStringList stakes = shown_texts(views["zarib_help"].get());
    EXPECT_TRUE(stakes.contains(QStringLiteral("طلایی"))) << stakes.join('|').toStdString();
    // Zarib_Item::init puts the sign in front before the digits are converted, so a winner's score
    // of 40 reads +۴۰.
    EXPECT_TRUE(stakes.contains(QStringLiteral("+۴۰")));
    EXPECT_TRUE(stakes.contains(messages::basheh[App_Language::Farsi]));

    const QStringList free = shown_texts(views["free_games"].get());
    EXPECT_TRUE(free.contains("C")) << free.join('|').toStdString();
    EXPECT_TRUE(free.contains(QStringLiteral("-۲۵۰")));

    const QStringList qplay = shown_texts(views["pnl_qplay"].get());
    EXPECT_TRUE(qplay.contains(messages::finding_players[App_Language::Farsi])) << qplay.join('|').toStdString();
    EXPECT_TRUE(qplay.contains(QStringLiteral("۱ بازیکن")));
    // A controller change reaches the view.
    l.pnl_qplay.receive_data(net::receive_Base{.data = R"({"res":6,"count":3})"});
    EXPECT_TRUE(shown_texts(views["pnl_qplay"].get()).contains(QStringLiteral("۳ بازیکن")));

    for (const auto& w : f.warnings) ADD_FAILURE() << w.toString().toStdString();
}

TEST(LobbyViews, TheTableListTheCreationFormAndTheTablePanelsShowTheirControllersState) {
    ViewFixture f;
    mysocket& m = f.core();
    m.set_App_Language(App_Language::English);
    m.init();
    Lobby& l = *f.lobby;
    l.demo_tables(true);
    // User text shows as it came: quotes, a backslash, no markup.
    l.pnl_tables.demo(R"({"Items":[{"title":"News","desc":"<b>not bold</b>"},)"
                      R"({"table_id":"AAAAAAAAAAAAAAAAAAAAAAAA","title":"a \"b\" \\ c","desc":"d","join_s":1,"min_l":3,"dast_count":5,"level":0,"r":1}]})");
    // Both panels are locals declared after the fixture, so they go before the engine does. The
    // title Ours is looked for in the info view and the 6 in the rules view.
    hokm_Rules_pnl rules;
    hokm_info_Pnl info;
    rules.init_main(&m);
    info.init_main(&m);
    hokm::hokm_Rules_Info r;
    r.title = "Ours";
    r.dast_count = 6;
    rules.set_rules(r, -1);
    info.set_info(r, false);
    rules.show(false, false);
    info.show(true);

    // The news entry has no table_id and still counts as a row, hence two. The test stops here on
    // another count, since the text checks below rely on both.
    ASSERT_EQ(l.pnl_tables.row_list().size(), 2u);
    const auto list = f.create(&l.pnl_tables);
    // The list makes its rows as it lays out.
    auto* view = list->findChild<QQuickItem*>("tables_list");
    ASSERT_NE(view, nullptr);
    // No window draws frames here, so the layout that creates the rows is asked for by hand.
    QMetaObject::invokeMethod(view, "forceLayout");
    const QStringList rows = shown_texts(list.get());
    EXPECT_TRUE(rows.contains(QStringLiteral("a \"b\" \\ c"))) << rows.join('|').toStdString();
    EXPECT_TRUE(rows.contains("<b>not bold</b>"));
    EXPECT_TRUE(rows.contains("Join status: Private"));
    EXPECT_TRUE(rows.contains("Hokm tables"));
    EXPECT_TRUE(rows.contains("Create table"));
    EXPECT_TRUE(rows.contains("Free games"));

    const auto form = f.create(&l.hokm_get_table);
    const QStringList fields = shown_texts(form.get());
    EXPECT_TRUE(fields.contains("Table name")) << fields.join('|').toStdString();
    EXPECT_TRUE(fields.contains("Minimum Level to join"));
    EXPECT_TRUE(fields.contains("Choosing partner"));
    EXPECT_TRUE(fields.contains("Bam"));
    l.hokm_get_table.inp_title()->edit("Typed");
    // An edit on the controller's input must reach the form that already exists; the texts are
    // read afresh because the earlier list is a snapshot.
    EXPECT_TRUE(shown_texts(form.get()).contains("Typed"));

    // The view is a temporary that lasts until the end of this statement, long enough for its
    // texts to be copied out.
    const QStringList read_only = shown_texts(f.create(&rules).get());
    EXPECT_TRUE(read_only.contains("Table rules")) << read_only.join('|').toStdString();
    EXPECT_TRUE(read_only.contains("6"));
    EXPECT_FALSE(read_only.contains(messages::bikhial[App_Language::English])) << "one OK for a member";
    const QStringList info_texts = shown_texts(f.create(&info).get());
    EXPECT_TRUE(info_texts.contains("Table specification")) << info_texts.join('|').toStdString();
    EXPECT_TRUE(info_texts.contains("Ours"));
    EXPECT_TRUE(info_texts.contains(messages::bikhial[App_Language::English]));

    for (const auto& w : f.warnings) ADD_FAILURE() << w.toString().toStdString();
}

int main(int argc, char** argv) {
    // Qt Quick items need a running QGuiApplication, so the tests have their own main, and one
    // application object outlives them all.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Loads the ranking and prize-table QML views and compares the texts they show with the state of
 * their panels. A local helper builds each view from its panel, handing the panel over as
 * `controller`, and shown_texts is read again after each change. QML warnings are gathered along
 * the way and turned into failures at the end.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "core/core_fixture.h"
#include "ranking/ranking_panels.h"
#include "tests/support/shown_texts.h"

using kestrelo::testing::shown_texts;
using kestrelo::testing::visible_items;

// Statically linked QML plugins must be imported by name; without these lines the engine would not
// find the modules.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_RankingPlugin)

using namespace kestrelo;

namespace {

}  // namespace

TEST(RankingViews, TheRankingAndThePrizeTableLoadAndShowTheirState) {
    kestrelo::testing::CoreFixture f;
    QQmlEngine engine;
    QList<QQmlError> warnings;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& w) { warnings += w; });
    RankingPanels& r = *install_ranking(*f.scene);
    mysocket& m = f.core();
    m.set_App_Language(App_Language::English);
    m.init();
    r.demo();
    auto create = [&](Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << c.errorString().toStdString();
        // The panel goes in with the initial properties, so the view's bindings have a controller
        // from their first evaluation.
        return std::unique_ptr<QObject>(c.createWithInitialProperties(
            {{"controller", QVariant::fromValue<QObject*>(p)}, {"width", 720}, {"height", 1280}}));
    };
    auto ranking = create(&r.ranking);
    ASSERT_NE(ranking, nullptr);
    QStringList shown = shown_texts(ranking.get());
    for (const char* t : {"Ranking", "Current League", "Daily", "Shirin", "4", "05:23:41"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t << " in " << shown.join('|').toStdString();
    EXPECT_FALSE(shown.contains("Daily League")) << "the long period names are Glories' own";

    // Four prizes, one prize and none: the fourth daily place has to show its number, and
    // period(1) below must replace 300 with 900.
    r.ranking_help.show({300, 200, 100, 50}, {900}, {});
    auto help = create(&r.ranking_help);
    ASSERT_NE(help, nullptr);
    shown = shown_texts(help.get());
    EXPECT_TRUE(shown.contains("Daily League")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("300"));
    EXPECT_TRUE(shown.contains("4")) << "places after the third show their number";
    r.ranking_help.period(1);
    shown = shown_texts(help.get());
    EXPECT_TRUE(shown.contains("900"));
    EXPECT_FALSE(shown.contains("300"));
    for (const auto& w : warnings) ADD_FAILURE() << w.toString().toStdString();
}

// Qt Quick needs a QGuiApplication before any item is made, so the test brings its own main.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

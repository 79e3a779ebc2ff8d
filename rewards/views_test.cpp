/*
 * Loads the QML view of the four reward panels against real controllers and checks the texts on
 * screen. The controllers are filled first, by a demonstration countdown and a hand-made "448"
 * answer; then each view is created and its visible texts are gathered under the panel's name. A
 * QML warning along the way fails the test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "core/core_fixture.h"
#include "rewards/rewards.h"

Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_RewardsPlugin)

using namespace kestrelo;

namespace {
// Walks the visual tree depth first. An invisible item ends its branch, so texts below it are not
// reported.
QStringList shown_texts(QQuickItem* item) {
    QStringList out;
    if (!item->isVisible()) return out;
    if (item->metaObject()->indexOfProperty("text") >= 0) out << item->property("text").toString();
    for (QQuickItem* c : item->childItems()) out += shown_texts(c);
    return out;
}
}  // namespace

TEST(RewardsViews, EveryViewLoadsAndShowsItsControllersTextsAsPlainText) {
    kestrelo::testing::CoreFixture f;
    Rewards* r = install_rewards(*f.scene);
    mysocket& m = f.core();
    m.set_App_Language(App_Language::English);
    m.init();
    m.admin = 1;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, hence the "01:02:05" expected below.
    r->demo_countdown(3725);
    r->admin.open();
    net::receive_Base names;
    names.data = R"({"t_name":["7","<b>Friday</b>","Everyone & all"],"res":1})";
    r->table_names.receive_data("448", names);

    QQmlEngine engine;
    QList<QQmlError> warnings;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& w) { warnings += w; });
    std::map<std::string, QStringList> texts;
    for (Panel* p : std::initializer_list<Panel*>{&r->pnl_coin, &r->video, &r->admin, &r->table_names}) {
        QQmlComponent c(&engine, p->view());
        ASSERT_TRUE(c.isReady()) << c.errorString().toStdString();
        // The controller is passed as an initial property so that bindings find it on their first
        // evaluation; set after creation, it would be null at first and could raise warnings.
        std::unique_ptr<QObject> item(c.createWithInitialProperties(
            {{"controller", QVariant::fromValue<QObject*>(p)}, {"width", 720}, {"height", 1280}}));
        ASSERT_NE(item, nullptr);
        texts[p->name().toStdString()] = shown_texts(qobject_cast<QQuickItem*>(item.get()));
    }
    for (const auto& w : warnings) ADD_FAILURE() << w.toString().toStdString();
    EXPECT_TRUE(texts["pnl_coin"].contains("01:02:05"));
    EXPECT_TRUE(texts["pnl_coin"].contains("Watch video to the end and get 50 chips."));
    EXPECT_TRUE(texts["pnl_coin"].contains("Video"));
    EXPECT_TRUE(texts["table_names"].contains("<b>Friday</b>"));
}

int main(int argc, char** argv) {
    // Must exist before the tests create Qt Quick items.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

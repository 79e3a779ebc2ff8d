/*
 * Loads the appearance panels' QML views on live controllers and checks that the texts on screen
 * match controller state. The fixture builds a view from the address its panel gives and gathers
 * the engine's warnings, which the test turns into failures at its end. The main function creates
 * the application object first, since Qt Quick items need one.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "appearance_fixture.h"
#include "tests/support/shown_texts.h"

// Statically linked QML plugins have to be imported by name, or the engine cannot find their
// types.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_TablePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AppearancePlugin)

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

struct ViewFixture : AppearanceFixture {
    QQmlEngine engine;
    QList<QQmlError> warnings;
    ViewFixture() {
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& w) { warnings += w; });
    }
    // The caller owns the item and must destroy it before the fixture's engine; locals declared
    // after the fixture do so.
    std::unique_ptr<QObject> create(Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << p->name().toStdString() << ": " << c.errorString().toStdString();
        // Initial properties are set before the bindings first run, so no binding sees a null
        // controller.
        std::unique_ptr<QObject> item(c.createWithInitialProperties(
            {{"controller", QVariant::fromValue<QObject*>(p)}, {"width", 720}, {"height", 1280}}));
        EXPECT_NE(item, nullptr) << p->name().toStdString();
        return item;
    }
};

}  // namespace

TEST(AppearanceViews, EveryViewLoadsAndShowsItsControllersState) {
    ViewFixture f;
    f.core().set_App_Language(App_Language::English);
    f.core().i_am_guest = 0;

    f.theme().show();
    f.theme().btn_back_card_OnClick();
    auto theme = f.create(&f.theme());
    EXPECT_TRUE(shown_texts(theme.get()).contains("Back card"));
    EXPECT_TRUE(shown_texts(theme.get()).contains(f.theme().theme_back_card()->txt_number()->text()));
    // The view from above is kept, so this checks that it follows its controller after creation.
    f.theme().btn_table_OnClick();
    EXPECT_TRUE(shown_texts(theme.get()).contains("Table runner"));

    auto button = f.create(&f.button());
    EXPECT_NE(button->findChild<QQuickItem*>("theme_button"), nullptr);

    f.appearance->audio.show();
    auto audio = f.create(&f.appearance->audio);
    EXPECT_TRUE(shown_texts(audio.get()).contains("Background music"));
    EXPECT_TRUE(shown_texts(audio.get()).contains("Lounge"));

    f.appearance->pnl_settings.show();
    auto settings = f.create(&f.appearance->pnl_settings);
    EXPECT_TRUE(shown_texts(settings.get()).contains("English"));
    EXPECT_TRUE(shown_texts(settings.get()).contains("Language"));
    for (const QQmlError& w : f.warnings) ADD_FAILURE() << w.toString().toStdString();
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

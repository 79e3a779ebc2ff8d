/*
 * Builds the QML view of each registered panel against an initialised core, turns every collected
 * QML warning into a test failure, and compares the texts in the message box view with what the
 * core put there. Warnings pile up in the fixture while the views are created and are checked once
 * all of them exist. Qt Quick needs a QGuiApplication, hence the separate main.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>

#include "core_fixture.h"
#include "message_box.h"
#include "pnl_games.h"

// Pulls the statically linked QML module into this binary; without a reference the linker could
// leave its registration out.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)

using namespace kestrelo;

namespace {
// Every panel's view, created offscreen with its controller: no QML warning, and the texts the
// controller holds are the texts the view shows.
struct ViewFixture : kestrelo::testing::CoreFixture {
    QQmlEngine engine;
    QList<QQmlError> warnings;
    ViewFixture() {
        engine.setOutputWarningsToStandardError(false);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& w) { warnings += w; });
    }
    std::unique_ptr<QObject> create(Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << p->name().toStdString() << ": " << c.errorString().toStdString();
        // The controller is handed over as an initial property so that it is set before the
        // bindings first run; set afterwards, they would read a null controller and raise
        // warnings.
        std::unique_ptr<QObject> item(c.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(p)}}));
        EXPECT_NE(item, nullptr) << p->name().toStdString();
        return item;
    }
};

// Works through the meta-object, so it finds whatever type has a text property, but root itself is
// not looked at.
QStringList texts_in(QObject* root) {
    QStringList out;
    for (QObject* o : root->findChildren<QObject*>())
        if (o->metaObject()->indexOfProperty("text") >= 0 && o->property("visible").toBool())
            out << o->property("text").toString();
    return out;
}
}  // namespace

TEST(Views, EveryPanelViewLoadsAndBindsToItsController) {
    ViewFixture f;
    f.core().set_App_Language(App_Language::Farsi);
    f.core().init();
    f.core().btn_tables_back_on_click();
    // The quit question is put up before the views exist, so the checks below cover state that was
    // set earlier than the view.
    f.core().btn_quit_onclick();
    // Declared after the fixture, so the views are destroyed before the engine and the controllers
    // they use.
    std::vector<std::unique_ptr<QObject>> items;
    for (Panel* p : f.core().panels().panels()) items.push_back(f.create(p));
    for (const auto& w : f.warnings) ADD_FAILURE() << w.toString().toStdString();

    // The views were added in panel order, so the message panel's index is also the index of its
    // view.
    auto* box_view = items[std::find(f.core().panels().panels().begin(), f.core().panels().panels().end(),
                                     f.core().message) - f.core().panels().panels().begin()].get();
    const QStringList shown = texts_in(box_view);
    EXPECT_TRUE(shown.contains(messages::quit_soali[App_Language::Farsi])) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(messages::yes[App_Language::Farsi]));

    // A new message replaces what the view shows.
    f.core().message->show("second", message_box_buttons::ok, false, false, 0, message_Box::Callback{});
    EXPECT_TRUE(texts_in(box_view).contains("second"));
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Loads the QML view of each account panel without a window and checks it against its controller.
 * The fixture builds a main scene over a temporary folder and an in-memory socket, and create()
 * turns a panel into a QML item bound to it. The test shows the panels first, then reads texts and
 * input fields from the items, and finally fails on each QML warning gathered on the way.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>

#include "accounts/accounts.h"
#include "core/main_scene.h"
#include "engine/http_client.h"
#include "engine/loop.h"
#include "engine/preferences.h"
#include "engine/scenes.h"
#include "engine/secret_store.h"
#include "net/memory_socket.h"
#include "tests/support/shown_texts.h"

using kestrelo::testing::shown_texts;
using kestrelo::testing::visible_items;

// Plugins linked in statically must be imported by name, or the QML engine cannot find their
// modules.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AccountsPlugin)

using namespace kestrelo;

namespace {

// The scene with the account panels, no window, no service.
struct ViewFixture {
    // Declared first and so destroyed last, after the preferences and secrets that use the folder.
    QTemporaryDir dir;
    engine::Loop loop;
    engine::Preferences prefs{dir.filePath("preferences.json")};
    std::unique_ptr<engine::SecretStore> secrets = engine::open_secret_store(dir.path(), "file");
    engine::HttpClient http{{}};
    engine::SceneManager scenes;
    std::unique_ptr<MainScene> scene;
    Accounts* a = nullptr;
    // Declared after the scene, so the engine is destroyed before the scene is.
    QQmlEngine engine;
    QList<QQmlError> warnings;

    ViewFixture() {
        Settings s;
        s.data_dir = dir.path();
        s.service_url = "https://127.0.0.1:1/";
        // The factory keeps only the first end of the socket pair; the other is dropped, so no
        // peer sits behind it.
        scene = std::make_unique<MainScene>(loop, prefs, *secrets, http, scenes, s, [] {
            return std::unique_ptr<net::DatagramSocket>(net::memory_socket_pair().first.release());
        });
        a = install_accounts(*scene);
        engine.setOutputWarningsToStandardError(false);
        // Collects warnings instead of printing them, so that a broken binding can fail the test.
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& w) { warnings += w; });
    }
    std::unique_ptr<QObject> create(Panel* p) {
        QQmlComponent c(&engine, p->view());
        EXPECT_TRUE(c.isReady()) << p->name().toStdString() << ": " << c.errorString().toStdString();
        // The controller is passed as an initial property so that bindings already see it when
        // they are first evaluated; setting it afterwards would let them run once against nothing.
        std::unique_ptr<QObject> item(c.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(p)}}));
        EXPECT_NE(item, nullptr) << p->name().toStdString();
        return item;
    }
};

// Every visible item under `root` (the view's own items and those its repeaters made).
QObject* input_of(QObject* root, const QString& text) {
    // Matches the start of the class name because types defined in QML get a suffix after the C++
    // name. Returns the first field with exactly this text, or null.
    for (QObject* o : root->findChildren<QObject*>())
        if (QString(o->metaObject()->className()).startsWith("QQuickTextInput") && o->property("text").toString() == text)
            return o;
    return nullptr;
}

}  // namespace

TEST(AccountViews, EveryViewLoadsBindsAndShowsItsControllersState) {
    ViewFixture f;
    f.scene->core().set_App_Language(App_Language::Farsi);
    f.scene->core().init();
    auto& a = *f.a;
    a.pnl_new_user.show();
    a.pnl_i_am_a_new_user.show();
    a.pnl_signin.show("Known@Example.com");
    a.pnl_forgot_pass.show();
    a.pnl_signup.show();
    a.pnl_signup_alarm.show();
    // Declared after the fixture, so the items are destroyed before the engine and the panels they
    // are bound to.
    std::map<QString, std::unique_ptr<QObject>> views;
    for (Panel* p : std::initializer_list<Panel*>{&a.pnl_new_user, &a.pnl_i_am_a_new_user, &a.pnl_signin,
                                                  &a.pnl_forgot_pass, &a.pnl_signup, &a.pnl_signup_alarm})
        views[p->name()] = f.create(p);

    const QStringList welcome = shown_texts(views["pnl_new_user"].get());
    for (const Text* t : {&messages::i_am_new_user, &messages::signin, &messages::sign_in_desc, &messages::welcom_2_kest})
        EXPECT_TRUE(welcome.contains((*t)[App_Language::Farsi])) << t->key;
    EXPECT_TRUE(welcome.contains("English"));

    // Inputs follow their controller, and typing reaches it; a password is masked.
    QObject* signin = views["pnl_signin"].get();
    QObject* email = input_of(signin, "Known@Example.com");
    ASSERT_NE(email, nullptr);
    EXPECT_TRUE(email->property("readOnly").toBool());
    // Set after the view was created, so finding the text in a field proves that the binding
    // follows later changes.
    a.pnl_signin.password()->set_text("hunter22");
    QObject* pass = input_of(signin, "hunter22");
    ASSERT_NE(pass, nullptr);
    // Echo mode 0 is TextInput.Normal, which would show the password as typed.
    EXPECT_NE(pass->property("echoMode").toInt(), 0);
    EXPECT_NE(pass->property("displayText").toString(), "hunter22");
    pass->setProperty("text", "typed-in-view");
    // Setting the property from code does not emit textEdited, which stands for typing by the
    // user, so the signal is raised by hand.
    QMetaObject::invokeMethod(pass, "textEdited");
    EXPECT_EQ(a.pnl_signin.password()->text(), "typed-in-view");

    // Texts are shown as plain text, never as markup.
    a.pnl_signin.error()->set_text("<b>x</b>");
    bool found = false;
    for (QObject* o : signin->findChildren<QObject*>())
        if (o->inherits("QQuickText") && o->property("text").toString() == "<b>x</b>") {
            found = o->property("visible").toBool();
            // Text format 0 is plain text, which keeps the tags as visible characters.
            EXPECT_EQ(o->property("textFormat").toInt(), 0);
        }
    EXPECT_TRUE(found);

    for (const auto& w : f.warnings) ADD_FAILURE() << w.toString().toStdString();
}

int main(int argc, char** argv) {
    // Must exist before any Qt Quick item is created.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

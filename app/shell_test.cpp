/*
 * Loads the program's real QML window over a main scene and drives it as a user would, to check
 * where its controls lie and what the back key does. Each case builds a fresh Shell, whose
 * constructor does the loading and leaves `window` null on failure, so a test asserts on it before
 * anything else. The tests then open and close panels through the lobby and the accounts and call
 * settle() to let the loop and Qt's events catch up. What they judge is the visible item tree, the
 * message panel and the requests recorded by the transport.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "accounts/accounts.h"
#include "core/core_fixture.h"
#include "core/messages.h"
#include "core/pnl_games.h"
#include "core/sprites.h"
#include "lobby/lobby.h"

// Static QML plugins have to be referenced from the program: without these lines the linker may
// drop them and the imports of Main.qml would not resolve.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AccountsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_LobbyPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AppPlugin)

namespace kestrelo {
namespace {

// The program's window (its Main.qml) over a whole main scene with the lobby and the account forms,
// no service, on virtual time.
struct Shell : testing::CoreFixture {
    // Members are initialised in this order, after the base that provides `scene`. The engine
    // comes later, so it is destroyed before the scene its QML is bound to.
    Lobby* lobby = install_lobby(*scene);
    Accounts* accounts = install_accounts(*scene);
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    explicit Shell(QSize size = {405, 720}) {
        core().set_App_Language(App_Language::English);
        core().init();
        // The engine takes ownership of the provider. Provider and initial properties are both
        // given before load(), because the root object is created there and reads them while it is
        // being built.
        engine.addImageProvider("sprites", new sprites::Provider);
        engine.setInitialProperties({{"scene", QVariant::fromValue(static_cast<QObject*>(scene.get()))}});
        engine.load(QUrl("qrc:/Kestrelo/App/Main.qml"));
        // A QML error leaves no root object, and a root that is not a window makes the cast null;
        // both end as a null `window`.
        window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!window) return;
        window->resize(size);
        settle();
    }
    // Moves virtual time on by 3 × 1/30 = 0.1 s. Each round ticks the loop before Qt's events, so
    // what a tick changes is delivered at once, and what an event handler changes is picked up by
    // the next tick.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            loop.tick(1.0 / 30);
            QCoreApplication::processEvents();
        }
    }
    // The games list of a signed-in user, as after start-up.
    void games_list() {
        lobby->demo_standing();
        core().btn_tables_back_on_click();
        settle();
    }
    // Settles after the key, so a caller can check the result straight away.
    void key(Qt::Key k) {
        QTest::keyClick(window, k);
        settle();
    }
    // Collects parents before their children. isVisible() already includes the ancestors' state,
    // so a hidden item ends the walk for its whole subtree.
    static void visible_items(QQuickItem* item, std::vector<QQuickItem*>& out) {
        if (!item->isVisible()) return;
        out.push_back(item);
        for (QQuickItem* c : item->childItems()) visible_items(c, out);
    }
    std::vector<QQuickItem*> shown() const {
        std::vector<QQuickItem*> out;
        visible_items(window->contentItem(), out);
        return out;
    }
    // The window's text field shown for a form's input.
    QQuickItem* text_field() const {
        // The item's class is private to Qt Quick, hence the test by class name. The first enabled
        // match in parent-first order wins; null means no field is on the screen.
        for (QQuickItem* i : shown())
            if (i->inherits("QQuickTextInput") && i->isEnabled()) return i;
        return nullptr;
    }
    std::vector<std::string> sent_parts() {
        std::vector<std::string> out;
        for (const auto& r : core().transport->requestList) {
            // The marker is 8 characters long, so the value starts at `at + 8`. In
            // {"part":"qplay_cancel"} the marker is at 1, the value runs from 9 up to the quote at
            // 21, and the result is qplay_cancel. Requests without the marker are left out.
            const auto at = r.message_json.find("\"part\":\"");
            if (at == std::string::npos) continue;
            const auto from = at + 8;
            out.push_back(r.message_json.substr(from, r.message_json.find('"', from) - from));
        }
        return out;
    }
};

// What takes a touch or the keyboard on the screen (buttons, cards of a list, text fields), wholly
// inside the window: a rectangle of the window's pixels.
std::vector<std::string> controls_outside(const Shell& s) {
    std::vector<std::string> out;
    const QRectF win(QPointF(0, 0), s.window->size());
    for (QQuickItem* i : s.shown()) {
        if (!(i->inherits("QQuickMouseArea") || i->inherits("QQuickTextInput")) || !i->isEnabled()) continue;
        // Maps through every scale and offset of the ancestors, so the rectangle is in the same
        // coordinates as `win`.
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        if (r.isEmpty()) continue;
        // Half a pixel is allowed for rounding on each side: in a window 405 wide, a right edge at
        // 405.4 passes and one at 405.6 is reported.
        if (!win.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r)) {
            const QQuickItem* named = i;
            // Climbs from a plain Qt Quick item without a name to the nearest ancestor that has an
            // object name or a class of its own, so the failure says which control it was. Running
            // out of parents gives "?".
            while (named && named->objectName().isEmpty() && QString(named->metaObject()->className()).startsWith("QQuick"))
                named = named->parentItem();
            out.push_back(std::string(named ? named->metaObject()->className() : "?") + " at " +
                          std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                          std::to_string(r.height()));
        }
    }
    return out;
}

// Every control of the lobby's screens lies inside the window, in portrait and wide windows: the
// welcome panel, the guest form, the games list with quick play and the level bar, the quit
// question, quick play looking for players, the free games and the stake help.
TEST(ShellLayout, EveryControlOfTheLobbyLiesInsideTheWindow) {
    for (const QSize size : {QSize(405, 720), QSize(720, 1280), QSize(1280, 720), QSize(1920, 1080)}) {
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        Shell s(size);
        ASSERT_NE(s.window, nullptr);
        // Uses ADD_FAILURE rather than an assertion, so one run lists the misplaced controls of
        // all screens and sizes.
        const auto check = [&](const char* screen) {
            s.settle();
            (void)s.window->grabWindow();  // a frame drawn: every layout done
            for (const std::string& c : controls_outside(s)) ADD_FAILURE() << at << ", " << screen << ": " << c;
        };
        // One Shell passes through all the screens of a size. A form or panel is hidden once it
        // has been measured, otherwise its controls would still be in the tree and be reported
        // under the next screen's name.
        s.accounts->demo_guest();
        check("guest form");
        s.accounts->pnl_i_am_a_new_user.hide();
        check("welcome");
        s.accounts->pnl_new_user.hide();
        s.accounts->pnl_signin.show(QString());
        check("sign-in form");
        s.accounts->pnl_signin.hide();
        s.games_list();
        check("games list");
        s.core().btn_quit_onclick();
        check("quit question");
        s.core().message->hide();
        s.core().gameIconTouch(game_Current::hokm);
        s.lobby->pnl_qplay.call_in_sync();
        check("quick play");
        s.lobby->pnl_qplay.hide();
        // Each title goes with five numbers: three titles, fifteen items.
        s.lobby->free_games.show_items(
            R"({"titles":["A","B","C"],"items":[7,10,5,90,50,5,20,10,450,250,3,40,20,1800,1000]})");
        check("free games");
        s.lobby->free_games.hide();
        s.lobby->zarib_help.show();
        check("stake help");
    }
}

// Escape after a form: whatever form took the keyboard last, the back key acts on the screen shown
// next as the back-key rules say.
TEST(ShellKeys, EscapeActsOnEveryScreenAfterEveryForm) {
    enum class Form { none, guest, sign_in };
    enum class Screen { games_list, free_games, quick_play };
    const auto form_name = [](Form f) { return f == Form::none ? "no form" : f == Form::guest ? "guest start" : "sign-in"; };
    const auto screen_name = [](Screen s) {
        return s == Screen::games_list ? "games list" : s == Screen::free_games ? "free games" : "quick play";
    };
    // Nine combinations, each with its own Shell, so that no focus is carried over from the
    // combination before.
    for (const Form form : {Form::none, Form::guest, Form::sign_in})
        for (const Screen screen : {Screen::games_list, Screen::free_games, Screen::quick_play}) {
            SCOPED_TRACE(std::string(form_name(form)) + " then " + screen_name(screen));
            Shell s;
            ASSERT_NE(s.window, nullptr);
            // An item gets active focus only in an active window, so the window is shown, exposed
            // and activated before any clicking.
            s.window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window));
            s.window->requestActivate();
            if (form != Form::none) {
                if (form == Form::guest) {
                    s.accounts->demo_guest();
                } else {
                    s.accounts->pnl_new_user.show();
                    s.accounts->pnl_signin.show(QString());
                }
                s.settle();
                QQuickItem* field = s.text_field();
                ASSERT_NE(field, nullptr);
                // A real click in the middle of the field moves the focus the way a user's touch
                // does, including whatever the QML does on the way.
                QTest::mouseClick(s.window, Qt::LeftButton, Qt::NoModifier,
                                  field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
                for (const char ch : std::string("user@example.com")) QTest::keyClick(s.window, ch);
                s.settle();
                // Proves the precondition: if the field had not held the keyboard, the Escape
                // check below would say nothing about forms.
                ASSERT_TRUE(field->hasActiveFocus());
                // As after a successful start: the account panels go for the rest of the run.
                s.accounts->pnl_new_user.destroy_4_pnl();
            }
            s.games_list();
            if (screen == Screen::free_games)
                s.lobby->free_games.show_items(R"({"titles":["A"],"items":[7,10,5,90,50]})");
            if (screen == Screen::quick_play) {
                s.core().gameIconTouch(game_Current::hokm);
                s.lobby->pnl_qplay.call_in_sync();
            }
            s.settle();
            // Opening the screen may have sent requests; from here on the list holds only what
            // follows the key.
            s.core().transport->requestList.clear();
            s.key(Qt::Key_Escape);
            switch (screen) {
                case Screen::games_list:
                    EXPECT_TRUE(s.core().message->shown());
                    EXPECT_EQ(s.core().message->text()->text(), messages::quit_soali[App_Language::English]);
                    break;
                case Screen::free_games:
                    // Escape must close the list and stop there; a quit question as well would
                    // mean that the key acted twice.
                    EXPECT_FALSE(s.lobby->free_games.shown());
                    EXPECT_FALSE(s.core().message->shown());
                    break;
                case Screen::quick_play: {
                    const auto parts = s.sent_parts();
                    // Here the effect is looked for in the request sent, wherever it stands among
                    // the others.
                    EXPECT_NE(std::find(parts.begin(), parts.end(), "qplay_cancel"), parts.end());
                    break;
                }
            }
        }
}

}  // namespace
}  // namespace kestrelo

int main(int argc, char** argv) {
    // Falls back to drawing without a display only if no platform was chosen and no display is
    // announced. It has to come before QGuiApplication, which picks its platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

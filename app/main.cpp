/*
 * Turns the command line into one run of the client: a text answer that exits at once, a run
 * without a window, or a window. For a window, the first matching demo branch initialises the core
 * and sets up its view, while the default branch starts the core for real. Language and panel
 * options are then applied on top, the QML is loaded against the finished scene, and the frames
 * start after that. The exit code is 2 for bad options and 1 when the QML does not load or a
 * screenshot cannot be saved.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "app_options.h"
#include "client_app.h"
#include "autoplay_run.h"
#include "headless.h"
#include "time_marks.h"
#include "accounts/accounts.h"
#include "appearance/appearance.h"
#include "lobby/lobby.h"
#include "ranking/ranking_panels.h"
#include "core/main_scene.h"
#include "core/messages.h"
#include "core/sprites.h"
#include "engine/log.h"
#include "room/demo_room.h"
#include "rewards/rewards.h"
#include "help/help_install.h"
#include "table/demo_hud.h"
#include "table/demo_table.h"
#include "version.h"

// Statically linked QML plugins have to be imported by name: the linker may drop one that nothing
// refers to, and its types would then be missing when Main.qml loads.
Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_TablePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_RoomPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AccountsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_LobbyPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_RankingPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_RewardsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_HelpPlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AppearancePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_AppPlugin)

using namespace kestrelo;

namespace {

// Key -> [English, Persian, Farsi], keys in declaration order.
QByteArray texts_json() {
    // The object is put together by hand because QJsonObject sorts its keys, which would lose the
    // declaration order.
    QByteArray out = "{\n";
    const auto& all = messages::entries_in_order();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Text* t = all[i];
        QJsonArray entries{QString::fromUtf8(t->entries[1]), QString::fromUtf8(t->entries[2]),
                           QString::fromUtf8(t->entries[3])};
        // Qt escapes the key as the only element of an array, and the brackets are then cut off:
        // ["ok"] loses its first character, then its last, and leaves "ok" with its quotes.
        out += "  " + QJsonDocument(QJsonArray{QString::fromLatin1(t->key)}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        out += ": " + QJsonDocument(entries).toJson(QJsonDocument::Compact);
        // JSON allows no trailing comma: of three entries, those at 0 and 1 get one and that at 2
        // does not.
        out += i + 1 < all.size() ? ",\n" : "\n";
    }
    return out + "}\n";
}

// Needs the QGuiApplication to exist, and runs before the QML is loaded so that its text finds
// these faces.
void load_fonts() {
    for (const char* f : {":/fonts/NotoSans-Regular.ttf", ":/fonts/NotoSans-Bold.ttf", ":/fonts/NotoSansArabic-Regular.ttf",
                          ":/fonts/NotoSansArabic-Bold.ttf", ":/fonts/NotoSansSymbols2-Regular.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(f));
}

App_Language language_option(const QString& name) {
    if (name == "en") return App_Language::English;
    if (name == "persian") return App_Language::Persian;
    // Whatever is not "en" or "persian" ends here, the empty name included, so callers with
    // another default test for empty first.
    return App_Language::Farsi;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    // Parsed before the QGuiApplication is made, so usage, version and text output need no
    // display.
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const AppOptions opt = AppOptions::parse(args);
    if (!opt.error.isEmpty()) {
        std::fprintf(stderr, "kestrelo: %s\n%s", qPrintable(opt.error), qPrintable(AppOptions::usage()));
        return 2;
    }
    if (opt.help) {
        std::fputs(qPrintable(AppOptions::usage()), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("kestrelo %s (client version %d)\n", KESTRELO_VERSION_STRING, KESTRELO_APP_VERSION);
        return 0;
    }
    if (opt.dump_texts) {
        const QByteArray json = texts_json();
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
        return 0;
    }

    // Qt picks its platform plugin in the QGuiApplication constructor, so this has to come first.
    // A platform already set in the environment is kept.
    if (opt.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("kestrelo");
    QGuiApplication::setOrganizationName("kestrelo");
    QGuiApplication::setApplicationVersion(KESTRELO_VERSION_STRING);

    Settings settings = Settings::load();
    // The demonstration table needs no service: give the core an address it never calls.
    if ((opt.demo_table || opt.demo_quick_play || opt.demo_tables || opt.demo_coin || opt.demo_help > 0 ||
         opt.demo_ranking || opt.demo_account ||
         !opt.demo_hud.isEmpty() || !opt.demo_room.isEmpty()) &&
        settings.service_url.isEmpty())
        settings.service_url = "https://127.0.0.1:1/";
    // Opened before the client is built, so that lines logged during its construction, and by the
    // built-in service's thread, reach the file.
    engine::log_to_file((settings.data_dir + "/kestrelo.log").toStdString());
    // The service address must be settled by now: the constructor starts the built-in service when
    // it is empty.
    ClientApp client(settings);
    mysocket& core = client.core();
    // Queued, so that a quit asked for before exec() is handled once the loop runs; a direct
    // quit() at that point would have no effect.
    QObject::connect(&core, &mysocket::quitRequested, &app, &QGuiApplication::quit, Qt::QueuedConnection);
    // Returns before fonts, sound and QML are touched. Zero games means that no AutoplayRun is
    // made.
    if (opt.headless) return run_headless(client, opt.sign_in, opt.autoplay ? opt.games : 0, opt.visit_leagues);

    load_fonts();
    // A window's run is heard; without one it stays silent.
    if (qEnvironmentVariable("KESTRELO_AUDIO") != "off") Appearance::of(client.scene())->use_qt_audio();
    QObject::connect(&core, &mysocket::openUrlRequested, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &core, [&core](Qt::ApplicationState s) {
        // Only a real background counts as a pause; losing focus on a desktop does not.
        if (s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden) core.on_pause(true);
        if (s == Qt::ApplicationActive) core.on_pause(false);
    });

    // Declared outside the branches so that it lives until main returns, and after client so that
    // it is destroyed before the loop its hooks belong to.
    std::unique_ptr<AutoplayRun> autoplay;
    if (opt.demo_lobby) {
        core.set_App_Language(static_cast<App_Language>(client.prefs().get_int("language", 3)));
        core.init();
        Lobby::of(client.scene())->demo_standing();
        core.btn_tables_back_on_click();
        // When a panel is named, the quit button is not pressed here, and the block after the
        // chain shows that panel instead.
        if (opt.demo_panel.isEmpty()) core.btn_quit_onclick();
    } else if (opt.demo_help > 0) {
        // Emptiness is tested here because language_option() would turn an empty name into Farsi,
        // while this view defaults to English.
        core.set_App_Language(opt.language.isEmpty() ? App_Language::English : language_option(opt.language));
        core.init();
        Lobby::of(client.scene())->demo_standing();
        core.btn_tables_back_on_click();
        HelpPanels::of(client.scene())->help.demo(opt.demo_help);
    } else if (opt.demo_coin) {
        core.set_App_Language(opt.language.isEmpty() ? App_Language::English : language_option(opt.language));
        core.init();
        Lobby::of(client.scene())->demo_standing();
        core.btn_tables_back_on_click();
        // 3 hours, 25 minutes and 41 seconds, passed as 12341 seconds.
        Rewards::of(client.scene())->demo_countdown(3 * 3600 + 25 * 60 + 41);
    } else if (opt.demo_quick_play) {
        core.set_App_Language(opt.language.isEmpty() ? App_Language::Farsi : language_option(opt.language));
        core.init();
        Lobby::of(client.scene())->demo_quick_play();
    } else if (opt.demo_tables) {
        core.set_App_Language(opt.language.isEmpty() ? App_Language::Farsi : language_option(opt.language));
        core.init();
        Lobby::of(client.scene())->demo_tables(opt.demo_create);
    } else if (opt.demo_table) {
        core.init();
        if (!opt.table_theme.isEmpty()) core.theme_tbl = opt.table_theme;
        if (!opt.demo_theme.isEmpty()) {
            // The panel opens once the table is there; its first-time tip is not the subject here.
            client.prefs().set_int("th_t_i_s_t", 1);
            // Owned by the core, so it needs no delete. It first fires once the event loop runs,
            // then looks every 200 ms until the theme panel exists, and stops itself before
            // opening it.
            auto* opener = new QTimer(&core);
            QObject::connect(opener, &QTimer::timeout, &core, [&client, opener, part = opt.demo_theme] {
                Appearance* a = Appearance::of(client.scene());
                if (!a || !a->theme()) return;  // the table is still opening
                opener->stop();
                a->theme()->show();
                if (part == "back") a->theme()->btn_back_card_OnClick();
            });
            opener->start(200);
        }
        if (opt.demo_deal)
            demo_table::start_deal(core);
        else
            demo_table::start(core);
    } else if (!opt.demo_hud.isEmpty()) {
        core.init();
        demo_table::show_hud(core, opt.demo_hud);
    } else if (opt.demo_ranking || opt.demo_account) {
        core.set_App_Language(opt.language.isEmpty() ? App_Language::Farsi : language_option(opt.language));
        core.init();
        Lobby::of(client.scene())->demo_standing();
        core.btn_tables_back_on_click();
        if (opt.demo_ranking)
            RankingPanels::of(client.scene())->demo();
        else
            Accounts::of(client.scene())->demo_account();
    } else if (!opt.demo_room.isEmpty()) {
        core.init();
        Lobby::of(client.scene())->demo_standing();
        core.gameIconTouch(game_Current::hokm);
        // The tutorial shows its step only in the "tip" view, as to a guest who has seen none.
        Help_In_game& tutorial = HelpPanels::of(client.scene())->help_in_game;
        // Cleared in the stored preferences, so tips seen in an earlier run do not count as seen
        // in this one.
        for (const char* flag : Help_In_game::flags) client.prefs().set_int(flag, 0);
        tutorial.check(opt.demo_room != "tip");
        demo_room::start(core, opt.demo_room);
    } else if (opt.demo_guest) {
        core.set_App_Language(opt.language.isEmpty() ? App_Language::Farsi : language_option(opt.language));
        core.init();
        Accounts::of(client.scene())->demo_guest();
    } else {
        // Games played by the bots' policy in the window, for demonstrations and pictures of real play.
        if (opt.autoplay) autoplay = std::make_unique<AutoplayRun>(client, opt.games, false, opt.visit_leagues);
        // Started after the AutoplayRun is made, as in the run without a window, so that its hooks
        // are in place from the beginning.
        core.start();
    }
    // Applies to whichever branch ran, and gives a language to those that set none themselves.
    // Views already built above are shown or set up again after the switch.
    if (!opt.language.isEmpty()) {
        core.set_App_Language(language_option(opt.language));
        if (core.pnl_games->shown()) core.pnl_games->show();  // rebuild for the new direction
        if (opt.demo_quick_play) Lobby::of(client.scene())->demo_quick_play();
        if (opt.demo_tables) Lobby::of(client.scene())->demo_tables(opt.demo_create);
        if (opt.demo_lobby && opt.demo_panel.isEmpty()) core.btn_quit_onclick();
    }
    if (!opt.demo_panel.isEmpty()) {
        // Looked up before the QML is loaded, so a misspelt name ends the run with code 2 and no
        // window appears.
        Panel* p = client.scene().panel_registry()->find(opt.demo_panel);
        if (!p) {
            std::fprintf(stderr, "kestrelo: no panel named %s\n", qPrintable(opt.demo_panel));
            return 2;
        }
        p->show();
    }

    // Declared after client, so the engine and its items are destroyed while the scene they use
    // still exists.
    QQmlApplicationEngine engine;
    // The engine takes ownership of the provider, so nothing here deletes it.
    engine.addImageProvider("sprites", new sprites::Provider);
    // Must precede load(), which hands these values to the root object as it creates it.
    engine.setInitialProperties({{"scene", QVariant::fromValue(static_cast<QObject*>(&client.scene()))}});
    engine.load(QUrl("qrc:/Kestrelo/App/Main.qml"));
    // load() returns nothing; a failure shows as an empty list, on which first() below would be
    // invalid.
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window && opt.width > 0) {
        // The minimum is only ever lowered, and before the resize: with a minimum of 800, asking
        // for 640 makes it 640, while asking for 1000 leaves it at 800.
        window->setMinimumSize({std::min(window->minimumWidth(), opt.width), std::min(window->minimumHeight(), opt.height)});
        window->resize(opt.width, opt.height);
    }
    std::unique_ptr<TimeMarks> marks;
    if (opt.time_marks && window) marks = std::make_unique<TimeMarks>(client, *window);
    // May run a frame at once if a reply is already in, so the window's first picture can show its
    // result.
    client.start_frames();

    if (!opt.screenshot.isEmpty() && window) {
        // The delay is given in seconds: 2.5 becomes 2500 ms. With the window as context, the shot
        // is dropped if the window goes first.
        QTimer::singleShot(static_cast<int>(opt.after * 1000), window, [&] {
            if (marks) marks->stop_counting();
            const QImage img = window->grabWindow();
            if (img.isNull() || !img.save(opt.screenshot)) {
                std::fprintf(stderr, "kestrelo: could not save %s\n", qPrintable(opt.screenshot));
                QCoreApplication::exit(1);
                // exit() only asks the loop to end and then comes back, so without this return the
                // exit(0) below would run too.
                return;
            }
            QCoreApplication::exit(0);
        });
    }
    // The code is kept so that the marks can be finished after the loop has ended and before the
    // window is destroyed.
    const int rc = app.exec();
    if (marks) marks->finish();
    return rc;
}

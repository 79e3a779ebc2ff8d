/*
 * Drives the client without a window. A hook in the late phase of the frame loop compares the
 * core's state with what was last logged and writes a line for each difference; the same hook
 * turns the signal flag into a quit. The hook, the sign-in and any autoplay are set up before the
 * core starts, and the frames start just ahead of the event loop.
 */
#include "headless.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>

#include "accounts/accounts.h"
#include "core/panel.h"
#include "engine/log.h"
#include "autoplay_run.h"

namespace kestrelo {

namespace {
std::atomic<bool> stop_requested{false};
// A signal handler may do little more than set a lock-free flag, so the log line and the quit wait
// for the next frame.
void on_signal(int) { stop_requested = true; }

const char* input_name(input_enum i) {
    switch (i) {
        case input_enum::none: return "none";
        case input_enum::time: return "time";
        case input_enum::sync: return "sync";
        case input_enum::data: return "data";
    }
    return "?";
}
}  // namespace

int run_headless(ClientApp& app, const QString& sign_in_email, int autoplay_games, bool visit_leagues) {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    mysocket& core = app.core();
    // Seeded with the present state, so that only later changes are logged; last_screen starts
    // empty, so the first panel seen gives a line.
    input_enum last_input = core.input;
    bool last_connected = core.connected;
    QString last_screen;
    auto watch = app.loop().on_frame(engine::Loop::Phase::late, [&](double) {
        if (stop_requested) {
            engine::log_line("headless: stopping");
            QCoreApplication::quit();
            return;
        }
        if (core.input != last_input) {
            last_input = core.input;
            engine::log_line(std::string("input: ") + input_name(core.input));
        }
        if (core.connected != last_connected) {
            last_connected = core.connected;
            engine::log_line(std::string("connected: ") + (core.connected ? "yes" : "no"));
        }
        QStringList shown;
        for (Panel* p : core.panels().panels())
            if (p->shown()) shown << p->name();
        // With panels A and B shown, the line reads "screen: A B".
        const QString screen = shown.join(' ');
        if (screen != last_screen) {
            last_screen = screen;
            engine::log_line("screen: " + screen.toStdString());
        }
    });
    if (!sign_in_email.isEmpty()) {
        const QString password = qEnvironmentVariable("KESTRELO_PASSWORD");
        if (password.isEmpty()) {
            engine::log_line("headless: --sign-in needs the password in KESTRELO_PASSWORD");
            return 2;
        }
        Accounts::of(app.scene())->sign_in_when_asked(sign_in_email, password);
    }
    std::unique_ptr<AutoplayRun> autoplay;
    if (autoplay_games > 0) autoplay = std::make_unique<AutoplayRun>(app, autoplay_games, !sign_in_email.isEmpty(), visit_leagues);
    core.start();
    app.start_frames();
    return QCoreApplication::exec();
}

}  // namespace kestrelo

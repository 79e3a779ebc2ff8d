#include "headless.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>

#include <QRandomGenerator>

#include "accounts/accounts.h"
#include "core/panel.h"
#include "engine/log.h"
#include "lobby/lobby.h"
#include "table/autoplay.h"

namespace kestrelo {

namespace {
std::atomic<bool> stop_requested{false};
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

int run_headless(ClientApp& app, const QString& sign_in_email, int autoplay_games) {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    mysocket& core = app.core();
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
    } else if (autoplay_games > 0) {
        Accounts::of(app.scene())->sign_in_when_asked([&app]() -> Accounts::Credentials {
            // The password lives only in this run's memory; the device keeps its session after.
            const QString password = QString::number(QRandomGenerator::system()->generate64(), 36).left(16);
            const QString email = app.make_embedded_member(password);
            if (email.isEmpty()) {
                engine::log_line("autoplay: this device has no account; give one with --sign-in EMAIL");
                return std::nullopt;
            }
            return std::pair{email, password};
        });
    }
    std::unique_ptr<autoplay_session> autoplayer;
    engine::Loop::Hook autoplay_hook;
    int finished = 0;
    if (autoplay_games > 0) {
        Lobby* lobby = Lobby::of(app.scene());
        autoplayer = std::make_unique<autoplay_session>(
            core, [lobby] { return lobby->pnl_qplay.shown(); }, [lobby] { lobby->pnl_qplay.btn_qplay_OnClick(); },
            QRandomGenerator::system()->generate64());
        autoplay_hook = app.loop().on_frame(engine::Loop::Phase::late, [&](double dt) {
            const auto result = autoplayer->frame(dt);
            if (!result) return;
            engine::log_line(result->line().toStdString());
            if (++finished < autoplay_games) return;
            engine::log_line("autoplay: " + std::to_string(finished) + " games played");
            QCoreApplication::quit();
        });
    }
    core.start();
    app.start_frames();
    return QCoreApplication::exec();
}

}  // namespace kestrelo

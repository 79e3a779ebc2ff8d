#include "headless.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>

#include "core/panel.h"
#include "engine/log.h"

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

int run_headless(ClientApp& app) {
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
    core.start();
    app.start_frames();
    return QCoreApplication::exec();
}

}  // namespace kestrelo

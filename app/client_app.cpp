#include "client_app.h"

#include "accounts/accounts.h"
#include "appearance/appearance.h"
#include "engine/log.h"
#include "lobby/lobby.h"
#include "ranking/ranking_panels.h"
#include <QRandomGenerator>

#include "net/udp_socket.h"
#include "service/accounts/password.h"
#include "service/service.h"
#include "service/storage/storage.h"
#include "room/table_room.h"
#include "rewards/rewards.h"
#include "help/help_install.h"
#include "table/hokm_main.h"

namespace kestrelo {

Settings ClientApp::with_embedded_service(Settings s, std::unique_ptr<service::Service>& out) {
    if (!s.service_url.isEmpty()) return s;
    service::Config c;
    c.data_dir = (s.data_dir + "/service").toStdString();
    c.host = "127.0.0.1";
    c.log = [](std::string_view line) { engine::log_line("service: " + std::string(line)); };
    c.game.bot_strength = hokm::strength_from_name(s.bot_strength.toStdString());
    if (!c.game.bot_strength && s.bot_strength != QLatin1String("by-stake"))
        engine::log_line("KESTRELO_BOT_STRENGTH: unknown strength \"" + s.bot_strength.toStdString() + "\", bots by the table's stake");
    out = std::make_unique<service::Service>(c);
    const service::Started started = out->start();
    s.service_url = QString::fromStdString(started.base_url);
    s.ca_file = QString::fromStdString(started.cert_path);
    s.pub_key = QString::fromStdString(started.pin);
    engine::log_line("embedded service at " + started.base_url);
    return s;
}

QString ClientApp::make_embedded_member(const QString& password) {
    if (!service_) return {};
    const service::Config& c = service_->config();
    const QString tag = QString::number(QRandomGenerator::system()->generate() % 1'000'000).rightJustified(6, '0');
    const QString email = "autoplay" + tag + "@example.com";
    service::NewUser start;
    start.level = c.game.start_level;
    start.chips = c.game.start_chips;
    start.theme = c.game.default_theme;
    const service::PasswordHasher hasher(c.accounts.password_cost);
    const auto id = service_->storage().create_member(
        {email.toStdString(), ("Autoplay" + tag.left(4)).toStdString(), hasher.hash(password.toStdString()), false},
        start, c.clock ? c.clock->now_ms() : service::SystemClock().now_ms());
    return id ? email : QString();
}

ClientApp::ClientApp(Settings settings, QObject* parent)
    : QObject(parent),
      settings_(with_embedded_service(std::move(settings), service_)),
      prefs_(settings_.data_dir + "/preferences.json"),
      secrets_(engine::open_secret_store(settings_.data_dir, settings_.secret_store)),
      http_({settings_.ca_file.toStdString(), settings_.pub_key.toStdString()}) {
    http_poll_ = loop_.on_frame(engine::Loop::Phase::io, [this](double) {
        http_.poll();
        if (http_.in_flight() > 0 && frames_.isActive() && !http_pump_.isActive()) http_pump_.start();
    });
    install_room(scenes_, [](hokm__main& table) { install_table_help(table); });  // the table scene with its room and help
    scene_ = std::make_unique<MainScene>(loop_, prefs_, *secrets_, http_, scenes_, settings_, [] {
        return std::make_unique<net::UdpSocket>([](std::string_view line) { engine::log_line(line); });
    });
    // The lobby first: the rankings and the account forms draw above the level bar.
    install_lobby(*scene_);
    install_ranking(*scene_);
    install_accounts(*scene_);
    install_appearance(*scene_);
    install_rewards(*scene_);
    install_help(*scene_);
}

ClientApp::~ClientApp() {
    frames_.stop();
    http_pump_.stop();
    prefs_.flush();
    scene_.reset();
    // The built-in service stops last, when the members go (it is declared first): by then the HTTPS
    // client has closed its kept-alive connection, which the service's worker would otherwise wait
    // out for its whole keep-alive time before the process could end.
}

void ClientApp::start_frames() {
    frame_clock_.start();
    frames_.setTimerType(Qt::PreciseTimer);
    frames_.setInterval(1000 / 30);
    connect(&frames_, &QTimer::timeout, this, &ClientApp::tick);
    frames_.start();
    // While a request is in flight, a finished one is handed over within a millisecond and the frame
    // that takes it runs at once, instead of waiting for the next frame (up to 33 ms, at start-up
    // between the first frame and the welcome panel).
    http_pump_.setTimerType(Qt::PreciseTimer);
    http_pump_.setInterval(1);
    connect(&http_pump_, &QTimer::timeout, this, [this] {
        const std::size_t before = http_.in_flight();
        http_.poll();
        const std::size_t after = http_.in_flight();
        if (after == 0) http_pump_.stop();
        if (after < before) tick();
    });
    // The start-up's first request is already under way: watch for its reply from now on.
    http_.poll();
    if (http_.in_flight() > 0) http_pump_.start();
}

void ClientApp::tick() {
    const double dt = static_cast<double>(frame_clock_.nsecsElapsed()) / 1e9;
    frame_clock_.restart();
    loop_.tick(dt);
}

}  // namespace kestrelo

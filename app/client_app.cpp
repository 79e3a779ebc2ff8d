#include "client_app.h"

#include "embedded_service.h"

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

namespace {
// With no service address configured, the client talks to its built-in service, whose address is
// known only once it has started.
Settings with_stand_in(Settings s) {
    if (s.service_url.isEmpty()) s.service_url = QString::fromLatin1(EmbeddedService::stand_in);
    return s;
}
}  // namespace

QString ClientApp::make_embedded_member(const QString& password) {
    service::Service* svc = service_ ? service_->get() : nullptr;
    if (!svc) return {};
    const service::Config& c = svc->config();
    const QString tag = QString::number(QRandomGenerator::system()->generate() % 1'000'000).rightJustified(6, '0');
    const QString email = "autoplay" + tag + "@example.com";
    service::NewUser start;
    start.level = c.game.start_level;
    start.chips = c.game.start_chips;
    start.theme = c.game.default_theme;
    const service::PasswordHasher hasher(c.accounts.password_cost);
    const auto id = svc->storage().create_member(
        {email.toStdString(), ("Autoplay" + tag.left(4)).toStdString(), hasher.hash(password.toStdString()), false},
        start, c.clock ? c.clock->now_ms() : service::SystemClock().now_ms());
    return id ? email : QString();
}

ClientApp::ClientApp(Settings settings, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      prefs_(settings_.data_dir + "/preferences.json"),
      secrets_(engine::open_secret_store(settings_.data_dir, settings_.secret_store)),
      http_({settings_.ca_file.toStdString(), settings_.pub_key.toStdString(), 10000, 20000,
             settings_.service_url.isEmpty() ? EmbeddedService::stand_in : ""}) {
    if (settings_.service_url.isEmpty()) {
        service_ = std::make_unique<EmbeddedService>(settings_, http_);
        settings_ = with_stand_in(std::move(settings_));
    }
    http_poll_ = loop_.on_frame(engine::Loop::Phase::io, [this](double) {
        http_.poll();
        if (wants_pump() && frames_.isActive() && !http_pump_.isActive()) http_pump_.start();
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
    // A run that ends while the built-in service is still starting waits for the start (it tells
    // the HTTPS client where the service is), so that nothing it touches is gone.
    if (service_) service_->get();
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
    // While a request is in flight, or the session's handshake is under way, a finished request or
    // a datagram that has come is handed over within a millisecond and the frame that takes it runs
    // at once, instead of waiting for the next frame (up to 33 ms a round trip: at start-up the
    // bootstrap, then the time and sync requests before the games list).
    http_pump_.setTimerType(Qt::PreciseTimer);
    http_pump_.setInterval(1);
    connect(&http_pump_, &QTimer::timeout, this, [this] {
        const std::size_t before = http_.in_flight();
        http_.poll();
        const bool replied = http_.in_flight() < before;
        if (replied || datagram_waiting()) tick();
        if (!wants_pump()) http_pump_.stop();
    });
    // The start-up's first request is already under way, and its reply may be in: a reply there
    // now is taken by a frame before the window's first, which then shows what it leads to.
    const std::size_t before = http_.in_flight();
    http_.poll();
    if (http_.in_flight() < before) tick();
    if (wants_pump()) http_pump_.start();
}

bool ClientApp::handshaking() {
    const mysocket& c = core();
    const bool now = c.client && (c.input == input_enum::time || c.input == input_enum::sync);
    if (now && c.input != handshake_step_) handshake_clock_.start();
    handshake_step_ = now ? c.input : input_enum::none;
    // A reply a second late is a lost one, which the request checker deals with: no use watching
    // for it every millisecond (a reconnect that goes on while the network is down).
    return now && handshake_clock_.elapsed() < 1000;
}

bool ClientApp::datagram_waiting() { return handshaking() && core().client->has_waiting(); }

bool ClientApp::wants_pump() { return http_.in_flight() > 0 || handshaking(); }

void ClientApp::tick() {
    const double dt = static_cast<double>(frame_clock_.nsecsElapsed()) / 1e9;
    frame_clock_.restart();
    loop_.tick(dt);
}

}  // namespace kestrelo

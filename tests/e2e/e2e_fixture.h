#pragma once

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>

#include "appearance/appearance.h"
#include "core/main_scene.h"
#include "engine/http_client.h"
#include "engine/loop.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/scenes.h"
#include "engine/secret_store.h"
#include "lobby/lobby.h"
#include "lossy_relay.h"
#include "room/table_room.h"
#include "net/udp_socket.h"
#include "service/clock.h"
#include "service/service.h"

namespace e2e {

// The real service on loopback, pumped by the test (manual I/O) on a clock the test moves.
struct ServiceUnderTest {
    QTemporaryDir dir;
    std::shared_ptr<service::ManualClock> clock = std::make_shared<service::ManualClock>(1'766'462'400'000);
    std::unique_ptr<service::Service> svc;
    service::Started started;

    explicit ServiceUnderTest(std::function<void(service::Config&)> configure = {}) {
        service::Config c;
        c.data_dir = dir.path().toStdString();
        c.clock = clock;
        c.manual_io = true;
        c.log = [](std::string_view) {};
        if (configure) configure(c);
        svc = std::make_unique<service::Service>(c);
        started = svc->start();
    }
    ~ServiceUnderTest() { svc->stop(); }
};

// The real client core, with no window, on the engine's virtual clock.
struct Client {
    QTemporaryDir dir;
    engine::Loop loop;
    engine::Preferences prefs{dir.filePath("preferences.json")};
    std::unique_ptr<engine::SecretStore> secrets = engine::open_secret_store(dir.path(), "file");
    engine::HttpClient http;
    engine::SceneManager scenes;
    std::unique_ptr<kestrelo::MainScene> scene;
    CountingSocket* counted = nullptr;  // the default socket (null with a socket of the test's own)
    static inline std::vector<Client*> live;  // every client of the process, for the pump's waits

    using SocketFactory = std::function<std::unique_ptr<net::DatagramSocket>()>;
    explicit Client(const service::Started& s, SocketFactory make_socket = {})
        : http({s.cert_path, s.pin}) {
        if (!make_socket)
            make_socket = [this] {
                auto socket = std::make_unique<CountingSocket>();
                counted = socket.get();
                return socket;
            };
        kestrelo::Settings settings;
        settings.data_dir = dir.path();
        settings.service_url = QString::fromStdString(s.base_url);
        settings.probe_url = QString::fromStdString(s.base_url);
        scene = std::make_unique<kestrelo::MainScene>(loop, prefs, *secrets, http, scenes, settings, std::move(make_socket));
        live.push_back(this);
    }
    ~Client() { live.erase(std::remove(live.begin(), live.end(), this), live.end()); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    kestrelo::mysocket& core() { return scene->core(); }
    // The lobby's panels and the table scene with its room, themes and (silent) sound, as the
    // program has them.
    kestrelo::Lobby* install_game() {
        kestrelo::install_room(scenes);
        kestrelo::Lobby* lobby = kestrelo::install_lobby(*scene);
        kestrelo::install_appearance(*scene);
        return lobby;
    }
};

// Loopback delivers through receive threads in real time while the pump moves virtual time as fast
// as it can: a receive thread not scheduled for a few milliseconds would look like seconds of silence.
// So what the service sent in a frame reaches the clients (every live one, pumped or not) before the
// clocks move on. Only while every live client counts its arrivals (a test's own socket opts out);
// bounded, in case loopback itself loses a datagram.
inline std::size_t arrivals(const ServiceUnderTest& s) {
    std::size_t n = 0;
    for (const Client* c : Client::live)
        if (c->counted) n += c->counted->received_from(static_cast<std::uint16_t>(s.started.udp_port));
    return n;
}
inline void await_arrivals(const ServiceUnderTest& s, std::size_t before, std::uint64_t sent) {
    for (const Client* c : Client::live)
        if (!c->counted) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (arrivals(s) - before < sent && std::chrono::steady_clock::now() < deadline)
        for (Client* c : Client::live) c->counted->collect(std::chrono::milliseconds(1));
}

// Runs the clients' frames and service polls together until `done` (or a bound); the service clock
// moves with the frames, and what the service sent in a frame has reached the clients before the next.
template <class Pred>
bool run_until(std::initializer_list<Client*> clients, ServiceUnderTest& s, Pred done, int max_frames = 3000,
               double frame = 1.0 / 30) {
    double client_ms = 0;  // the service's whole milliseconds follow the frames without drifting
    std::int64_t service_ms = 0;
    for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        for (Client* c : clients) {
            c->http.wait_io(c->http.in_flight() ? 5 : 0);
            c->http.poll();
        }
        const std::size_t before = arrivals(s);
        const std::uint64_t sent = s.svc->stats().sent;
        s.svc->poll();
        for (Client* c : clients) c->loop.tick(frame);
        client_ms += frame * 1000;
        const auto step_ms = static_cast<std::int64_t>(client_ms) - service_ms;
        service_ms += step_ms;
        s.clock->advance(step_ms);
        s.svc->tick();
        await_arrivals(s, before, s.svc->stats().sent - sent);
    }
    return done();
}

template <class Pred>
bool run_until(Client& c, ServiceUnderTest& s, Pred done, int max_frames = 3000, double frame = 1.0 / 30) {
    return run_until({&c}, s, std::move(done), max_frames, frame);
}

}  // namespace e2e

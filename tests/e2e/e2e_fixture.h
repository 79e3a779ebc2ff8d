#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/main_scene.h"
#include "engine/http_client.h"
#include "engine/loop.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/scenes.h"
#include "engine/secret_store.h"
#include "lobby/lobby.h"
#include "table/table_scene.h"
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

    using SocketFactory = std::function<std::unique_ptr<net::DatagramSocket>()>;
    explicit Client(const service::Started& s, SocketFactory make_socket = {})
        : http({s.cert_path, s.pin}) {
        if (!make_socket)
            make_socket = [] { return std::make_unique<net::UdpSocket>([](std::string_view) {}, net::Endpoint{"127.0.0.1", 0}); };
        kestrelo::Settings settings;
        settings.data_dir = dir.path();
        settings.service_url = QString::fromStdString(s.base_url);
        settings.probe_url = QString::fromStdString(s.base_url);
        scene = std::make_unique<kestrelo::MainScene>(loop, prefs, *secrets, http, scenes, settings, std::move(make_socket));
    }
    kestrelo::mysocket& core() { return scene->core(); }
    // The lobby's panels and the table scene, as the program has them (quick play and games).
    kestrelo::Lobby* install_game() {
        kestrelo::install_table_scene(scenes);
        return kestrelo::install_lobby(*scene);
    }
};

// Runs client frames and service polls together until `done` (or a bound); the service clock moves
// with the client's frames.
template <class Pred>
bool run_until(Client& c, ServiceUnderTest& s, Pred done, int max_frames = 3000, double frame = 1.0 / 30) {
    for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        c.http.wait_io(c.http.in_flight() ? 5 : 0);
        c.http.poll();
        s.svc->poll();
        c.loop.tick(frame);
        s.clock->advance(static_cast<std::int64_t>(frame * 1000));
        s.svc->tick();
    }
    return done();
}

}  // namespace e2e

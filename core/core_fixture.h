#pragma once

#include <QTemporaryDir>
#include <memory>

#include "engine/http_client.h"
#include "engine/loop.h"
#include "engine/preferences.h"
#include "engine/secret_store.h"
#include "main_scene.h"
#include "net/memory_socket.h"

namespace kestrelo::testing {

// A whole main scene with no window: virtual time, a private data folder, no service.
struct CoreFixture {
    QTemporaryDir dir;
    engine::Loop loop;
    engine::Preferences prefs{dir.filePath("preferences.json")};
    std::unique_ptr<engine::SecretStore> secrets = engine::open_secret_store(dir.path(), "file");
    engine::HttpClient http;
    engine::SceneManager scenes;
    // The far end of the core's datagram client: what the core sends arrives here.
    std::unique_ptr<net::MemorySocket> peer;
    std::unique_ptr<MainScene> scene;
    // The wall clock runs with the frames, and on by this much more while they stop (a suspended phone).
    double suspended_seconds = 0;

    explicit CoreFixture(const QString& service_url = "https://127.0.0.1:1/", engine::HttpClient::Options http_options = {})
        : http(std::move(http_options)) {
        loop.set_wall_clock([this] { return 1000 + loop.clock().time() + suspended_seconds; });
        Settings s;
        s.data_dir = dir.path();
        s.service_url = service_url;
        s.probe_url = "https://127.0.0.1:1/";
        auto [near, far] = net::memory_socket_pair();
        peer = std::move(far);
        auto near_end = std::make_shared<std::unique_ptr<net::MemorySocket>>(std::move(near));
        scene = std::make_unique<MainScene>(loop, prefs, *secrets, http, scenes, s,
                                            [near_end]() -> std::unique_ptr<net::DatagramSocket> { return std::move(*near_end); });
    }
    mysocket& core() { return scene->core(); }
    // Frames until `done` holds, letting real network replies arrive between them.
    template <class Pred>
    bool frames_until(Pred done, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            http.wait_io(10);
            http.poll();
            loop.tick(1.0 / 30);
        }
        return done();
    }
};

}  // namespace kestrelo::testing

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

#include "core/main_scene.h"
#include "engine/http_client.h"
#include "engine/loop.h"
#include "engine/preferences.h"
#include "engine/scenes.h"
#include "engine/secret_store.h"

namespace kestrelo {

class EmbeddedService;

// Everything one run of the client needs, window or not: stores, network, the frame loop at 30
// frames a second and the main scene.
class ClientApp : public QObject {
    Q_OBJECT
public:
    // With no service address configured, a service is started in-process on loopback (on a thread
    // of its own, while the window loads) and the client trusts and pins the certificate it makes.
    explicit ClientApp(Settings settings, QObject* parent = nullptr);
    ~ClientApp() override;

    MainScene& scene() { return *scene_; }
    mysocket& core() { return scene_->core(); }
    engine::Loop& loop() { return loop_; }
    engine::Preferences& prefs() { return prefs_; }
    const Settings& settings() const { return settings_; }

    void start_frames();

    bool embedded_service() const { return service_ != nullptr; }
    // A confirmed member of the built-in service with a fresh address and this password (automation
    // on a device without an account); the address, or empty when there is no built-in service. Waits
    // for the service's start.
    QString make_embedded_member(const QString& password);

private:
    void tick();
    bool handshaking();        // the session's handshake is under way (time, then sync)
    bool datagram_waiting();   // ... and a reply to it has come
    bool wants_pump();

    std::unique_ptr<EmbeddedService> service_;  // first: it must outlive every client of it
    Settings settings_;
    engine::Preferences prefs_;
    std::unique_ptr<engine::SecretStore> secrets_;
    engine::HttpClient http_;
    engine::Loop loop_;
    engine::Loop::Hook http_poll_;
    engine::SceneManager scenes_;
    std::unique_ptr<MainScene> scene_;
    QElapsedTimer frame_clock_;
    QElapsedTimer handshake_clock_;  // since the handshake's step began
    input_enum handshake_step_ = input_enum::none;
    QTimer frames_;
    QTimer http_pump_;
};

}  // namespace kestrelo

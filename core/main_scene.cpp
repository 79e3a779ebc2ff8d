/*
 * Builds the client core from the platform services, gives it pointers to the shared panels, and
 * registers those panels in drawing order. Nothing is started here: the core runs only once
 * start() is called, when the wiring is complete.
 */
#include "main_scene.h"

namespace kestrelo {

MainScene::MainScene(engine::Loop& loop, engine::Preferences& prefs, engine::SecretStore& secrets,
                     engine::HttpClient& http, engine::SceneManager& scenes, Settings settings,
                     std::function<std::unique_ptr<net::DatagramSocket>()> make_socket, QObject* parent)
    : QObject(parent) {
    // The core comes first because the pointers, the hook and the signal connection below all need
    // it. The settings and the socket factory are moved into it.
    core_ = std::make_unique<mysocket>(
        mysocket::Platform{loop, prefs, secrets, http, std::move(settings), registry_, scenes, std::move(make_socket)});
    auto& m = *core_;
    m.message = &message_;
    m.spinner_full_screen = &spinner_full_screen_;
    m.net_check = &net_check_;
    m.pnl_mother_GO = &mother_;
    m.pnl_games = &games_;
    m.pnl_about_T = &about_;
    connect(core_.get(), &mysocket::languageChanged, this, &MainScene::languageChanged);

    // Drawing order: later registrations draw on top.
    mother_.show();
    registry_.add(&mother_);
    registry_.add(&games_);
    registry_.add(&new_version_);
    new_version_.setup(core_.get());
    // The hook captures this scene, so it must not be called after the scene is gone.
    m.hooks.new_version_init = [this](int v) { new_version_.init(v); };
    registry_.add(&about_);
    about_.front_rank = 12;
    net_check_.dialog = true;
    message_.dialog = true;
    spinner_full_screen_.dialog = true;
    registry_.add(&net_check_);
    net_check_.front_rank = 9;
    registry_.add(&message_);
    message_.travels_with_table = true;
    message_.restore_position = true;
    message_.home_position = {0, 640};
    // Registered last of the panels here, so the full-screen spinner draws above the message box.
    registry_.add(&spinner_full_screen_);
    spinner_full_screen_.travels_with_table = true;
}

}  // namespace kestrelo

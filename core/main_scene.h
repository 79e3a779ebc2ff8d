/*
 * Declares the object that owns both the client core and the panels it works with, and offers them
 * to QML as properties. The panels are direct members, so the pointers handed out stay valid as
 * long as the scene lives.
 */
#pragma once

#include <QObject>
#include <memory>

#include "message_box.h"
#include "mysocket.h"
#include "net_check.h"
#include "new_version_released.h"
#include "panel.h"
#include "pnl_about.h"
#include "pnl_games.h"
#include "pnl_mother.h"
#include "spinner.h"

namespace kestrelo {

// The main scene: the client core and the lobby's shared panels, wired together once. Features of
// later subsystems add their own panels to it before start().
class MainScene : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MainScene)
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(kestrelo::PanelRegistry* panels READ panel_registry CONSTANT)
    Q_PROPERTY(kestrelo::Pnl_Mother* mainPanel READ main_panel CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY languageChanged)
public:
    MainScene(engine::Loop& loop, engine::Preferences& prefs, engine::SecretStore& secrets, engine::HttpClient& http,
              engine::SceneManager& scenes, Settings settings,
              std::function<std::unique_ptr<net::DatagramSocket>()> make_socket, QObject* parent = nullptr);

    mysocket& core() { return *core_; }
    PanelRegistry* panel_registry() { return &registry_; }
    Pnl_Mother* main_panel() { return &mother_; }
    // Read from the core on every call; the core's own languageChanged signal is passed on to tell
    // QML when to read again.
    bool right_to_left() const { return core_->App_RightToLeft; }

    void start() { core_->start(); }

signals:
    void languageChanged();

private:
    // Declared before the panels, so it is destroyed after them.
    PanelRegistry registry_;
    message_Box message_;
    spinner_ spinner_full_screen_;
    net_Check net_check_;
    Pnl_Mother mother_;
    Pnl_Games games_;
    Pnl_About about_;
    New_Version_Released new_version_;
    // Declared last so that it is destroyed first: the core holds pointers to the panels above,
    // which are then still alive.
    std::unique_ptr<mysocket> core_;
};

}  // namespace kestrelo

#pragma once

#include <QObject>

#include "pnl_level.h"
#include "qplay.h"
#include "zarib_help.h"

namespace kestrelo {

class MainScene;

// The lobby's panels of a run, owned by the main scene: the level bar, the stake help, quick play
// and its free-games list.
class Lobby : public QObject {
    Q_OBJECT
public:
    explicit Lobby(QObject* parent = nullptr) : QObject(parent) {}

    pnl_Level pnl_level;
    Zarib_Help zarib_help;
    FreeGames free_games;
    QPlay pnl_qplay;

    // A sample standing and stake table for the demonstration screens (no service).
    void demo_standing();
    // Hokm chosen, with quick play looking for players.
    void demo_quick_play();

    static Lobby* of(MainScene& scene);
};

// Makes the lobby panels, registers them with their back-key rules and shared moves, and takes the
// core's calls for the level bar, the "qplay" and "fglist" answers and a resumed quick-play search.
Lobby* install_lobby(MainScene& scene);

}  // namespace kestrelo

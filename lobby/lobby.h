#pragma once

#include <QObject>

#include "pnl_level.h"
#include "pnl_tables.h"
#include "qplay.h"
#include "table_rules.h"
#include "zarib_help.h"

namespace kestrelo {

class MainScene;

// The lobby's panels of a run, owned by the main scene: the level bar, the stake help, quick play
// and its free-games list, the table list and the creation form.
class Lobby : public QObject {
    Q_OBJECT
public:
    explicit Lobby(QObject* parent = nullptr) : QObject(parent) {}

    pnl_Level pnl_level;
    Zarib_Help zarib_help;
    FreeGames free_games;
    QPlay pnl_qplay;
    pnl_Tables pnl_tables;
    hokm_rules_Pnl_get_table hokm_get_table;
    pnl_get_Table get_table;

    // A sample standing and stake table for the demonstration screens (no service).
    void demo_standing();
    // Hokm chosen, with quick play looking for players.
    void demo_quick_play();
    // Hokm chosen: a table list of every kind of row, and the creation form over it (`form`).
    void demo_tables(bool form);

    static Lobby* of(MainScene& scene);
};

// Makes the lobby panels, registers them with their back-key rules and shared moves, and takes the
// core's calls for the level bar, the "qplay" and "fglist" answers, a resumed quick-play search, the
// table list with its "tables" and "table_join…" answers, and the creation form.
Lobby* install_lobby(MainScene& scene);

}  // namespace kestrelo

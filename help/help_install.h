#pragma once

#include <QObject>

#include "help.h"
#include "help_in_game.h"
#include "hokm_help.h"

namespace kestrelo {

class MainScene;
class hokm__main;

// The help of a run, owned by the main scene: the walkthrough and the table room's tutorial.
class HelpPanels : public QObject {
    Q_OBJECT
public:
    explicit HelpPanels(QObject* parent = nullptr) : QObject(parent) {}
    Help help;
    Help_In_game help_in_game;
    static HelpPanels* of(MainScene& scene);
};

// Makes the walkthrough, registers it and its back-key rule, and takes the core's calls to open,
// reopen (after the practice table), ask about and close it.
HelpPanels* install_help(MainScene& scene);

// The table's help pages for a new table scene (after its room): the table menu's Help entry and
// the practice table open them.
void install_table_help(hokm__main& table);

// The help pages of a table, once installed.
hokm_help* table_help_of(hokm__main& table);

}  // namespace kestrelo

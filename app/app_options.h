#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrelo {

// What the command line asks for.
struct AppOptions {
    bool version = false;
    bool help = false;
    bool dump_texts = false;
    QString screenshot;         // save what the window shows here, then exit
    double after = 2.0;         // seconds before the screenshot
    int width = 0, height = 0;  // the window's size in pixels; 0: the phone-shaped default
    QString language;           // en | persian | farsi: this run's interface language
    bool demo_lobby = false;    // the games list with the quit question, no service
    int demo_help = 0;          // the walkthrough at this page (1 to 5), its timers run out, no service
    bool demo_coin = false;     // the free-coin panel with a countdown to the next video, no service
    bool demo_guest = false;    // the welcome panel with the guest form open, no service
    bool demo_table = false;    // a table in the middle of a hand, from a snapshot, no service
    bool demo_quick_play = false;  // Hokm's lobby with the level bar and quick play searching, no service
    bool demo_ranking = false;  // the ranking panel on a sample current league, no service
    bool demo_account = false;  // a guest's own account panel from a sample profile, no service
    bool demo_tables = false;   // Hokm's table list with every kind of row, no service
    bool demo_create = false;   // with demo_tables ("--demo-tables create"): the creation form over it
    bool demo_deal = false;     // with demo_table ("--demo-table deal"): a game's start and its deals
    QString demo_hud;           // trump | end: the table's trump choice or end panel, no service
    QString demo_theme;         // table | back: the demonstration table with that part of the theme panel open
    QString table_theme;        // with a demonstration table: the host's theme it is shown with
    QString demo_panel;         // with --demo-lobby: open this panel (by its name) over the games list
    QString demo_room;          // menu | members | seats | rules | info: a waiting table you host, no service
    bool headless = false;      // no window: the core and controllers on a timer
    QString sign_in;            // headless: sign in with this e-mail (password from KESTRELO_PASSWORD)
    bool autoplay = false;      // headless: ask for quick play and play the local user's turns
    int games = 1;              // autoplay: exit after this many finished games
    bool time_marks = false;    // print when screens reach the window, the longest frame, peak memory
    bool visit_leagues = false; // autoplay: after each game, the profile, the rankings and any prize
    QString error;              // set when the command line is not understood

    static AppOptions parse(const QStringList& args);
    static QString usage();
};

}  // namespace kestrelo

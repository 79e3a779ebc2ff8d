#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "engine/loop.h"

namespace kestrelo {

class ClientApp;
class LeagueVisit;
class autoplay_session;
class Theme;

// Unattended games in a run, window or not: asks for quick play once connected, plays the user's
// turns with the bots' policy, logs one line per finished game and quits after `games`. Without an
// e-mail to sign in with, a device without an account on the built-in service signs in as a member
// made for it. At every table it sits at it also saves a theme of its own, as a player might. With
// league visits, each game is followed by a look at the account and the leagues.
class AutoplayRun {
public:
    // visit_leagues: after each game, a look at the profile, the rankings and any prize.
    AutoplayRun(ClientApp& app, int games, bool sign_in_given, bool visit_leagues = false);
    ~AutoplayRun();

private:
    void quit();
    void theme_step(ClientApp& app, double dt);

    std::unique_ptr<autoplay_session> session_;
    std::unique_ptr<LeagueVisit> visit_;
    engine::Loop::Hook hook_, theme_hook_;
    QPointer<Theme> themed_;  // the last table's theme panel it saved a theme with
    double theme_wait_ = 0;
    int games_;
    int finished_ = 0;
    bool visit_pending_ = false;
};

}  // namespace kestrelo

#pragma once

#include <QString>
#include <functional>

namespace kestrelo {

class ClientApp;

// An unattended look at the account and the leagues between games, through the same panels a
// player touches: the own profile from the account menu, the rankings (Current League, then
// Previous League) and the prize when one is offered. Logs one line of what it saw:
// "leagues: wins W rank R previous top NAME prize paid N|taken|over|none" (or where it stuck).
class LeagueVisit {
public:
    explicit LeagueVisit(ClientApp& app) : app_(app) {}
    void start();
    bool running() const { return step_ != Step::idle; }
    // One frame; true on the frame the visit ends.
    bool frame(double dt);

private:
    enum class Step { idle, profile, current, previous, prize };
    void finish(const QString& line);
    bool waited(double dt, const char* what);

    ClientApp& app_;
    Step step_ = Step::idle;
    double waited_ = 0;
    QString wins_, rank_, top_;
};

}  // namespace kestrelo

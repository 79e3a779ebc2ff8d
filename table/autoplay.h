#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "hokm/shuffle.h"

namespace kestrelo {

class hokm__main;
class mysocket;

// How a finished game ended for the local player, as the end panel shows it.
struct autoplay_result {
    bool won = false;
    int hands_own = 0, hands_other = 0;  // own team first
    qint64 chips = 0;
    qint64 score = 0;
    // "game end: won|lost hands A-B chips C score S"
    QString line() const;
};

// Plays the local user's part of a table with the bots' policy, through the same calls a touch
// makes: the cut, the trump from the first five, each card at the user's turn, and the end panel's
// OK. Each choice waits a short pause first, so the table's animations run as they do for a person.
class table_autoplay {
public:
    explicit table_autoplay(std::uint64_t seed, double pause_seconds = 0.6) : rng_(seed), pause_(pause_seconds) {}
    // One frame: acts when the table waits for the user. Returns a finished game's result once, when
    // its end panel is confirmed.
    std::optional<autoplay_result> step(hokm__main& table, double dt);

private:
    enum class Wanted { none, cut, trump, card, end_ok };
    Wanted wanted(hokm__main& table) const;
    void act(hokm__main& table, Wanted w);

    hokm::Shuffler rng_;
    double pause_;
    Wanted waiting_for_ = Wanted::none;
    double waited_ = 0;
    std::optional<autoplay_result> result_;
};

// A whole run of unattended games: from the lobby it asks for quick play (through `ask`, when the
// session is up and no search is under way per `searching`), and at a table it plays with
// table_autoplay. Used by the headless program and by the end-to-end tests alike.
class autoplay_session {
public:
    autoplay_session(mysocket& core, std::function<bool()> searching, std::function<void()> ask, std::uint64_t seed)
        : core_(core), searching_(std::move(searching)), ask_(std::move(ask)), table_(seed) {}
    // One frame; a finished game's result once it is confirmed.
    std::optional<autoplay_result> frame(double dt);
    // The table being played, or null in the lobby.
    hokm__main* table() const;

private:
    mysocket& core_;
    std::function<bool()> searching_;
    std::function<void()> ask_;
    table_autoplay table_;
    double idle_ = 0;
};

}  // namespace kestrelo

#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "hokm/shuffle.h"

namespace kestrelo {

class hokm__main;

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

}  // namespace kestrelo

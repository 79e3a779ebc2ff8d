#pragma once

// How a bot (or a player whose time ran out) cuts, names the trump and plays. A bot sees only what
// its seat sees at the table: its own hand, the trump, the cards played so far in this hand, the
// counts and the table's rules; never another seat's cards. The engine builds the view from its
// state, and a client can build the same view from its own table. Every decision is a function of
// the view and the generator, so a recorded seed replays the same choices.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "hokm/hand.h"
#include "hokm/scoring.h"
#include "hokm/seats.h"
#include "hokm/shuffle.h"
#include "hokm/trick.h"

namespace hokm {

namespace bot {
struct SearchSettings;
}

struct SeatPlay {
    int seat = kNoSeat;
    int code = 0;  // natural

    bool operator==(const SeatPlay&) const = default;
};

struct SeatView {
    int seat = kNoSeat;             // own seat (any consistent seat numbering: server or local)
    int hokm = kHokmNotChosen;      // trump value
    Hand hand;                      // own cards, sorted under `hokm`; while the trump is being
                                    // named, the hakem's first five
    std::vector<SeatPlay> played;   // every card played in this hand so far, in play order,
                                    // including the trick on the table
    std::vector<SeatPlay> trick;    // the trick on the table, in play order (empty: own lead)
    int leader = kNoSeat;           // seat that led (or leads) the trick on the table
    int hakem = kNoSeat;
    TeamCounts tricks{};            // tricks of team 0 and team 1 in this hand
    TeamCounts hands{};             // hands of team 0 and team 1 in this game
    ScoringRules rules;             // the table's goal and scoring variants

    int partner() const { return partner_of(seat); }
    int team() const { return team_of(seat); }

    bool operator==(const SeatView&) const = default;
};

// How well a bot plays. Beginners' tables get easy bots.
enum class Strength { easy, normal, strong };
inline constexpr std::array<Strength, 3> kStrengths{Strength::easy, Strength::normal, Strength::strong};

const char* strength_name(Strength s);
std::optional<Strength> strength_from_name(std::string_view name);

// A cut position, 0..51.
int bot_cut(Shuffler& rng);

// The trump value from the hakem's first five (natural codes): the longest and strongest suit, or
// a no-trump mode when `sna` is on and the five suit it. Every strength names it alike: played out
// over many deals, this choice loses next to nothing against the best one for the five.
int bot_trump(std::span<const int> first_five, bool sna);

// A legal card (natural code) of the view's hand for the trick on the table; 0 when the hand is
// empty.
int bot_play(const SeatView& view, Strength strength, Shuffler& rng);
// The strong bots' card with other search settings (bot_search.h), for measuring them.
int bot_play(const SeatView& view, const bot::SearchSettings& search, Shuffler& rng);

}  // namespace hokm

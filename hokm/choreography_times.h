#pragma once

#include <cstdint>

#include "hokm/game_engine.h"

// How long the table animates after each game message before the next move can come, in ms: the
// service opens a move this long after the message that leads to it (a person's clock counts from
// then, so it never runs while his table still animates; a bot pauses after it), and the client
// dates its clock the same way. The figures are the table's own choreography, measured in virtual
// time (a fifth of a second to spare where the measure was a little shorter); e2e_turn_clock_test
// fails when the choreography and these drift more than half a second apart.
namespace hokm::choreography {

inline constexpr std::int64_t kAceThrowMs = 655;     // each card of the ace deal
inline constexpr std::int64_t kAceSettleMs = 8300;   // the exchange, the gathering and the spread
inline constexpr std::int64_t kAfterCutMs = 7352;    // the cut and the first five cards
inline constexpr std::int64_t kAfterCutAtZeroMs = 5715;
inline constexpr std::int64_t kTrumpToHandMs = 8700; // the hakem's own trump, to the deal's pause for his cards
inline constexpr std::int64_t kAfterTrumpMs = 28550; // the rest of the deal, sorting the hand, to the first lead
inline constexpr std::int64_t kAfterCardMs = 1000;
inline constexpr std::int64_t kAfterTrickMs = 3500;
inline constexpr std::int64_t kAfterHandMs = 9950;   // the hand's end, the new dealer's deck and the spread

// Service side only: a request on its way when the time runs out, and the bots' thinking.
inline constexpr std::int64_t kGraceMs = 1000;
inline constexpr std::int64_t kBotCutMs = 1500, kBotTrumpMs = 2500, kBotCardMs = 1200;

// The ace deal of `cards` cards, thrown one by one, then settled and spread for the cut.
constexpr std::int64_t ace_deal_ms(std::int64_t cards) { return kAceThrowMs * cards + kAceSettleMs; }

constexpr std::int64_t bot_pause_ms(Phase phase) {
    return phase == Phase::cut ? kBotCutMs : phase == Phase::trump ? kBotTrumpMs : kBotCardMs;
}

}  // namespace hokm::choreography

#pragma once

// The first policy the bots played: legal, remembers played cards and voids, sensible in simple
// spots. Kept unchanged as the yardstick the arena measures the others against.

#include <span>

#include "hokm/bot_policy.h"

namespace hokm {

int today_trump(std::span<const int> first_five, bool sna, Shuffler& rng);
int today_play(const SeatView& view, Shuffler& rng);

}  // namespace hokm

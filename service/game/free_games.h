#pragma once

#include "net/record.h"
#include "service/config.h"

namespace service {

// The `fglist` answer: one title per free-game kind in the asked language (1 English, 2 Persian,
// 3 Farsi; anything else reads as English), and five numbers per title: hands, winner's score,
// loser's score, winner's chips, loser's chips. The numbers come from stake row 0, the stake quick
// games are played at, so the list and the stake table never disagree.
net::OrderedJson free_game_list(const GameSettings& settings, int lang);

}  // namespace service

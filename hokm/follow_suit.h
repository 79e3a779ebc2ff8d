#pragma once

// The follow-suit rule: a card that does not lead must be of the led suit while the hand still
// holds that suit. Nothing else restricts a play, whatever the trump or no-trump mode.

#include <vector>

#include "hokm/hand.h"
#include "hokm/trick.h"

namespace hokm {

// `led_suit` is kNoSuit when the play leads the trick. This is the client's stop-sign test: it
// looks only at the suit.
bool follows_suit(const Hand& hand, int suit, int led_suit);

// The led suit for the next play, from the running play number and the trick so far.
constexpr int led_suit_for(int card_counter, const TrickState& trick) {
    return leads_trick(card_counter) ? kNoSuit : trick.zamine;
}

// A card the player holds and may play now.
bool is_legal_play(const Hand& hand, int natural_code, int led_suit);

// The cards of the hand that may be played now, in the hand's order.
std::vector<int> legal_cards(const Hand& hand, int led_suit);

}  // namespace hokm

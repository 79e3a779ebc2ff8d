/*
 * Applies the follow-suit rule in two forms: a test of one card, and a list of playable cards that
 * falls back to the whole hand on a lead or a void.
 */
#include "hokm/follow_suit.h"

namespace hokm {

bool follows_suit(const Hand& hand, int suit, int led_suit) {
    return led_suit == kNoSuit || suit == led_suit || !hand.holds_suit(led_suit);
}

bool is_legal_play(const Hand& hand, int natural_code, int led_suit) {
    return hand.contains(natural_code) && follows_suit(hand, suit_of(natural_code), led_suit);
}

std::vector<int> legal_cards(const Hand& hand, int led_suit) {
    if (led_suit != kNoSuit && hand.holds_suit(led_suit)) return hand.suit(led_suit);
    return hand.cards();
}

}  // namespace hokm

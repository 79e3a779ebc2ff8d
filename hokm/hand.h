#pragma once

// The cards a player holds, one list per suit, each from high to low on the ordering scale of the
// trump value; and the order and slots in which the client lays the hand out.

#include <array>
#include <span>
#include <vector>

#include "hokm/cards.h"

namespace hokm {

class Hand {
public:
    explicit Hand(int hokm = kHokmNotChosen) : hokm_(hokm) {}

    // Adds the cards in the order given; see add().
    static Hand sorted(std::span<const int> natural_codes, int hokm);

    // Inserts before the first card of its suit whose ordering rank is lower, else at the end.
    // Invalid codes are ignored.
    void add(int natural_code);
    // Takes out the card; false when it is not held.
    bool remove(int natural_code);

    int hokm() const { return hokm_; }
    const std::vector<int>& suit(int s) const;
    bool holds_suit(int s) const { return !suit(s).empty(); }
    bool contains(int natural_code) const;
    int size() const;
    bool empty() const { return size() == 0; }
    // Every card, suit 0 to 3, each suit high to low.
    std::vector<int> cards() const;

    bool operator==(const Hand&) const = default;

private:
    int hokm_;
    std::array<std::vector<int>, kSuits> suits_;
};

inline constexpr int kHandSlots = 13;

// The order of the suits on screen. Starting from the trump suit (suit 0 under no trump), the
// suits run a, a+1, a+2, a+3; once the hand holds suit a but not a+1 the order becomes
// a, a+1, a+3, a+2 and `khkh` keeps it so for the rest of the hand.
struct SuitOrder {
    std::array<int, kSuits> suits{};
    bool khkh = false;
};
SuitOrder suit_order(const Hand& hand, bool khkh);

// First of the 13 slots, so that n cards sit centred.
constexpr int first_slot(int n) { return (kHandSlots - (n < 0 ? 0 : n > kHandSlots ? kHandSlots : n)) / 2; }

struct SlotCard {
    int code = 0;  // natural
    int slot = 0;  // 0..12, left to right
};
// Cards left to right: suits in `order`, each high to low.
std::vector<SlotCard> hand_layout(const Hand& hand, const SuitOrder& order);

}  // namespace hokm

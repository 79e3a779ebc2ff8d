/*
 * Holds a hand as one list per suit, sorted from high to low under the hand's trump mode, and
 * derives suit order and card slots from it. Insertion keeps the lists sorted, so reading and
 * layout need no sort. Invalid codes are ignored or answered with false.
 */
#include "hokm/hand.h"

#include <algorithm>

namespace hokm {

Hand Hand::sorted(std::span<const int> natural_codes, int hokm) {
    Hand h(hokm);
    for (int c : natural_codes) h.add(c);
    return h;
}

void Hand::add(int natural_code) {
    if (!is_valid_code(natural_code)) return;
    auto& list = suits_[suit_of(natural_code)];
    const int rank = ordering_rank(rank_of(natural_code), hokm_);
    // Inserts before the first lower card. With 10 and 5 held, a 7 goes before the 5; with no
    // lower card it goes last.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](int c) { return ordering_rank(rank_of(c), hokm_) < rank; });
    list.insert(at, natural_code);
}

bool Hand::remove(int natural_code) {
    if (!is_valid_code(natural_code)) return false;
    auto& list = suits_[suit_of(natural_code)];
    const auto at = std::find(list.begin(), list.end(), natural_code);
    if (at == list.end()) return false;
    list.erase(at);
    return true;
}

const std::vector<int>& Hand::suit(int s) const {
    static const std::vector<int> none;
    return s >= 0 && s < kSuits ? suits_[s] : none;
}

bool Hand::contains(int natural_code) const {
    // An invalid code becomes kNoSuit, for which suit gives an empty list.
    const auto& list = suit(is_valid_code(natural_code) ? suit_of(natural_code) : kNoSuit);
    return std::find(list.begin(), list.end(), natural_code) != list.end();
}

int Hand::size() const {
    int n = 0;
    for (const auto& list : suits_) n += static_cast<int>(list.size());
    return n;
}

std::vector<int> Hand::cards() const {
    std::vector<int> out;
    for (const auto& list : suits_) out.insert(out.end(), list.begin(), list.end());
    return out;
}

SuitOrder suit_order(const Hand& hand, bool khkh) {
    // The order starts from the trump suit, or from suit 0 without one.
    const int a = is_trump_suit(hand.hokm()) ? hand.hokm() : 0;
    const auto at = [a](int k) { return (a + k) % kSuits; };
    SuitOrder o;
    // With a+1 missing, a and a+2 would sit side by side; the swap puts a+3 between them.
    o.khkh = khkh || (hand.holds_suit(a) && !hand.holds_suit(at(1)));
    o.suits = o.khkh ? std::array<int, kSuits>{a, at(1), at(3), at(2)}
                     : std::array<int, kSuits>{a, at(1), at(2), at(3)};
    return o;
}

// Slots are consecutive across suits, starting at a slot that depends on the hand's size.
std::vector<SlotCard> hand_layout(const Hand& hand, const SuitOrder& order) {
    std::vector<SlotCard> out;
    int slot = first_slot(hand.size());
    for (int s : order.suits)
        for (int c : hand.suit(s)) out.push_back({c, slot++});
    return out;
}

}  // namespace hokm

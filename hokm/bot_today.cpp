#include "hokm/bot_today.h"

#include <algorithm>
#include <array>

#include "hokm/follow_suit.h"

namespace hokm {

namespace {

// What a seat can work out from the cards it has seen.
struct Knowledge {
    int hokm = kHokmNotChosen;
    // Cards of each suit neither in the own hand nor played yet, by ordering rank.
    std::array<std::vector<int>, kSuits> unseen;
    // void_in[seat][suit]: the seat has shown it holds none of the suit.
    std::array<std::array<bool, kSuits>, kSeats> void_in{};

    int ord(int code) const { return ordering_rank(rank_of(code), hokm); }
    int top_unseen(int suit) const {
        const auto& u = unseen[static_cast<std::size_t>(suit)];
        return u.empty() ? 0 : *std::max_element(u.begin(), u.end());
    }
    bool trumps_out() const { return is_trump_suit(hokm) && !unseen[static_cast<std::size_t>(hokm)].empty(); }
};

Knowledge learn(const SeatView& v) {
    Knowledge k;
    k.hokm = v.hokm;
    std::array<std::array<bool, kAce + 1>, kSuits> seen{};
    for (int c : v.hand.cards()) seen[static_cast<std::size_t>(suit_of(c))][static_cast<std::size_t>(rank_of(c))] = true;
    int led = kNoSuit;
    for (std::size_t i = 0; i < v.played.size(); ++i) {
        const SeatPlay& p = v.played[i];
        if (!is_valid_code(p.code)) continue;
        seen[static_cast<std::size_t>(suit_of(p.code))][static_cast<std::size_t>(rank_of(p.code))] = true;
        if (i % kPlaysPerTrick == 0) {
            led = suit_of(p.code);
        } else if (suit_of(p.code) != led && p.seat >= 0 && p.seat < kSeats) {
            k.void_in[static_cast<std::size_t>(p.seat)][static_cast<std::size_t>(led)] = true;
        }
    }
    for (int s = 0; s < kSuits; ++s)
        for (int r = kLowRank; r <= kAce; ++r)
            if (!seen[static_cast<std::size_t>(s)][static_cast<std::size_t>(r)])
                k.unseen[static_cast<std::size_t>(s)].push_back(ordering_rank(r, v.hokm));
    return k;
}

// Lowest / highest card of a list by ordering rank.
int lowest(const std::vector<int>& cards, const Knowledge& k) {
    return *std::min_element(cards.begin(), cards.end(), [&](int a, int b) { return k.ord(a) < k.ord(b); });
}
int highest(const std::vector<int>& cards, const Knowledge& k) {
    return *std::max_element(cards.begin(), cards.end(), [&](int a, int b) { return k.ord(a) < k.ord(b); });
}

// A low card to throw away: from the shortest side suit, never a card that would win its suit
// later, and a trump only when nothing else is left.
int discard(const SeatView& v, const Knowledge& k) {
    int best = 0, best_key = 1 << 30;
    for (int s = 0; s < kSuits; ++s) {
        const auto& list = v.hand.suit(s);
        if (list.empty()) continue;
        const int low = list.back();  // high to low
        int key = static_cast<int>(list.size()) * 20 + k.ord(low);
        if (s == v.hokm) key += 1000;
        if (k.ord(low) > k.top_unseen(s)) key += 500;  // the lowest is a sure winner: keep the suit
        if (key < best_key) {
            best_key = key;
            best = low;
        }
    }
    return best;
}

// Seats still to play after the own card in this trick.
std::vector<int> still_to_play(const SeatView& v) {
    std::vector<int> out;
    int seat = v.seat;
    for (std::size_t n = v.trick.size() + 1; n < kPlaysPerTrick; ++n) {
        seat = next_seat(seat);
        out.push_back(seat);
    }
    return out;
}

// Whether the card now winning the trick can still be beaten by a seat after the own seat.
bool could_be_beaten(const SeatView& v, const Knowledge& k, const TrickState& t, const std::vector<int>& after) {
    const bool any_opponent_after =
        std::any_of(after.begin(), after.end(), [&](int s) { return team_of(s) != v.team(); });
    if (!any_opponent_after) return false;
    if (t.borideh) return k.top_unseen(k.hokm) > t.win_rank;
    if (k.top_unseen(t.zamine) > t.win_rank) return true;
    // A side suit can be trumped by an opponent who has shown a void in it.
    if (!k.trumps_out() || t.zamine == k.hokm) return false;
    return std::any_of(after.begin(), after.end(), [&](int s) {
        return team_of(s) != v.team() && k.void_in[static_cast<std::size_t>(s)][static_cast<std::size_t>(t.zamine)];
    });
}

int lead(const SeatView& v, const Knowledge& k, Shuffler& rng) {
    const auto opponents_void = [&](int s) {
        return k.void_in[static_cast<std::size_t>(next_seat(v.seat))][static_cast<std::size_t>(s)] ||
               k.void_in[static_cast<std::size_t>(previous_seat(v.seat))][static_cast<std::size_t>(s)];
    };
    // 1. Sure winners in side suits, while no opponent can trump them.
    int best = 0, best_len = -1;
    for (int s = 0; s < kSuits; ++s) {
        const auto& list = v.hand.suit(s);
        if (list.empty() || s == v.hokm) continue;
        if (k.ord(list.front()) < k.top_unseen(s)) continue;
        if (k.trumps_out() && opponents_void(s)) continue;
        if (static_cast<int>(list.size()) > best_len) {
            best_len = static_cast<int>(list.size());
            best = list.front();
        }
    }
    if (best) return best;
    // 2. Draw trumps with a sure trump while holding at least as many as are still out.
    if (is_trump_suit(v.hokm)) {
        const auto& trumps = v.hand.suit(v.hokm);
        if (!trumps.empty() && k.trumps_out() && k.ord(trumps.front()) > k.top_unseen(v.hokm) &&
            trumps.size() >= k.unseen[static_cast<std::size_t>(v.hokm)].size())
            return trumps.front();
    }
    // 3. Low from the longest side suit (ties drawn at random), else the lowest trump.
    std::vector<int> longest;
    std::size_t len = 0;
    for (int s = 0; s < kSuits; ++s) {
        const auto& list = v.hand.suit(s);
        if (list.empty() || s == v.hokm) continue;
        if (list.size() > len) {
            len = list.size();
            longest.clear();
        }
        if (list.size() == len) longest.push_back(s);
    }
    if (!longest.empty()) {
        const int s = longest[static_cast<std::size_t>(rng.below(longest.size()))];
        return v.hand.suit(s).back();
    }
    const auto& trumps = v.hand.suit(v.hokm);
    return k.ord(trumps.front()) > k.top_unseen(v.hokm) ? trumps.front() : trumps.back();
}

int follow(const SeatView& v, const Knowledge& k, const std::vector<int>& legal) {
    TrickState t;
    for (std::size_t i = 0; i < v.trick.size(); ++i)
        t = play_card(t, i == 0, v.trick[i].seat, v.trick[i].code, v.hokm);
    const std::vector<int> after = still_to_play(v);
    const bool partner_winning = t.win_player == v.partner();
    const bool partner_safe = partner_winning && !could_be_beaten(v, k, t, after);

    const auto wins = [&](int c) { return play_card(t, false, v.seat, c, v.hokm).win_player == v.seat; };
    std::vector<int> winners;
    for (int c : legal)
        if (wins(c)) winners.push_back(c);

    const bool following = suit_of(legal.front()) == t.zamine && v.hand.holds_suit(t.zamine);
    if (following) {
        if (partner_safe || winners.empty()) return lowest(legal, k);
        if (after.empty()) return lowest(winners, k);
        // Win only with a card nobody after can beat; else keep the high cards for later.
        std::vector<int> sure;
        for (int c : winners) {
            TrickState mine = play_card(t, false, v.seat, c, v.hokm);
            if (!could_be_beaten(v, k, mine, after)) sure.push_back(c);
        }
        if (!sure.empty()) return lowest(sure, k);
        if (partner_winning) return lowest(legal, k);
        // Second in hand plays low; third plays its highest to push out the last opponent's cards.
        return after.size() == 1 ? highest(winners, k) : lowest(legal, k);
    }

    // Void in the led suit.
    if (partner_safe || (partner_winning && after.empty())) return discard(v, k);
    std::vector<int> trump_winners;
    for (int c : winners)
        if (suit_of(c) == v.hokm) trump_winners.push_back(c);
    if (!trump_winners.empty()) {
        // Trump low when it pays: the opponents hold the trick and the partner is not winning.
        if (!partner_winning) return lowest(trump_winners, k);
    }
    return discard(v, k);
}

}  // namespace

int today_trump(std::span<const int> first_five, bool sna, Shuffler& rng) {
    // Twice the points, so every score is an integer: length counts most, then honours.
    std::array<int, kSuits> score{};
    const auto honour = [](int rank) { return rank == kAce ? 6 : rank == kKing ? 4 : rank == kQueen ? 2 : rank == kJack ? 1 : 0; };
    std::size_t longest = 0;
    std::array<std::size_t, kSuits> len{};
    for (int c : first_five) {
        if (!is_valid_code(c)) continue;
        const auto s = static_cast<std::size_t>(suit_of(c));
        score[s] += 5 + honour(rank_of(c));
        longest = std::max(longest, ++len[s]);
    }
    const int best = *std::max_element(score.begin(), score.end());
    std::vector<int> ties;
    for (int s = 0; s < kSuits; ++s)
        if (score[static_cast<std::size_t>(s)] == best) ties.push_back(s);
    const int suit = ties[static_cast<std::size_t>(rng.below(ties.size()))];

    if (sna && longest <= 2) {
        // No trump when the five are top cards on one of the three scales.
        int mode = kNoSuit, mode_score = 0;
        for (int m : {kSaras, kNaras, kTaknaras}) {
            int sc = 0;
            for (int c : first_five) {
                if (!is_valid_code(c)) continue;
                const int o = ordering_rank(rank_of(c), m);
                sc += o == kAce ? 6 : o == kKing ? 3 : o == kQueen ? 1 : 0;
            }
            if (sc > mode_score) {
                mode_score = sc;
                mode = m;
            }
        }
        if (mode_score >= 14) return mode;
    }
    return suit;
}

int today_play(const SeatView& view, Shuffler& rng) {
    const int led = view.trick.empty() ? kNoSuit : suit_of(view.trick.front().code);
    const std::vector<int> legal = legal_cards(view.hand, led);
    if (legal.empty()) return 0;
    if (legal.size() == 1) return legal.front();
    const Knowledge k = learn(view);
    const int c = led == kNoSuit ? lead(view, k, rng) : follow(view, k, legal);
    return std::find(legal.begin(), legal.end(), c) != legal.end() ? c : lowest(legal, k);
}

}  // namespace hokm

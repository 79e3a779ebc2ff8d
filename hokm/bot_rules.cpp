#include "hokm/bot_rules.h"

#include <algorithm>
#include <array>

#include "hokm/bot_world.h"

namespace hokm::bot {

namespace {

bool is_master(const Facts& f, int b) { return (f.unseen & above(b)) == 0; }

template <class Rng>
class Player {
public:
    Player(const Facts& f, const Skill& skill, Rng& rng) : f_(f), skill_(skill), rng_(rng) {
        us_ = f.team();
        if (f.trump >= 0) trumps_ = f.mine & lane(f.trump);
        trumps_out_ = f.trump >= 0 && (f.unseen & lane(f.trump));
        opponents_trump_ = trumps_out_ && !(f.is_void(next_seat(f.me), f.trump) && f.is_void(previous_seat(f.me), f.trump));
    }

    int play() { return f_.n == 0 ? lead() : follow(); }

private:
    // Whether card w, winning the trick, can be beaten by an opponent after the own seat, as far as
    // the seat knows for certain: any higher card unseen, or an opponent shown void who may ruff.
    bool could_be_beaten(int w) const {
        bool opp_after = false, void_after = false;
        int q = f_.me;
        for (int k = f_.n + 1; k < kPlaysPerTrick; ++k) {
            q = next_seat(q);
            if (team_of(q) == us_) continue;
            opp_after = true;
            void_after = void_after || f_.is_void(q, f_.led);
        }
        if (!opp_after) return false;
        if (bit_suit(w) == f_.trump) return (f_.unseen & lane(f_.trump) & above(w)) != 0;
        if (f_.unseen & above(w)) return true;
        if (!trumps_out_ || f_.led == f_.trump) return false;
        return void_after;
    }

    int partner_promised_suit() const {
        const int b = f_.promised[static_cast<std::size_t>(f_.partner())];
        return skill_.signals && b >= 0 ? bit_suit(b) : kNoSuit;
    }

    // ---- leads ---------------------------------------------------------------------------------

    int draw_trumps() const {
        if (!trumps_ || !(skill_.draw_trumps ? opponents_trump_ : trumps_out_)) return -1;
        const CardSet out_trumps = f_.unseen & lane(f_.trump);
        const int mine = count(trumps_), out = count(out_trumps);
        const int best = top(trumps_);
        const bool master = is_master(f_, best);
        if (!skill_.draw_trumps) return master && mine >= out ? best : -1;
        // Draw while holding at least half of what is out, or the best trump and a second one.
        const bool hakem_side = team_of(f_.hakem) == us_;
        const bool draw = mine >= out || (master && mine >= 2 && (hakem_side || 2 * mine >= out)) ||
                          (hakem_side && mine >= 4 && 2 * mine >= out + 1);
        if (!draw) return -1;
        if (master) return best;
        if (mine < 4) return -1;
        // The top of a touching pair forces the one card above out; else pull with the lowest.
        const CardSet rest = trumps_ & ~one(best);
        if (rest && !(f_.unseen & below(best) & above(top(rest))) && count(out_trumps & above(best)) == 1) return best;
        return bottom(trumps_);
    }

    // The best card of the longest side suit whose best card is ours, unless an opponent shown
    // void there may ruff it.
    int cash() const {
        int pick = -1, pick_len = -1;
        for (int s = 0; s < kSuits; ++s) {
            const CardSet cards = f_.mine & lane(s);
            if (s == f_.trump || !cards) continue;
            const int b = top(cards);
            if (!is_master(f_, b)) continue;
            if (trumps_out_ && (f_.is_void(next_seat(f_.me), s) || f_.is_void(previous_seat(f_.me), s))) continue;
            if (count(cards) > pick_len) {
                pick_len = count(cards);
                pick = b;
            }
        }
        return pick;
    }

    int lead() {
        if (skill_.draw_trumps) {
            if (const int b = draw_trumps(); b >= 0) return b;
            if (const int b = cash(); b >= 0) return b;
        } else {
            if (const int b = cash(); b >= 0) return b;
            if (const int b = draw_trumps(); b >= 0) return b;
        }
        // Towards the partner's promised winner.
        if (const int s = partner_promised_suit(); s != kNoSuit && (f_.mine & lane(s))) return bottom(f_.mine & lane(s));
        if (skill_.trump_lead && opponents_trump_ && count(trumps_) >= 3 && team_of(f_.hakem) == us_) return bottom(trumps_);
        // Low from the longest side suit, ties drawn at random; else the trumps.
        std::array<int, kSuits> longest{};
        int n = 0, len = 0;
        for (int s = 0; s < kSuits; ++s) {
            const int l = count(f_.mine & lane(s));
            if (s == f_.trump || l == 0) continue;
            if (l > len) {
                len = l;
                n = 0;
            }
            if (l == len) longest[static_cast<std::size_t>(n++)] = s;
        }
        if (n > 0) return bottom(f_.mine & lane(longest[n == 1 ? 0 : rng_.below(static_cast<unsigned>(n))]));
        const int hi = top(trumps_);
        return is_master(f_, hi) ? hi : bottom(trumps_);
    }

    // ---- following -----------------------------------------------------------------------------

    int follow() const {
        const int led = f_.led;
        const CardSet suit = f_.mine & lane(led);
        const int after = kPlaysPerTrick - 1 - f_.n;
        const bool partner_wins = team_of(f_.win_seat) == us_;
        const int w = f_.win_bit;
        const bool partner_safe = partner_wins && !could_be_beaten(w);

        if (suit) {
            const CardSet winners = beats(top(suit), w, f_.trump) ? suit & above(w) : 0;
            if (partner_safe || !winners) return bottom(suit);
            if (after == 0) return bottom(winners);
            // The cheapest card nobody after can beat.
            for (CardSet c = winners; c; c &= c - 1)
                if (!could_be_beaten(bottom(c))) return bottom(c);
            if (partner_wins) return bottom(suit);
            // Third hand high: push the last seat's honours out; second hand low.
            return after == 1 ? top(winners) : bottom(suit);
        }

        const CardSet ruffs = trumps_ ? (bit_suit(w) == f_.trump ? trumps_ & above(w) : trumps_) : 0;
        if (partner_safe || (partner_wins && after == 0)) return discard();
        if (skill_.protect_partner && partner_wins && after == 1 && ruffs) {
            // The last seat may beat the partner: ruff, high enough when it may over-ruff.
            if (!f_.is_void(next_seat(f_.me), led)) return bottom(ruffs);
            for (CardSet c = ruffs; c; c &= c - 1)
                if (!(f_.unseen & lane(f_.trump) & above(bottom(c)))) return bottom(c);
            return discard();
        }
        // A low lead may fall to the partner; the trump keeps for later.
        if (skill_.second_hand_keeps && f_.n == 1 && (f_.unseen & above(w))) return discard();
        if (ruffs && !partner_wins) return bottom(ruffs);
        return discard();
    }

    // The lowest card of the shortest suit, keeping a suit whose lowest card wins and the trumps.
    // With signals, the first discard may be a spare high card of a suit whose best card we hold,
    // and is never a high card of a suit whose best card we do not hold, while a low one will do.
    int discard() const {
        const bool first = skill_.signals && !(f_.shown[static_cast<std::size_t>(f_.me)] & ~lane(f_.led));
        if (first) {
            for (int s = 0; s < kSuits; ++s) {
                const CardSet cards = f_.mine & lane(s);
                if (s == f_.trump || count(cards) < 3 || !is_master(f_, top(cards))) continue;
                const int spare = top(cards & ~one(top(cards)));
                if (bit_rank(spare) >= kSignalRank && !is_master(f_, spare)) return spare;
            }
        }
        int best = -1, best_key = 1 << 30;
        for (int s = 0; s < kSuits; ++s) {
            const CardSet cards = f_.mine & lane(s);
            if (!cards) continue;
            const int low = bottom(cards);
            int key = count(cards) * 20 + bit_rank(low);
            if (s == f_.trump) key += 1000;
            if (is_master(f_, low)) key += 500;
            if (first && s != f_.trump && bit_rank(low) >= kSignalRank && !is_master(f_, top(cards))) key += 200;
            if (key < best_key) {
                best_key = key;
                best = low;
            }
        }
        return best;
    }

    const Facts& f_;
    const Skill& skill_;
    Rng& rng_;
    int us_ = 0;
    bool trumps_out_ = false, opponents_trump_ = false;
    CardSet trumps_ = 0;
};

}  // namespace

template <class Rng>
int rules_play(const Facts& f, const Skill& skill, Rng& rng) {
    CardSet legal = f.mine;
    if (f.n > 0 && (f.mine & lane(f.led))) legal = f.mine & lane(f.led);
    if (!legal) return -1;
    Player<Rng> p(f, skill, rng);
    const int b = p.play();
    return (legal & one(b)) ? b : bottom(legal);
}

template int rules_play<Shuffler>(const Facts&, const Skill&, Shuffler&);
template int rules_play<FastRng>(const Facts&, const Skill&, FastRng&);

int rules_trump(std::span<const int> five, bool sna) {
    // Length counts most, then the honours; ties go to the lower suit.
    std::array<int, kSuits> score{};
    std::array<int, kSuits> len{};
    const auto honour = [](int rank) { return rank == kAce ? 6 : rank == kKing ? 4 : rank == kQueen ? 2 : rank == kJack ? 1 : 0; };
    int longest = 0;
    for (int c : five) {
        if (!is_valid_code(c)) continue;
        const auto s = static_cast<std::size_t>(suit_of(c));
        score[s] += 5 + honour(rank_of(c));
        longest = std::max(longest, ++len[s]);
    }
    int suit = 0;
    for (int s = 1; s < kSuits; ++s)
        if (score[static_cast<std::size_t>(s)] > score[static_cast<std::size_t>(suit)]) suit = s;
    if (sna && longest <= 2) {
        // No trump when the five are top cards on one of the three scales.
        int mode = kNoSuit, mode_score = 0;
        for (int m : {kSaras, kNaras, kTaknaras}) {
            int sc = 0;
            for (int c : five) {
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

}  // namespace hokm::bot

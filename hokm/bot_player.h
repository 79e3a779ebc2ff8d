#pragma once

// The bots' card play by rule (bot_rules.h), written once over what the seat knows, so that the
// same rules decide a bot's card from its view and the other players' cards in the strong bots'
// play-outs. `Seen` is Facts (bot_facts.h) or a seat of an open deal (bot_world.h); the rules read
// of it only what the seat itself knows:
//   members  me, n, led, win_seat, win_bit, trump, hakem, mine, unseen
//   methods  is_void(seat, suit), voids_of(seat), promised_card(seat), shown_by(seat)

#include <array>

#include "hokm/bot_cards.h"
#include "hokm/bot_rules.h"

// The play-outs ask these rules for tens of millions of cards: inlined whole into their loop, the
// rules with no skill lose every test of a skill.
#define HOKM_RULES_INLINE [[gnu::always_inline]] inline

namespace hokm::bot {

template <class Seen, class Rng>
class Player {
public:
    Player(const Seen& f, const Skill& skill, Rng& rng) : f_(f), skill_(skill), rng_(rng) {
        us_ = team_at(f.me);
    }

    HOKM_RULES_INLINE int play() { return f_.n == 0 ? lead() : follow(); }
    // The same, for a caller that knows whether the seat leads.
    HOKM_RULES_INLINE int play_lead() { return lead(); }
    HOKM_RULES_INLINE int play_follow() const { return follow(); }

private:
    // Worked out where they are asked, not for every card: most plays never ask.
    HOKM_RULES_INLINE CardSet trumps() const { return f_.trump >= 0 ? f_.mine & lane(f_.trump) : 0; }
    HOKM_RULES_INLINE bool trumps_out() const { return f_.trump >= 0 && (f_.unseen & lane(f_.trump)); }
    HOKM_RULES_INLINE bool opponents_trump() const {
        return trumps_out() && !(f_.is_void(seat_after(f_.me), f_.trump) && f_.is_void(seat_before(f_.me), f_.trump));
    }

    bool is_master(int b) const { return (f_.unseen & above(b)) == 0; }

    // Whether card w, winning the trick, can be beaten by an opponent after the own seat, as far as
    // the seat knows for certain: any higher card unseen, or an opponent shown void who may ruff.
    HOKM_RULES_INLINE bool could_be_beaten(int w) const {
        if (f_.n >= kPlaysPerTrick - 1) return false;
        if (bit_suit(w) == f_.trump) return (f_.unseen & lane(f_.trump) & above(w)) != 0;
        if (f_.unseen & above(w)) return true;
        return ruff_after();
    }

    // Whether an opponent after this seat, shown void in the led side suit, may ruff.
    HOKM_RULES_INLINE bool ruff_after() const {
        if (!trumps_out() || f_.led == f_.trump) return false;
        // The seats after this one are an opponent, the partner, the other opponent.
        return f_.is_void(seat_after(f_.me), f_.led) || (f_.n == 0 && f_.is_void(seat_before(f_.me), f_.led));
    }

    HOKM_RULES_INLINE int partner_promised_suit() const {
        const int b = f_.promised_card(partner_at(f_.me));
        return skill_.signals && b >= 0 ? bit_suit(b) : kNoSuit;
    }

    // ---- leads ---------------------------------------------------------------------------------

    HOKM_RULES_INLINE int draw_trumps() const {
        if (!trumps() || !(skill_.draw_trumps ? opponents_trump() : trumps_out())) return -1;
        const CardSet out_trumps = f_.unseen & lane(f_.trump);
        const int mine = count(trumps()), out = count(out_trumps);
        const int best = top(trumps());
        const bool master = is_master(best);
        if (!skill_.draw_trumps) return master && mine >= out ? best : -1;
        // Draw while holding at least half of what is out, or the best trump and a second one.
        const bool hakem_side = team_at(f_.hakem) == us_;
        const bool draw = mine >= out || (master && mine >= 2 && (hakem_side || 2 * mine >= out)) ||
                          (hakem_side && mine >= 4 && 2 * mine >= out + 1);
        if (!draw) return -1;
        if (master) return best;
        if (mine < 4) return -1;
        // The top of a touching pair forces the one card above out; else pull with the lowest.
        const CardSet rest = trumps() & ~one(best);
        if (rest && !(f_.unseen & below(best) & above(top(rest))) && count(out_trumps & above(best)) == 1) return best;
        return bottom(trumps());
    }

    // The best card of the longest side suit whose best card is ours, unless an opponent shown
    // void there may ruff it.
    HOKM_RULES_INLINE int cash(const LaneCounts& len) const {
        unsigned eligible = masters() & ~(trumps_out() ? f_.voids_of(seat_after(f_.me)) | f_.voids_of(seat_before(f_.me)) : 0u);
        if (f_.trump >= 0) eligible &= ~(1u << f_.trump);
        if (!eligible) return -1;
        // The longest, the first of equals.
        int pick = -1, key = -1;
        for (int s = 0; s < kSuits; ++s) {
            const int k = ((eligible >> s) & 1u) ? len[s] * 4 + (3 - s) : -1;
            pick = k > key ? s : pick;
            key = k > key ? k : key;
        }
        return top(f_.mine & lane(pick));
    }

    // Suits whose best card left is ours. Within a suit, of two sets with no card in common the
    // greater number holds the higher card: the four lanes compared at once (a lane's top bit is
    // free, so a lane's borrow stays in it), an empty lane of ours never counting.
    HOKM_RULES_INLINE unsigned masters() const {
        constexpr CardSet high = 0x8000800080008000ull;
        const CardSet x = ((f_.mine | high) - f_.unseen) & (f_.mine + 0x7FFF7FFF7FFF7FFFull) & high;
        return static_cast<unsigned>(((x >> 15) & 1u) | ((x >> 30) & 2u) | ((x >> 45) & 4u) | ((x >> 60) & 8u));
    }

    HOKM_RULES_INLINE int lead() {
        const LaneCounts len(f_.mine);
        if (skill_.draw_trumps) {
            if (const int b = draw_trumps(); b >= 0) return b;
            if (const int b = cash(len); b >= 0) return b;
        } else {
            if (const int b = cash(len); b >= 0) return b;
            if (const int b = draw_trumps(); b >= 0) return b;
        }
        // Towards the partner's promised winner.
        if (const int s = partner_promised_suit(); s != kNoSuit && (f_.mine & lane(s))) return bottom(f_.mine & lane(s));
        if (skill_.trump_lead && opponents_trump() && count(trumps()) >= 3 && team_at(f_.hakem) == us_) return bottom(trumps());
        // Low from the longest side suit, ties drawn at random; else the trumps.
        std::array<int, kSuits> longest{};
        int n = 0, most = 0;
        for (int s = 0; s < kSuits; ++s) {
            const int l = len[s];
            if (s == f_.trump || l == 0) continue;
            if (l > most) {
                most = l;
                n = 0;
            }
            if (l == most) longest[static_cast<std::size_t>(n++)] = s;
        }
        if (n > 0) return bottom(f_.mine & lane(longest[n == 1 ? 0 : rng_.below(static_cast<unsigned>(n))]));
        const int hi = top(trumps());
        return is_master(hi) ? hi : bottom(trumps());
    }

    // ---- following -----------------------------------------------------------------------------

    HOKM_RULES_INLINE int follow() const {
        const int led = f_.led;
        const CardSet suit = f_.mine & lane(led);
        const int after = kPlaysPerTrick - 1 - f_.n;
        const bool partner_wins = team_at(f_.win_seat) == us_;
        const int w = f_.win_bit;
        const bool partner_safe = partner_wins && !could_be_beaten(w);

        if (suit) {
            const CardSet winners = beats(top(suit), w, f_.trump) ? suit & above(w) : 0;
            if (partner_safe || !winners) return bottom(suit);
            if (after == 0) return bottom(winners);
            // The cheapest card nobody after can beat: above every card of the suit still out, with
            // no ruff to fear.
            if (!ruff_after()) {
                const CardSet out = f_.unseen & lane(led);
                const CardSet sure = out ? winners & above(top(out)) : winners;
                if (sure) return bottom(sure);
            }
            if (partner_wins) return bottom(suit);
            // Third hand high: push the last seat's honours out; second hand low.
            return after == 1 ? top(winners) : bottom(suit);
        }

        const CardSet ruffs = trumps() ? (bit_suit(w) == f_.trump ? trumps() & above(w) : trumps()) : 0;
        if (partner_safe || (partner_wins && after == 0)) return discard();
        if (skill_.protect_partner && partner_wins && after == 1 && ruffs) {
            // The last seat may beat the partner: ruff, high enough when it may over-ruff.
            if (!f_.is_void(seat_after(f_.me), led)) return bottom(ruffs);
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
    HOKM_RULES_INLINE int discard() const {
        const LaneCounts len(f_.mine);
        const bool first = skill_.signals && !(f_.shown_by(f_.me) & ~lane(f_.led));
        if (first) {
            for (int s = 0; s < kSuits; ++s) {
                const CardSet cards = f_.mine & lane(s);
                if (s == f_.trump || len[s] < 3 || !is_master(top(cards))) continue;
                const int spare = top(cards & ~one(top(cards)));
                if (bit_rank(spare) >= kSignalRank && !is_master(spare)) return spare;
            }
        }
        int best = -1, best_key = 1 << 30;
        for (int s = 0; s < kSuits; ++s) {
            const CardSet cards = f_.mine & lane(s);
            if (!cards) continue;
            const int low = bottom(cards);
            int key = len[s] * 20 + bit_rank(low);
            if (s == f_.trump) key += 1000;
            if (is_master(low)) key += 500;
            if (first && s != f_.trump && bit_rank(low) >= kSignalRank && !is_master(top(cards))) key += 200;
            if (key < best_key) {
                best_key = key;
                best = low;
            }
        }
        return best;
    }

    const Seen& f_;
    const Skill skill_;
    Rng& rng_;
    int us_ = 0;
};

// The rules' card for the seat of `f`: a legal card (bit) of its hand, -1 when it holds none.
template <class Seen, class Rng>
HOKM_RULES_INLINE int play_by_rules(const Seen& f, const Skill& skill, Rng& rng) {
    CardSet legal = f.mine;
    if (f.n > 0 && (f.mine & lane(f.led))) legal = f.mine & lane(f.led);
    if (!legal) return -1;
    Player<Seen, Rng> p(f, skill, rng);
    const int b = p.play();
    return (legal & one(b)) ? b : bottom(legal);
}

}  // namespace hokm::bot

#undef HOKM_RULES_INLINE

#include "hokm/bot_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "hokm/bot_facts.h"
#include "hokm/bot_guess.h"
#include "hokm/bot_value.h"
#include "hokm/bot_world.h"

namespace hokm::bot {

namespace {

// Worth of a played-out hand to `team`: the game chance after it, and a little for every trick
// more, so that of two cards that both win (or both lose) the one that does it better is taken.
double worth(const World& w, int team, const HandValues& values) {
    const int mine = w.tricks[static_cast<std::size_t>(team)];
    const int theirs = w.tricks[static_cast<std::size_t>(other_team(team))];
    const bool won = mine >= kTricksToWinHand || (theirs < kTricksToWinHand && mine > theirs);
    const bool kot = won ? theirs == 0 : mine == 0;
    return values.of(won, kot) + 0.002 * (mine - theirs);
}

// The best the searching side can make of a deal's last tricks: its seats choose every card
// knowing the deal, the others play by the first policy drawing the lots of `rng`. A choice
// that wins the hand as well as it can still be won ends the search of that seat's cards.
class Ending {
public:
    Ending(int team, const HandValues& values) : team_(team), values_(values) {}

    double best(const World& start, const FastRng& rng) const {
        World w = start;
        FastRng r = rng;
        // The others' cards, and forced ones, up to the side's next choice.
        for (;;) {
            if (w.hand_over() || (w.n == 0 && settle(w))) return worth(w, team_, values_);
            const CardSet hand = w.hands[static_cast<std::size_t>(w.turn)];
            if (!hand) return worth(w, team_, values_);
            const CardSet suit = w.n ? hand & lane(bit_suit(w.trick[0])) : 0;
            const CardSet legal = suit ? suit : hand;
            if (!(legal & (legal - 1))) {
                w.play(bottom(legal));
                continue;
            }
            if ((w.turn & 1) != team_) {
                w.play(first_policy_move(w, r));
                continue;
            }
            const int theirs = w.tricks[static_cast<std::size_t>(team_ ^ 1)];
            const double enough = values_.of(true, theirs == 0) - 0.03;
            const CardSet elsewhere = kAllCards & ~hand & ~w.played;
            // The rules' card first: it often wins already, and the others need not be tried.
            FastRng lots = r;
            const int usual = habits_move(w, lots);
            double top_value = -1e300;
            if (usual >= 0 && (legal & one(usual))) {
                World next = w;
                next.play(usual);
                top_value = best(next, r);
                if (top_value >= enough) return top_value;
            }
            int prev = -1;
            for (CardSet c = legal; c; c &= c - 1) {
                const int b = bottom(c);
                if (b == usual) {
                    prev = b;
                    continue;
                }
                // One card of a run: nothing another seat holds lies between.
                if (prev >= 0 && bit_suit(prev) == bit_suit(b) && !(elsewhere & below(b) & above(prev))) {
                    prev = b;
                    continue;
                }
                prev = b;
                World next = w;
                next.play(b);
                top_value = std::max(top_value, best(next, r));
                if (top_value >= enough) break;
            }
            return top_value;
        }
    }

private:
    int team_;
    const HandValues& values_;
};

// The cards worth trying: of each run that plays the same (two cards of a suit with nothing but
// own or gone cards between them take exactly the same tricks) one, and of a suit only its lowest
// and its highest run; the middle ones seldom play better than both.
struct Candidates {
    std::array<int, kTricksPerHand> cards{};
    int n = 0;
    int rules = 0;       // the one that plays like the rules' card
    unsigned tried = 0;  // bit i: cards[i] is tried

    Candidates(const Facts& f, int rules_card) {
        CardSet legal = f.mine;
        if (f.n > 0 && (f.mine & lane(f.led))) legal = f.mine & lane(f.led);
        for (int s = 0; s < kSuits; ++s) {
            int prev = -1;
            for (CardSet c = legal & lane(s); c; c &= c - 1) {
                const int b = bottom(c);
                if (prev < 0 || (f.unseen & below(b) & above(prev))) {
                    if (prev < 0) tried |= 1u << n;
                    cards[static_cast<std::size_t>(n++)] = b;
                }
                prev = b;
            }
            if (prev >= 0) tried |= 1u << (n - 1);
        }
        for (int i = n - 1; i >= 0; --i) {
            const int c = cards[static_cast<std::size_t>(i)];
            if (bit_suit(c) == bit_suit(rules_card) && c <= rules_card && !(f.unseen & below(rules_card) & above(c))) {
                rules = i;
                break;
            }
        }
        tried |= 1u << rules;
    }
};

int worlds_for(const Facts& f, const SearchSettings& s) {
    if (f.n == kPlaysPerTrick - 1) return count(f.mine) <= s.ending_cards ? s.last_worlds : 0;
    if (f.n > 0) return (f.mine & lane(f.led)) ? s.follow_worlds : s.void_worlds;
    const int cards = count(f.mine);
    return cards >= 12 ? s.first_lead_worlds : cards >= 9 ? s.early_lead_worlds : s.lead_worlds;
}

// An opponent's play so far.
struct Past {
    WorldSeat seat;  // the seat that played, as it saw the table (its hand left out)
    CardSet played;  // the cards gone before it
    int bit;
    CardSet later;   // the seat's cards played from then on
};

// What the opponents' plays say about their hands: a guessed deal fits when each of them, holding
// its cards, would have played as he did.
class Evidence {
public:
    Evidence(const SeatView& view, const Facts& f) {
        // Leads first: they tell most about a hand, so a guess that does not fit is dropped soonest.
        World table;
        table.trump = f.trump;
        table.hakem = f.hakem;
        // The cards each seat played from each play on.
        std::array<CardSet, kPlaysPerHand> later{};
        std::array<CardSet, kSeats> from_here{};
        int leads = 0;
        for (std::size_t i = std::min(view.played.size(), later.size()); i-- > 0;) {
            const SeatPlay& p = view.played[i];
            if (is_valid_code(p.code) && p.seat >= 0 && p.seat < kSeats) from_here[static_cast<std::size_t>(p.seat)] |= one(bit_of(p.code, f.hokm));
            later[i] = p.seat >= 0 && p.seat < kSeats ? from_here[static_cast<std::size_t>(p.seat)] : 0;
        }
        for (std::size_t i = 0; i < view.played.size() && i < later.size(); ++i) {
            const SeatPlay& p = view.played[i];
            if (!is_valid_code(p.code) || p.seat < 0 || p.seat >= kSeats) continue;
            const int b = bit_of(p.code, f.hokm);
            table.turn = p.seat;
            if (team_of(p.seat) != f.team()) {
                past_[static_cast<std::size_t>(n_++)] = {WorldSeat(WorldSeat(table), 0, table.played), table.played, b, later[i]};
                if (table.n == 0) std::swap(past_[static_cast<std::size_t>(leads++)], past_[static_cast<std::size_t>(n_ - 1)]);
            }
            table.hands[static_cast<std::size_t>(p.seat)] |= one(b);
            table.play(b);
        }
    }

    // The play that ruled a guess out moves one place up: the same few plays rule out most guesses,
    // and asked early they do it cheaply.
    bool fits(const std::array<CardSet, kSeats>& hands) {
        for (int i = 0; i < n_; ++i) {
            const Past& p = past_[static_cast<std::size_t>(i)];
            const WorldSeat seat(p.seat, hands[static_cast<std::size_t>(p.seat.me)] | p.later, p.played);
            if (!first_policy_may_play(seat, p.bit)) {
                if (i > 0) std::swap(past_[static_cast<std::size_t>(i)], past_[static_cast<std::size_t>(i - 1)]);
                return false;
            }
        }
        return true;
    }

private:
    std::array<Past, kPlaysPerHand> past_;
    int n_ = 0;
};

// Deals played before a candidate may be dropped.
constexpr int kFirstPrune = 4;
#ifndef DROPSAME
#define DROPSAME 0
#endif
constexpr bool kDropSame = DROPSAME;

// The candidates' scores over the deals played so far.
struct Tally {
    std::array<double, kTricksPerHand> total{};
    int deals = 0;
    unsigned live = 0;  // bit i: candidate i is played in these deals

    double diff(int i, int j) const { return total[static_cast<std::size_t>(i)] - total[static_cast<std::size_t>(j)]; }
};

class Search {
public:
    Search(const SeatView& view, const Facts& f, const Candidates& c, const SearchSettings& s, Shuffler& rng)
        : f_(f), cand_(c), settings_(s), evidence_(view, f), guesser_(f), values_(hand_values(f.rules, f.hands, f.hakem, f.team())),
          rng_(rng.below(std::uint64_t{1} << 62)) {
        if (count(f.mine) <= s.ending_cards) ending_.emplace(f.team(), values_);
    }

    // The candidate to play: the rules' one unless another beats it.
    int choose(int worlds) {
        Tally first;
        first.live = cand_.tried;
        if (score(first, worlds) == 0) return cand_.rules;
        const int best = best_of(first);
        if (best == cand_.rules || settings_.recheck <= 0) return best;
        // The two again, in fresh deals; the verdict over all of them.
        Tally again;
        again.live = (1u << best) | (1u << cand_.rules);
        score(again, std::max(1, static_cast<int>(settings_.recheck * worlds + 0.5)));
        for (std::size_t i = 0; i < again.total.size(); ++i) again.total[i] += first.total[i];
        again.deals += first.deals;
        return best_of(again);
    }

private:
    // Plays `want` deals that fit into `t`; after a round of guesses without one that fits (these
    // opponents do not play as the model does), any deals. The number of deals played.
    int score(Tally& t, int want) {
        int got = 0;
        for (int k = 0; got < want && k < want * settings_.tries; ++k) {
            if (got == 0 && k == want) break;
            guesser_.guess(rng_, hands_);
            if (evidence_.fits(hands_)) {
                play(t);
                ++got;
                if (got >= kFirstPrune && got < want && !prune(t)) break;
            }
        }
        if (got == 0)
            for (; got < want; ++got) {
                guesser_.guess(rng_, hands_);
                play(t);
            }
        return got;
    }

    void play(Tally& t) {
        ++t.deals;
        const World start = world_of(f_, hands_);
        // Every candidate drawn the same lots in this deal: the scores differ by the card alone.
        const FastRng lots(rng_.next());
        for (unsigned l = t.live; l; l &= l - 1) {
            const int i = std::countr_zero(l);
            World w = start;
            w.play(cand_.cards[static_cast<std::size_t>(i)]);
            FastRng r = lots;
            if (ending_) {
                t.total[static_cast<std::size_t>(i)] += ending_->best(w, r);
                continue;
            }
            play_out(w, r, settings_.own_habits ? f_.team() : -1);
            t.total[static_cast<std::size_t>(i)] += worth(w, f_.team(), values_);
        }
    }

    // Drops the candidates so far behind the best one that the deals left will hardly lift them
    // past it; the rules' card stays.
    // False when only the rules' card is left.
    bool prune(Tally& t) const {
        if (settings_.prune <= 0) return true;
        double best = -1e300;
        for (unsigned l = t.live; l; l &= l - 1) best = std::max(best, t.total[static_cast<std::size_t>(std::countr_zero(l))]);
        const double bar = best - settings_.prune * std::max(values_.win - values_.lose, 1e-6) * std::sqrt(static_cast<double>(t.deals));
        for (unsigned l = t.live; l; l &= l - 1) {
            const int i = std::countr_zero(l);
            if (i == cand_.rules) continue;
            const double d = t.diff(i, cand_.rules);
            if (t.total[static_cast<std::size_t>(i)] < bar || (kDropSame && t.deals == kFirstPrune && d > -1e-9 && d < 1e-9)) t.live &= ~(1u << i);
        }
        return (t.live & ~(1u << cand_.rules)) != 0;
    }

    // The best-scoring candidate, if it beats the rules' one by the margin; else the rules' one.
    int best_of(const Tally& t) const {
        int best = cand_.rules;
        for (unsigned l = t.live; l; l &= l - 1)
            if (t.diff(std::countr_zero(l), best) > 1e-9) best = std::countr_zero(l);
        const double bar = settings_.margin * std::max(values_.win - values_.lose, 1e-6) * t.deals;
        return t.diff(best, cand_.rules) >= bar ? best : cand_.rules;
    }

    const Facts& f_;
    const Candidates& cand_;
    const SearchSettings& settings_;
    Evidence evidence_;
    const DealGuesser guesser_;
    const HandValues values_;
    FastRng rng_;
    std::array<CardSet, kSeats> hands_{};
    std::optional<Ending> ending_;
};

}  // namespace

int search_play(const SeatView& view, const Skill& skill, const SearchSettings& settings, Shuffler& rng) {
    const Facts f = facts_of(view);
    const int own = rules_play(f, skill, rng);
    if (own < 0) return 0;
    const int worlds = std::min(worlds_for(f, settings), 256);
    if (worlds <= 0) return natural_of(own, f.hokm);
    const Candidates cand(f, own);
    if (cand.n <= 1) return natural_of(own, f.hokm);
    Search search(view, f, cand, settings, rng);
    const int pick = search.choose(worlds);
    return natural_of(pick == cand.rules ? own : cand.cards[static_cast<std::size_t>(pick)], f.hokm);
}

}  // namespace hokm::bot

#include "hokm/bot_search.h"

#include <algorithm>

#include "hokm/bot_facts.h"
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

// Legal cards, one of each run that plays the same: two cards of a suit with nothing but own or
// gone cards between them take exactly the same tricks.
int candidates(const Facts& f, std::array<int, kTricksPerHand>& out) {
    CardSet legal = f.mine;
    if (f.n > 0 && (f.mine & lane(f.led))) legal = f.mine & lane(f.led);
    int n = 0;
    for (int s = 0; s < kSuits; ++s) {
        int prev = -1;
        for (CardSet c = legal & lane(s); c; c &= c - 1) {
            const int b = bottom(c);
            if (prev < 0 || (f.unseen & below(b) & above(prev))) out[static_cast<std::size_t>(n++)] = b;
            prev = b;
        }
    }
    return n;
}

// The candidate that plays like card `b`.
int class_of(const Facts& f, const std::array<int, kTricksPerHand>& cand, int n, int b) {
    for (int i = n - 1; i >= 0; --i) {
        const int c = cand[static_cast<std::size_t>(i)];
        if (bit_suit(c) == bit_suit(b) && c <= b && !(f.unseen & below(b) & above(c))) return i;
    }
    return 0;
}

int worlds_for(const Facts& f, const SearchSettings& s) {
    if (f.n > 0) return (f.mine & lane(f.led)) || f.n == 3 ? 0 : s.void_worlds;
    const int cards = count(f.mine);
    return cards >= 12 ? s.first_lead_worlds : cards >= 9 ? s.early_lead_worlds : s.lead_worlds;
}

// An opponent's play so far, with the table as it stood just before it.
struct Past {
    World before;   // hands empty; `turn` is the seat that played
    int bit;
    CardSet later;  // the seat's cards played from then on
};

}  // namespace

int search_play(const SeatView& view, const Skill& skill, const SearchSettings& settings, Shuffler& rng) {
    const Facts f = facts_of(view);
    const int own = rules_play(f, skill, rng);
    if (own < 0) return 0;
    std::array<int, kTricksPerHand> cand{};
    const int n = candidates(f, cand);
    const int worlds = std::min(worlds_for(f, settings), 64);
    if (n <= 1 || worlds <= 0) return natural_of(own, f.hokm);
    const int base = class_of(f, cand, n, own);

    // The opponents' plays, leads first: they tell most about a hand, so a guess that does not fit
    // is dropped soonest.
    std::array<Past, kPlaysPerHand> past;
    int n_past = 0, n_leads = 0;
    World table;
    table.trump = f.trump;
    for (std::size_t i = 0; i < view.played.size(); ++i) {
        const SeatPlay& p = view.played[i];
        if (!is_valid_code(p.code) || p.seat < 0 || p.seat >= kSeats) continue;
        const int b = bit_of(p.code, f.hokm);
        table.turn = p.seat;
        if (team_of(p.seat) != f.team()) {
            CardSet later = 0;
            for (std::size_t j = i; j < view.played.size(); ++j)
                if (view.played[j].seat == p.seat && is_valid_code(view.played[j].code)) later |= one(bit_of(view.played[j].code, f.hokm));
            past[static_cast<std::size_t>(n_past++)] = {table, b, later};
            if (table.n == 0) std::swap(past[static_cast<std::size_t>(n_leads++)], past[static_cast<std::size_t>(n_past - 1)]);
        }
        table.hands[static_cast<std::size_t>(p.seat)] |= one(b);
        table.play(b);
    }

    const HandValues values = hand_values(f.rules, f.hands, f.hakem, f.team());
    FastRng fr(rng.below(std::uint64_t{1} << 62));
    std::array<double, kTricksPerHand> total{};
    std::array<CardSet, kSeats> hands{};
    int kept = 0;
    const auto play_out = [&] {
        ++kept;
        const World start = world_of(f, hands);
        for (int i = 0; i < n; ++i) {
            World w = start;
            w.play(cand[static_cast<std::size_t>(i)]);
            while (!w.hand_over() && w.hands[static_cast<std::size_t>(w.turn)]) w.play(first_policy_move(w, fr));
            total[static_cast<std::size_t>(i)] += worth(w, f.team(), values);
        }
    };
    for (int k = 0; kept < worlds && k < worlds * settings.tries; ++k) {
        // A round of guesses without one that fits: these opponents do not play as the model does.
        if (kept == 0 && k == worlds) break;
        guess_hands(f, fr, hands);
        // Would the opponents have played as they did, holding these cards?
        bool fits = true;
        for (int i = 0; i < n_past && fits; ++i) {
            const Past& p = past[static_cast<std::size_t>(i)];
            World w = p.before;
            const int seat = w.turn;
            w.hands[static_cast<std::size_t>(seat)] = hands[static_cast<std::size_t>(seat)] | p.later;
            const int m = first_policy_move(w, fr);
            if (m == p.bit) continue;
            // A card of the same run is the same play.
            const CardSet unseen = kAllCards & ~w.hands[static_cast<std::size_t>(seat)] & ~w.played;
            const int lo = std::min(m, p.bit), hi = std::max(m, p.bit);
            fits = bit_suit(m) == bit_suit(p.bit) && !(unseen & above(lo) & below(hi));
        }
        if (fits) play_out();
    }
    // Guess without asking the model.
    if (kept == 0)
        for (int k = 0; k < worlds; ++k) {
            guess_hands(f, fr, hands);
            play_out();
        }
    if (kept == 0) return natural_of(own, f.hokm);
    // Another card must beat the rules' one by a share of what the hand is worth.
    const double bar = settings.margin * (values.win - values.lose) * kept;
    int best = base;
    for (int i = 0; i < n; ++i)
        if (total[static_cast<std::size_t>(i)] > total[static_cast<std::size_t>(best)] + 1e-9 &&
            total[static_cast<std::size_t>(i)] >= total[static_cast<std::size_t>(base)] + bar)
            best = i;
    return natural_of(best == base ? own : cand[static_cast<std::size_t>(best)], f.hokm);
}

}  // namespace hokm::bot

#include "hokm/bot_world.h"

#include <algorithm>

#include "hokm/bot_player.h"

namespace hokm::bot {

World world_of(const Facts& f, const std::array<CardSet, kSeats>& hands) {
    World w;
    w.hands = hands;
    w.hands[static_cast<std::size_t>(f.me)] = f.mine;
    w.trump = f.trump;
    w.hakem = f.hakem;
    w.turn = f.me;
    w.leader = f.leader;
    w.n = f.n;
    w.trick = f.trick;
    w.win_seat = f.win_seat;
    w.win_bit = f.win_bit;
    w.tricks = f.tricks;
    w.played = f.played;
    w.voids = f.voids;
    return w;
}

namespace {

// The model's card for a seat that leads, and for one that follows.
template <bool Good = false, class Rng = FastRng>
[[gnu::always_inline]] inline int model_lead(const WorldSeat& seat, Rng& rng) {
    return Player<WorldSeat, Rng>(seat, Good ? kGoodHabits : Skill{}, rng).play_lead();
}

// Stands in for the generator where the rules draw lots between equal choices: always the k-th,
// noting how many there were (1 when no lots were drawn).
struct Lot {
    unsigned k = 0;
    unsigned choices = 1;
    unsigned below(unsigned n) {
        choices = n;
        return k < n ? k : n - 1;
    }
};

template <bool Good = false>
[[gnu::always_inline]] inline int model_follow(const WorldSeat& seat, FastRng& rng) {
    // One legal card: no rule to ask.
    const CardSet suit = seat.mine & lane(seat.led);
    const CardSet legal = suit ? suit : seat.mine;
    if (!(legal & (legal - 1))) return bottom(legal);
    const int b = Player<WorldSeat, FastRng>(seat, Good ? kGoodHabits : Skill{}, rng).play_follow();
    return (legal & one(b)) ? b : bottom(legal);
}

// The seat to move by the rules its side plays by.
[[gnu::always_inline]] inline int side_lead(const World& w, int good_team, FastRng& rng) {
    // The last trick: every seat holds one card.
    const CardSet hand = w.hands[static_cast<std::size_t>(w.turn)];
    if (!(hand & (hand - 1))) return bottom(hand);
    const WorldSeat seat(w);
    return (w.turn & 1) == good_team ? model_lead<true>(seat, rng) : model_lead<false>(seat, rng);
}

[[gnu::always_inline]] inline int side_follow(const World& w, int good_team, FastRng& rng) {
    // One legal card: not even the seat's view to build.
    const CardSet hand = w.hands[static_cast<std::size_t>(w.turn)];
    const CardSet suit = hand & lane(bit_suit(w.trick[0]));
    const CardSet legal = suit ? suit : hand;
    if (!(legal & (legal - 1))) return bottom(legal);
    const WorldSeat seat(w);
    return (w.turn & 1) == good_team ? model_follow<true>(seat, rng) : model_follow<false>(seat, rng);
}

[[gnu::always_inline]] inline int model_move(const WorldSeat& seat, FastRng& rng) {
    if (!seat.mine) return -1;
    return seat.n == 0 ? model_lead(seat, rng) : model_follow(seat, rng);
}

}  // namespace

int first_policy_move(const World& w, FastRng& rng) { return model_move(WorldSeat(w), rng); }

int habits_move(const World& w, FastRng& rng) {
    if (!w.hands[static_cast<std::size_t>(w.turn)]) return -1;
    return w.n == 0 ? side_lead(w, w.turn & 1, rng) : side_follow(w, w.turn & 1, rng);
}
int first_policy_move(const WorldSeat& seat, FastRng& rng) { return model_move(seat, rng); }

bool first_policy_may_play(const WorldSeat& seat, int bit) {
    // The same run of a suit is the same play: no card unseen by the seat lies between the two.
    const auto same = [&](int m) {
        const int lo = std::min(m, bit), hi = std::max(m, bit);
        return m >= 0 && bit_suit(m) == bit_suit(bit) && !(seat.unseen & above(lo) & below(hi));
    };
    if (!seat.mine) return false;
    if (seat.n != 0) {
        FastRng unused(0);
        return same(model_follow(seat, unused));
    }
    // A lead draws lots between the longest suits: any of them will do.
    Lot lot{0};
    if (same(model_lead(seat, lot))) return true;
    for (unsigned k = 1; k < lot.choices; ++k) {
        Lot other{k};
        if (same(model_lead(seat, other))) return true;
    }
    return false;
}

void play_out(World& w, FastRng& rng, int good_team) {
    // The trick on the table, then trick by trick until a side has won the hand.
    while (w.n != 0 && w.hands[static_cast<std::size_t>(w.turn)]) w.follow_card(side_follow(w, good_team, rng));
    while (!w.hand_over() && w.hands[static_cast<std::size_t>(w.turn)]) {
        if (settle(w)) break;
        w.lead_card(side_lead(w, good_team, rng));
        for (int k = 1; k < kPlaysPerTrick && w.hands[static_cast<std::size_t>(w.turn)]; ++k) w.follow_card(side_follow(w, good_team, rng));
    }
}

}  // namespace hokm::bot

#include "hokm/bot_world.h"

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
[[gnu::always_inline]] inline int model_lead(const WorldSeat& seat, FastRng& rng) {
    return Player<WorldSeat, FastRng>(seat, Skill{}, rng).play_lead();
}

[[gnu::always_inline]] inline int model_follow(const WorldSeat& seat, FastRng& rng) {
    // One legal card: no rule to ask.
    const CardSet suit = seat.mine & lane(seat.led);
    const CardSet legal = suit ? suit : seat.mine;
    if (!(legal & (legal - 1))) return bottom(legal);
    const int b = Player<WorldSeat, FastRng>(seat, Skill{}, rng).play_follow();
    return (legal & one(b)) ? b : bottom(legal);
}

[[gnu::always_inline]] inline int model_move(const WorldSeat& seat, FastRng& rng) {
    if (!seat.mine) return -1;
    return seat.n == 0 ? model_lead(seat, rng) : model_follow(seat, rng);
}

}  // namespace

int first_policy_move(const World& w, FastRng& rng) { return model_move(WorldSeat(w), rng); }
int first_policy_move(const WorldSeat& seat, FastRng& rng) { return model_move(seat, rng); }

void play_out(World& w, FastRng& rng) {
    // The trick on the table, then trick by trick until a side has won the hand.
    while (w.n != 0 && w.hands[static_cast<std::size_t>(w.turn)]) w.follow_card(model_follow(WorldSeat(w), rng));
    while (!w.hand_over() && w.hands[static_cast<std::size_t>(w.turn)]) {
        w.lead_card(model_lead(WorldSeat(w), rng));
        for (int k = 1; k < kPlaysPerTrick && w.hands[static_cast<std::size_t>(w.turn)]; ++k) w.follow_card(model_follow(WorldSeat(w), rng));
    }
}

}  // namespace hokm::bot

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

[[gnu::always_inline]] inline int model_move(const WorldSeat& seat, FastRng& rng) {
    if (seat.n > 0) {
        // One legal card: no rule to ask.
        const CardSet suit = seat.mine & lane(seat.led);
        const CardSet legal = suit ? suit : seat.mine;
        if (legal && !(legal & (legal - 1))) return bottom(legal);
    }
    return play_by_rules(seat, Skill{}, rng);
}

}  // namespace

int first_policy_move(const World& w, FastRng& rng) { return model_move(WorldSeat(w), rng); }
int first_policy_move(const WorldSeat& seat, FastRng& rng) { return model_move(seat, rng); }

void play_out(World& w, FastRng& rng) {
    while (!w.hand_over() && w.hands[static_cast<std::size_t>(w.turn)]) w.play(model_move(WorldSeat(w), rng));
}

}  // namespace hokm::bot

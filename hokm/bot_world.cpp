#include "hokm/bot_world.h"

#include <algorithm>

namespace hokm::bot {

void World::play(int bit) {
    hands[static_cast<std::size_t>(turn)] &= ~one(bit);
    played |= one(bit);
    if (n > 0 && bit_suit(bit) != bit_suit(trick[0])) voids[static_cast<std::size_t>(turn)] |= 1u << bit_suit(trick[0]);
    if (n == 0) leader = turn;
    trick[static_cast<std::size_t>(n)] = bit;
    if (n == 0 || beats(bit, win_bit, trump)) {
        win_bit = bit;
        win_seat = turn;
    }
    if (++n < kPlaysPerTrick) {
        turn = next_seat(turn);
        return;
    }
    ++tricks[static_cast<std::size_t>(team_of(win_seat))];
    turn = win_seat;
    leader = win_seat;
    n = 0;
}

World world_of(const Facts& f, const std::array<CardSet, kSeats>& hands) {
    World w;
    w.hands = hands;
    w.hands[static_cast<std::size_t>(f.me)] = f.mine;
    w.trump = f.trump;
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

struct Placement {
    std::array<CardSet, kSeats> hands{};
    bool complete = true;
};

// Places the cards the random pass could not: each into a seat with room that may hold it, else by
// moving one or two cards on to make room (with three seats a shortest chain is never longer).
// False when some card finds no place or a seat ends with too many or too few.
bool repair(std::array<CardSet, kSeats>& hands, const std::array<CardSet, kSeats>& may, const std::array<int, kSeats>& held,
            CardSet unplaced, const std::array<int, 3>& seats) {
    const auto room = [&](int q) { return held[static_cast<std::size_t>(q)] - count(hands[static_cast<std::size_t>(q)]); };
    const auto holds = [&](int q, CardSet bit) { return (may[static_cast<std::size_t>(q)] & bit) != 0; };
    const auto move = [&](int from, int to, CardSet bit) {
        hands[static_cast<std::size_t>(from)] &= ~bit;
        hands[static_cast<std::size_t>(to)] |= bit;
    };
    for (CardSet u = unplaced; u; u &= u - 1) {
        const CardSet x = one(bottom(u));
        bool placed = false;
        for (int q : seats)
            if (!placed && holds(q, x) && room(q) > 0) {
                hands[static_cast<std::size_t>(q)] |= x;
                placed = true;
            }
        for (int q : seats) {
            if (placed || !holds(q, x)) continue;
            for (CardSet ys = hands[static_cast<std::size_t>(q)]; ys && !placed; ys &= ys - 1) {
                const CardSet y = one(bottom(ys));
                for (int r : seats) {
                    if (placed || r == q || !holds(r, y)) continue;
                    if (room(r) > 0) {
                        move(q, r, y);
                        hands[static_cast<std::size_t>(q)] |= x;
                        placed = true;
                        continue;
                    }
                    for (CardSet zs = hands[static_cast<std::size_t>(r)]; zs && !placed; zs &= zs - 1) {
                        const CardSet z = one(bottom(zs));
                        for (int t : seats)
                            if (!placed && t != r && t != q && holds(t, z) && room(t) > 0) {
                                move(r, t, z);
                                move(q, r, y);
                                hands[static_cast<std::size_t>(q)] |= x;
                                placed = true;
                            }
                    }
                }
            }
        }
        if (!placed) return false;
    }
    for (int q : seats)
        if (room(q) != 0) return false;
    return true;
}

// One attempt. Cards only one seat may hold go to it; those two seats may hold, and the trumps,
// one at a time to a seat that may hold them with odds by the room it has left (the hakem's a
// little higher for a trump: he named it from his first five); the rest as a deal.
Placement attempt(const Facts& f, FastRng& rng) {
    Placement p;
    std::array<int, 3> seats{};
    for (int q = 0, k = 0; q < kSeats; ++q)
        if (q != f.me) seats[static_cast<std::size_t>(k++)] = q;
    CardSet pool = f.unseen;
    std::array<CardSet, kSeats> may{};
    std::array<int, kSeats> room{};
    std::array<CardSet, kSeats> hand{};
    for (int q : seats) {
        may[static_cast<std::size_t>(q)] = f.possible(q);
        room[static_cast<std::size_t>(q)] = f.held[static_cast<std::size_t>(q)];
    }
    for (int q : seats) {
        const int b = f.promised[static_cast<std::size_t>(q)];
        if (b < 0 || !(pool & one(b)) || room[static_cast<std::size_t>(q)] == 0 || !(may[static_cast<std::size_t>(q)] & one(b))) continue;
        hand[static_cast<std::size_t>(q)] |= one(b);
        pool &= ~one(b);
        --room[static_cast<std::size_t>(q)];
    }
    const int s0 = seats[0], s1 = seats[1], s2 = seats[2];
    const CardSet a = may[static_cast<std::size_t>(s0)], b = may[static_cast<std::size_t>(s1)], c = may[static_cast<std::size_t>(s2)];
    int r0 = room[static_cast<std::size_t>(s0)], r1 = room[static_cast<std::size_t>(s1)], r2 = room[static_cast<std::size_t>(s2)];
    CardSet h0 = hand[static_cast<std::size_t>(s0)], h1 = hand[static_cast<std::size_t>(s1)], h2 = hand[static_cast<std::size_t>(s2)];
    const CardSet only0 = pool & a & ~b & ~c, only1 = pool & b & ~a & ~c, only2 = pool & c & ~a & ~b;
    h0 |= only0;
    h1 |= only1;
    h2 |= only2;
    r0 -= count(only0);
    r1 -= count(only1);
    r2 -= count(only2);
    const CardSet trumps = f.trump >= 0 ? lane(f.trump) : 0;
    const int hakem_k = f.hakem == s0 ? 0 : f.hakem == s1 ? 1 : f.hakem == s2 ? 2 : -1;
    const CardSet all3 = pool & a & b & c;
    const CardSet singly = (pool & (a | b | c) & ~(only0 | only1 | only2) & ~all3) | (hakem_k >= 0 ? all3 & trumps : 0);
    std::array<int, kDeckSize> cards;
    int m = 0;
    for (CardSet g = singly; g; g &= g - 1) cards[static_cast<std::size_t>(m++)] = bottom(g);
    for (int i = 0; i < m; ++i) {
        const auto j = static_cast<std::size_t>(i) + rng.below(static_cast<unsigned>(m - i));
        std::swap(cards[static_cast<std::size_t>(i)], cards[j]);
        const CardSet bit = one(cards[static_cast<std::size_t>(i)]);
        int o0 = (a & bit) && r0 > 0 ? r0 * 5 : 0, o1 = (b & bit) && r1 > 0 ? r1 * 5 : 0, o2 = (c & bit) && r2 > 0 ? r2 * 5 : 0;
        if (bit & trumps) {
            if (hakem_k == 0) o0 = o0 * 8 / 5;
            if (hakem_k == 1) o1 = o1 * 8 / 5;
            if (hakem_k == 2) o2 = o2 * 8 / 5;
        }
        const int total = o0 + o1 + o2;
        if (total == 0) continue;  // left to the repair
        const int r = static_cast<int>(rng.below(static_cast<unsigned>(total)));
        if (r < o0) {
            h0 |= bit;
            --r0;
        } else if (r < o0 + o1) {
            h1 |= bit;
            --r1;
        } else {
            h2 |= bit;
            --r2;
        }
    }
    // The rest: shuffled, the first ones to the first seat's room, and so on.
    m = 0;
    for (CardSet g = all3 & ~singly; g; g &= g - 1) cards[static_cast<std::size_t>(m++)] = bottom(g);
    const int deal0 = std::clamp(r0, 0, m), deal1 = std::clamp(r1, 0, m - deal0);
    const int deal2 = std::clamp(r2, 0, m - deal0 - deal1);  // the rest, if any, to the repair
    for (int i = 0; i < deal0 + deal1 && i < m - 1; ++i) {
        const auto j = static_cast<std::size_t>(i) + rng.below(static_cast<unsigned>(m - i));
        std::swap(cards[static_cast<std::size_t>(i)], cards[j]);
    }
    for (int i = 0; i < m; ++i) {
        const CardSet bit = one(cards[static_cast<std::size_t>(i)]);
        if (i < deal0) h0 |= bit;
        else if (i < deal0 + deal1) h1 |= bit;
        else if (i < deal0 + deal1 + deal2) h2 |= bit;
    }
    p.hands[static_cast<std::size_t>(s0)] = h0;
    p.hands[static_cast<std::size_t>(s1)] = h1;
    p.hands[static_cast<std::size_t>(s2)] = h2;
    p.complete = repair(p.hands, may, f.held, pool & ~(h0 | h1 | h2), seats);
    return p;
}

}  // namespace

bool guess_hands(const Facts& f, FastRng& rng, std::array<CardSet, kSeats>& hands) {
    Placement p;
    for (int tries = 0; tries < 6; ++tries) {
        p = attempt(f, rng);
        if (p.complete) break;
    }
    if (!p.complete) {
        // The assumptions about how the others play may be wrong: without them.
        Facts plain = f;
        plain.assumed = {};
        for (int tries = 0; tries < 4; ++tries) {
            p = attempt(plain, rng);
            if (p.complete) break;
        }
    }
    hands = p.hands;
    return p.complete;
}

namespace {

struct FirstPolicy {
    const World& w;
    int me;
    CardSet mine, unseen, trumps;
    bool trumps_out;

    explicit FirstPolicy(const World& world) : w(world), me(world.turn) {
        mine = w.hands[static_cast<std::size_t>(me)];
        unseen = kAllCards & ~mine & ~w.played;
        trumps = w.trump >= 0 ? mine & lane(w.trump) : 0;
        trumps_out = w.trump >= 0 && (unseen & lane(w.trump));
    }
    bool is_void(int q, int s) const { return (w.voids[static_cast<std::size_t>(q)] >> s) & 1u; }

    bool could_be_beaten(int c) const {
        const int led = bit_suit(w.trick[0]);
        bool opp_after = false, void_after = false;
        int q = me;
        for (int k = w.n + 1; k < kPlaysPerTrick; ++k) {
            q = next_seat(q);
            if (team_of(q) == team_of(me)) continue;
            opp_after = true;
            void_after = void_after || is_void(q, led);
        }
        if (!opp_after) return false;
        if (bit_suit(c) == w.trump) return (unseen & lane(w.trump) & above(c)) != 0;
        if (unseen & above(c)) return true;
        if (!trumps_out || led == w.trump) return false;
        return void_after;
    }

    int discard() const {
        int best = 0, best_key = 1 << 30;
        for (int s = 0; s < kSuits; ++s) {
            const CardSet cards = mine & lane(s);
            if (!cards) continue;
            const int low = bottom(cards);
            int key = count(cards) * 20 + bit_rank(low);
            if (s == w.trump) key += 1000;
            const CardSet u = unseen & lane(s);
            if (bit_rank(low) > (u ? bit_rank(top(u)) : 0)) key += 500;
            if (key < best_key) {
                best_key = key;
                best = low;
            }
        }
        return best;
    }

    int lead(FastRng& rng) const {
        const int lho = next_seat(me), rho = previous_seat(me);
        int pick = -1, pick_len = -1;
        for (int s = 0; s < kSuits; ++s) {
            const CardSet cards = mine & lane(s);
            if (s == w.trump || !cards) continue;
            const int b = top(cards);
            if (unseen & above(b)) continue;
            if (trumps_out && (is_void(lho, s) || is_void(rho, s))) continue;
            if (count(cards) > pick_len) {
                pick_len = count(cards);
                pick = b;
            }
        }
        if (pick >= 0) return pick;
        if (trumps && trumps_out && !(unseen & above(top(trumps))) && count(trumps) >= count(unseen & lane(w.trump)))
            return top(trumps);
        std::array<int, kSuits> longest{};
        int n = 0, len = 0;
        for (int s = 0; s < kSuits; ++s) {
            const int l = count(mine & lane(s));
            if (s == w.trump || l == 0) continue;
            if (l > len) {
                len = l;
                n = 0;
            }
            if (l == len) longest[static_cast<std::size_t>(n++)] = s;
        }
        if (n > 0) return bottom(mine & lane(longest[n == 1 ? 0 : rng.below(static_cast<unsigned>(n))]));
        const int hi = top(trumps);
        return (unseen & above(hi)) ? bottom(trumps) : hi;
    }

    int follow() const {
        const int led = bit_suit(w.trick[0]);
        const CardSet suit = mine & lane(led);
        const int after = kPlaysPerTrick - 1 - w.n;
        const bool partner_wins = team_of(w.win_seat) == team_of(me);
        const bool partner_safe = partner_wins && !could_be_beaten(w.win_bit);
        if (suit) {
            const CardSet winners = beats(top(suit), w.win_bit, w.trump) ? suit & above(w.win_bit) : 0;
            if (partner_safe || !winners) return bottom(suit);
            if (after == 0) return bottom(winners);
            for (CardSet c = winners; c; c &= c - 1)
                if (!could_be_beaten(bottom(c))) return bottom(c);
            if (partner_wins) return bottom(suit);
            return after == 1 ? top(winners) : bottom(suit);
        }
        if (partner_safe || (partner_wins && after == 0)) return discard();
        const CardSet ruffs = trumps ? (bit_suit(w.win_bit) == w.trump ? trumps & above(w.win_bit) : trumps) : 0;
        if (ruffs && !partner_wins) return bottom(ruffs);
        return discard();
    }
};

}  // namespace

int first_policy_move(const World& w, FastRng& rng) {
    const FirstPolicy p(w);
    if (w.n == 0) return p.lead(rng);
    const CardSet suit = p.mine & lane(bit_suit(w.trick[0]));
    if (count(suit) == 1) return bottom(suit);
    if (!suit && count(p.mine) == 1) return bottom(p.mine);
    return p.follow();
}

}  // namespace hokm::bot

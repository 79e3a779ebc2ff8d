#include "hokm/bot_guess.h"

#include <algorithm>

namespace hokm::bot {

namespace {

// Small random numbers, four to a draw of the generator.
constexpr unsigned kDeckBits = 64;

class Draws {
public:
    explicit Draws(FastRng& rng) : rng_(rng) {}
    // In [0, n) for n up to 52; off from uniform by less than n / 65536.
    unsigned below(unsigned n) {
        if (left_ == 0) {
            bits_ = rng_.next();
            left_ = 4;
        }
        const auto r = static_cast<unsigned>(((bits_ & 0xFFFFu) * n) >> 16);
        bits_ >>= 16;
        --left_;
        return r;
    }

private:
    FastRng& rng_;
    std::uint64_t bits_ = 0;
    int left_ = 0;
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

}  // namespace

DealGuesser::Plan DealGuesser::plan_of(const Facts& f, const std::array<int, 3>& seats) {
    Plan p;
    p.pool = f.unseen;
    for (std::size_t k = 0; k < 3; ++k) {
        const auto q = static_cast<std::size_t>(seats[k]);
        p.may[q] = f.possible(seats[k]);
        p.room[k] = f.held[q];
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const auto q = static_cast<std::size_t>(seats[k]);
        const int b = f.promised[q];
        if (b < 0 || !(p.pool & one(b)) || p.room[k] == 0 || !(p.may[q] & one(b))) continue;
        p.fixed[k] |= one(b);
        p.pool &= ~one(b);
        --p.room[k];
    }
    const CardSet a = p.may[static_cast<std::size_t>(seats[0])], b = p.may[static_cast<std::size_t>(seats[1])],
                  c = p.may[static_cast<std::size_t>(seats[2])];
    const std::array<CardSet, 3> only{p.pool & a & ~b & ~c, p.pool & b & ~a & ~c, p.pool & c & ~a & ~b};
    for (std::size_t k = 0; k < 3; ++k) {
        p.fixed[k] |= only[k];
        p.room[k] -= count(only[k]);
    }
    p.trumps = f.trump >= 0 ? lane(f.trump) : 0;
    for (int k = 0; k < 3; ++k)
        if (f.hakem == seats[static_cast<std::size_t>(k)]) p.hakem_k = k;
    const CardSet all3 = p.pool & a & b & c;
    p.singly = (p.pool & (a | b | c) & ~(only[0] | only[1] | only[2]) & ~all3) | (p.hakem_k >= 0 ? all3 & p.trumps : 0);
    p.rest = all3 & ~p.singly;
    for (CardSet c = p.rest; c; c &= c - 1) p.rest_cards[static_cast<std::size_t>(p.rest_n++)] = static_cast<std::uint8_t>(bottom(c));
    for (CardSet g = p.singly; g; g &= g - 1) {
        const int j = bottom(g);
        const bool trump = (one(j) & p.trumps) != 0;
        for (std::size_t k = 0; k < 3; ++k)
            p.odds[k][static_cast<std::size_t>(j)] = (p.may[static_cast<std::size_t>(seats[k])] & one(j))
                                                         ? static_cast<std::uint8_t>(trump && p.hakem_k == static_cast<int>(k) ? 8 : 5)
                                                         : 0;
    }
    return p;
}

DealGuesser::DealGuesser(const Facts& f) : held_(f.held) {
    for (int q = 0, k = 0; q < kSeats; ++q)
        if (q != f.me) seats_[static_cast<std::size_t>(k++)] = q;
    sound_ = plan_of(f, seats_);
    // The assumptions about how the others play may be wrong: the same without them.
    Facts plain = f;
    plain.assumed = {};
    plain_ = plan_of(plain, seats_);
}

// One attempt. Cards only one seat may hold go to it; those two seats may hold, and the trumps,
// one at a time to a seat that may hold them with odds by the room it has left (the hakem's a
// little higher for a trump: he named it from his first five); the rest as a deal.
bool DealGuesser::attempt(const Plan& p, FastRng& rng, std::array<CardSet, kSeats>& hands) const {
    Draws draw(rng);
    const auto s0 = static_cast<std::size_t>(seats_[0]), s1 = static_cast<std::size_t>(seats_[1]),
               s2 = static_cast<std::size_t>(seats_[2]);
    int r0 = std::max(p.room[0], 0), r1 = std::max(p.room[1], 0), r2 = std::max(p.room[2], 0);
    CardSet h0 = p.fixed[0], h1 = p.fixed[1], h2 = p.fixed[2];
    // The seat of the k-th share, without a branch the processor would guess wrong half the time.
    const auto give = [&](CardSet bit, int k) {
        const CardSet m0 = CardSet{0} - static_cast<CardSet>(k == 0), m1 = CardSet{0} - static_cast<CardSet>(k == 1),
                      m2 = CardSet{0} - static_cast<CardSet>(k == 2);
        h0 |= bit & m0;
        h1 |= bit & m1;
        h2 |= bit & m2;
        r0 -= k == 0;
        r1 -= k == 1;
        r2 -= k == 2;
    };
    const auto place = [&](int j) {
        const auto at = static_cast<std::size_t>(j);
        const int o0 = r0 * p.odds[0][at], o1 = r1 * p.odds[1][at], o2 = r2 * p.odds[2][at];
        const int total = o0 + o1 + o2;
        if (total == 0) return;  // left to the repair
        const int r = static_cast<int>(draw.below(static_cast<unsigned>(total)));
        give(one(j), (r >= o0) + (r >= o0 + o1));
    };
    // From a random card on, round the deck: the cards placed first have the widest choice.
    const unsigned start = draw.below(kDeckBits);
    const CardSet from = ~CardSet{0} << start;
    for (CardSet g = p.singly & from; g; g &= g - 1) place(bottom(g));
    for (CardSet g = p.singly & ~from; g; g &= g - 1) place(bottom(g));
    // The rest as a plain deal: shuffled as far as the seats take, each seat's share in turn;
    // any cards over are left to the repair.
    std::array<std::uint8_t, kDeckSize> cards = p.rest_cards;
    const int left = p.rest_n;
    const int take0 = std::min(r0, left), take1 = std::min(r1, left - take0), take2 = std::min(r2, left - take0 - take1);
    const int dealt = take0 + take1 + take2;
    for (int i = 0; i < dealt && i < left - 1; ++i)
        std::swap(cards[static_cast<std::size_t>(i)], cards[static_cast<std::size_t>(i + static_cast<int>(draw.below(static_cast<unsigned>(left - i))))]);
    int i = 0;
    for (; i < take0; ++i) h0 |= one(cards[static_cast<std::size_t>(i)]);
    for (; i < take0 + take1; ++i) h1 |= one(cards[static_cast<std::size_t>(i)]);
    for (; i < dealt; ++i) h2 |= one(cards[static_cast<std::size_t>(i)]);
    hands = {};
    hands[s0] = h0;
    hands[s1] = h1;
    hands[s2] = h2;
    // Every card placed: the seats are full exactly when no room is left.
    const CardSet unplaced = p.pool & ~(h0 | h1 | h2);
    if (!unplaced) return p.room[0] >= 0 && p.room[1] >= 0 && p.room[2] >= 0 && r0 == take0 && r1 == take1 && r2 == take2;
    return repair(hands, p.may, held_, unplaced, seats_);
}

bool DealGuesser::guess(FastRng& rng, std::array<CardSet, kSeats>& hands) const {
    for (int tries = 0; tries < 6; ++tries)
        if (attempt(sound_, rng, hands)) return true;
    for (int tries = 0; tries < 4; ++tries)
        if (attempt(plain_, rng, hands)) return true;
    return false;
}

bool guess_hands(const Facts& f, FastRng& rng, std::array<CardSet, kSeats>& hands) {
    return DealGuesser(f).guess(rng, hands);
}

}  // namespace hokm::bot

/*
 * Decides a trick by folding its cards, in play order, into a small state that remembers the best
 * card so far.
 */
#include "hokm/trick.h"

namespace hokm {

TrickState play_card(const TrickState& trick, bool leads, int seat, int natural_code, int hokm) {
    const int suit = suit_of(natural_code);
    const int rank = ordering_rank(rank_of(natural_code), hokm);
    if (leads) return TrickState{suit, rank, false, seat};

    const bool trump = suit == hokm;
    bool wins = false;
    // Off the led suit, or once a trump has won, just a trump can win. The first one wins at any
    // rank: a 2 beats a led ace.
    if (suit != trick.zamine || trick.borideh) {
        wins = trump && (!trick.borideh || rank > trick.win_rank);
    } else {
        wins = rank > trick.win_rank;
    }
    if (!wins) return trick;
    TrickState next = trick;
    next.win_player = seat;
    next.win_rank = rank;
    // Also set when trump was led and a higher trump takes over; later cards then still compare by
    // rank.
    if (trump) next.borideh = true;
    return next;
}

int trick_winner(std::span<const int> natural_codes, int leader, int hokm) {
    TrickState t;
    int seat = leader;
    bool first = true;
    for (int c : natural_codes) {
        t = play_card(t, first, seat, c, hokm);
        first = false;
        seat = next_seat(seat);
    }
    return t.win_player;
}

}  // namespace hokm

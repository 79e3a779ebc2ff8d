#pragma once

// Test-only access to a GameEngine: a hand's deck chosen before its cut, and the hand-end path
// reached with chosen trick counts and game score, so every scoring branch runs through the
// engine's own hand end.

#include <array>

#include "hokm/deal.h"
#include "hokm/game_engine.h"

namespace hokm {

struct GameEngineProbe {
    // The game's hand counts and hakem before the hand waiting for its cut.
    static void set_score(GameEngine& e, TeamCounts hands, int hakem) {
        e.score_.hands = hands;
        e.score_.hakem = hakem;
    }
    // The deck the next cut works on.
    static void set_deck(GameEngine& e, const Deck& deck) { e.shuffled_ = deck; }
    static const Deck& uncut_deck(const GameEngine& e) { return e.shuffled_; }

    // Ends the hand in progress as if its last trick left `tricks`.
    static Event finish_hand(GameEngine& e, TeamCounts tricks) {
        Event ev;
        ev.part = Part::card;
        ev.hand = e.hand_number_;
        e.tricks_ = tricks;
        e.end_hand(ev);
        e.events_.push_back(ev);
        return ev;
    }
};

// A deck that, cut at 0, deals `hands` (13 natural codes per position, any order).
inline Deck deck_for(const std::array<std::array<int, 13>, 4>& hands, int hakem) {
    Deck d{};
    for (int p = 0; p < 4; ++p) {
        const auto entries = seat_entries(p, hakem);
        for (int k = 0; k < 13; ++k) d[static_cast<std::size_t>(entries[static_cast<std::size_t>(k)])] = hands[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
    }
    return d;
}

}  // namespace hokm

#pragma once

// The bots' card play by rule, from what the seat knows (bot_facts.h). With no skill at all it is
// the first policy the bots played, card for card; each skill changes one habit, and each one kept
// here won in the arena against the play without it.

#include <span>

#include "hokm/bot_facts.h"
#include "hokm/shuffle.h"

namespace hokm::bot {

struct Skill {
    bool draw_trumps = false;      // the side holding the trumps draws them before cashing side winners
    bool trump_lead = false;       // the hakem's side leads a low trump rather than a low side card
    bool protect_partner = false;  // third seat, out of the suit: ruff a partner's card the last seat may beat
    bool second_hand_keeps = false;  // second seat, out of the suit: keep the trumps on a low lead
    bool signals = false;          // the first discard says which suit's best card we hold; read the partner's

    bool operator==(const Skill&) const = default;
};

// The habits the normal and the strong bots add to the first policy.
inline constexpr Skill kGoodHabits{.draw_trumps = true,
                                   .trump_lead = true,
                                   .protect_partner = true,
                                   .second_hand_keeps = true,
                                   .signals = true};

// A legal card (bit) of the seat's hand; -1 when it holds none.
template <class Rng>
int rules_play(const Facts& f, const Skill& skill, Rng& rng);

// The trump value from the first five (natural codes): the longest suit, then the honours; a
// no-trump mode when `sna` is on and the five are top cards on its scale.
int rules_trump(std::span<const int> five, bool sna);

}  // namespace hokm::bot

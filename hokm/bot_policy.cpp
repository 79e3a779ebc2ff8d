/*
 * Turns a seat's view into its cut, trump and card choices, leaving the judgement to the rules and
 * the search. A play first settles the cases without a choice, then works out facts for the rules
 * or hands the whole view to the search. No state is kept between calls; only the caller's
 * generator moves on.
 */
#include "hokm/bot_policy.h"

#include "hokm/bot_facts.h"
#include "hokm/bot_rules.h"
#include "hokm/bot_search.h"
#include "hokm/follow_suit.h"

namespace hokm {

namespace {

// A beginner forgets: he remembers the last trick and the one on the table, not the cards and
// voids before them.
constexpr int kBeginnersMemory = 1;

// Whether the seat has a choice at all.
bool one_way(const SeatView& v) {
    // With a suit led and held, only that suit counts: nine cards with a single one of the led
    // suit give 1, so the play is forced.
    const int led = v.trick.empty() ? kNoSuit : suit_of(v.trick.front().code);
    const std::size_t n = led != kNoSuit && v.hand.holds_suit(led) ? v.hand.suit(led).size() : static_cast<std::size_t>(v.hand.size());
    return n <= 1;
}

}  // namespace

const char* strength_name(Strength s) {
    switch (s) {
        case Strength::easy: return "easy";
        case Strength::normal: return "normal";
        case Strength::strong: return "strong";
    }
    return "";
}

std::optional<Strength> strength_from_name(std::string_view name) {
    // Matches exactly, case included; a new strength needs an entry in kStrengths as well as a
    // name to be found here.
    for (Strength s : kStrengths)
        if (name == strength_name(s)) return s;
    return std::nullopt;
}

int bot_cut(Shuffler& rng) { return static_cast<int>(rng.below(kDeckSize)); }

int bot_trump(std::span<const int> first_five, bool sna) { return bot::rules_trump(first_five, sna); }

int bot_play(const SeatView& view, Strength strength, Shuffler& rng) {
    if (view.hand.empty()) return 0;
    // A forced card costs no search and no draw from the generator. The empty-hand test above must
    // come first, as front() needs a card.
    if (one_way(view)) return legal_cards(view.hand, view.trick.empty() ? kNoSuit : suit_of(view.trick.front().code)).front();
    switch (strength) {
        case Strength::easy:
            // The rules answer with a card bit, whose natural code depends on the trump; the
            // search's result is returned as it is.
            return bot::natural_of(bot::rules_play(bot::facts_of(view, kBeginnersMemory), bot::Skill{}, rng), view.hokm);
        case Strength::normal: return bot::natural_of(bot::rules_play(bot::facts_of(view), bot::kGoodHabits, rng), view.hokm);
        case Strength::strong: return bot::search_play(view, bot::kGoodHabits, bot::SearchSettings{}, rng);
    }
    return 0;
}

int bot_play(const SeatView& view, const bot::SearchSettings& search, Shuffler& rng) {
    if (view.hand.empty()) return 0;
    if (one_way(view)) return legal_cards(view.hand, view.trick.empty() ? kNoSuit : suit_of(view.trick.front().code)).front();
    return bot::search_play(view, bot::kGoodHabits, search, rng);
}

}  // namespace hokm

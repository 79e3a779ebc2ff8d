#include "hokm/bot_policy.h"

#include "hokm/bot_facts.h"
#include "hokm/bot_rules.h"
#include "hokm/bot_search.h"
#include "hokm/follow_suit.h"

namespace hokm {

namespace {

// A beginner forgets: he remembers the last trick and the one on the table, not the cards and
// voids before them.
SeatView forgetful(const SeatView& v) {
    SeatView f = v;
    const std::size_t keep = v.trick.size() + kPlaysPerTrick;
    if (f.played.size() > keep) f.played.erase(f.played.begin(), f.played.end() - static_cast<long>(keep));
    return f;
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
    for (Strength s : kStrengths)
        if (name == strength_name(s)) return s;
    return std::nullopt;
}

int bot_cut(Shuffler& rng) { return static_cast<int>(rng.below(kDeckSize)); }

int bot_trump(std::span<const int> first_five, bool sna) { return bot::rules_trump(first_five, sna); }

int bot_play(const SeatView& view, Strength strength, Shuffler& rng) {
    const int led = view.trick.empty() ? kNoSuit : suit_of(view.trick.front().code);
    const std::vector<int> legal = legal_cards(view.hand, led);
    if (legal.empty()) return 0;
    if (legal.size() == 1) return legal.front();
    switch (strength) {
        case Strength::easy: {
            const bot::Facts f = bot::facts_of(forgetful(view));
            return bot::natural_of(bot::rules_play(f, bot::Skill{}, rng), view.hokm);
        }
        case Strength::normal: {
            const bot::Facts f = bot::facts_of(view);
            return bot::natural_of(bot::rules_play(f, bot::kGoodHabits, rng), view.hokm);
        }
        case Strength::strong: return bot::search_play(view, bot::kGoodHabits, bot::SearchSettings{}, rng);
    }
    return legal.front();
}

}  // namespace hokm

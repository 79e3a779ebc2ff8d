/*
 * Drives GameEngine from the ace deal to the end of a game and checks the events it returns, its
 * snapshots and its score. Play goes through the engine's own calls in their fixed order: a cut by
 * the hakem's partner, a trump choice by the hakem, then cards in turn. Two parameterised tables
 * cover hand scoring and trick winners, and single tests cover refusals, the deal, time-outs and
 * the status text. Where a test needs a given score or deal, GameEngineProbe must set it before
 * the cut, because the cut deals from the stored deck and is accepted from one seat, which depends
 * on the hakem.
 */
#include "hokm/game_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hokm/card_text.h"
#include "hokm/game_engine_probe.h"

namespace hokm {
namespace {

// Gives the natural code of a card, the form dealt and played in these tests. The engine's events
// carry ordering codes instead, which depend on the trump.
constexpr int c(int suit, int rank) { return card_code(suit, rank); }

// The flags are positional, in the order r, sna, koot_d6, six, so a new parameter must go last or
// every call site shifts silently. The fixed default seed makes the ace deal and the shuffles
// repeat from run to run.
GameConfig config(int goal = 3, bool r = false, bool sna = false, bool koot_d6 = false, bool six = false,
                  std::uint64_t seed = 1) {
    GameConfig g;
    g.rules.dast_count = goal;
    g.rules.r = r;
    g.rules.sna = sna;
    g.rules.koot_d6 = koot_d6;
    g.rules._6655 = six;
    // Each name carries its starting position, so a test can tell from the names whether an
    // exchange moved anyone.
    g.players = {"u0", "u1", "u2", "u3"};
    g.seed = seed;
    return g;
}

// Hands in which the given four cards form the first trick, led by `leader`: every seat that does
// not follow the led suit is dealt none of it.
std::array<std::array<int, 13>, 4> hands_for_trick(const std::array<int, 4>& trick, int leader) {
    // Vectors while dealing, since the seats fill at different speeds; they become fixed arrays
    // once each holds 13.
    std::array<std::vector<int>, 4> h;
    const int led = suit_of(trick[0]);
    std::array<bool, 4> follows{};
    for (int k = 0; k < 4; ++k) {
        const int p = (leader + k) % 4;
        // The trick card goes in first, so its place in the hand is reserved before the filling
        // loops count to 13.
        h[static_cast<std::size_t>(p)].push_back(trick[static_cast<std::size_t>(k)]);
        follows[static_cast<std::size_t>(p)] = suit_of(trick[static_cast<std::size_t>(k)]) == led;
    }
    // Cards already placed in the trick must not be dealt again, or the deck would hold duplicates
    // and lack other cards.
    const std::set<int> used(trick.begin(), trick.end());
    std::vector<int> led_rest, other_rest;
    for (int code : ordered_deck())
        if (!used.count(code)) (suit_of(code) == led ? led_rest : other_rest).push_back(code);
    // The position carries over from the first filling loop to the second, which only changes
    // where the dealing resumes.
    int p = 0;
    // The rest of the led suit goes only to seats that follow. The leader follows by definition,
    // so the search for a seat ends. In the tightest case he is the only one: his led card plus
    // the other 12 make exactly 13, as in SarasNothingTrumps.
    for (int code : led_rest) {
        while (!follows[static_cast<std::size_t>(p)] || h[static_cast<std::size_t>(p)].size() == 13) p = (p + 1) % 4;
        h[static_cast<std::size_t>(p)].push_back(code);
        p = (p + 1) % 4;
    }
    // The remaining cards fill whatever room is left. There are 52 cards for 4 hands of 13, so a
    // seat with room exists for each card.
    for (int code : other_rest) {
        while (h[static_cast<std::size_t>(p)].size() == 13) p = (p + 1) % 4;
        h[static_cast<std::size_t>(p)].push_back(code);
    }
    std::array<std::array<int, 13>, 4> out{};
    // The copy has no bounds check of its own; it relies on the loops above leaving exactly 13
    // cards per seat.
    for (std::size_t s = 0; s < 4; ++s) std::copy(h[s].begin(), h[s].end(), out[s].begin());
    return out;
}

// A game whose hand in progress waits for its cut with `hakem` and the given deal.
GameEngine engine_with_deal(const GameConfig& cfg, int hakem, const std::array<std::array<int, 13>, 4>& hands) {
    // The hakem passed here must also be the one given to deck_for, because the deck entries a
    // seat receives depend on him. The caller must then cut at 0, since any other cut rotates the
    // prepared deck and changes the hands.
    GameEngine e(cfg);
    GameEngineProbe::set_score(e, {0, 0}, hakem);
    GameEngineProbe::set_deck(e, deck_for(hands, hakem));
    return e;
}

// --- scoring: every branch of a hand's end, through the engine and through record_hand ----------

struct ScoreCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    int goal;
    bool koot_d6;
    bool six;
    // Hands won by each team before this one, as team 0 (positions 0 and 2), then team 1.
    TeamCounts hands;
    int hakem;
    TeamCounts tricks;
    // expected
    Kot kot;
    // The score after the special rules have been applied, not just the old score plus the
    // increment.
    TeamCounts after;
    bool game_over;
    bool six_six;
    // Can be set together with six_six: with goal 2 and score 1-0, a kot by team 0 first gives 1-1
    // and then 0-0.
    bool kot_dast_six;
    // Compared only when the game goes on; rows that end the game just repeat the hakem.
    int next_hakem;
};

class EngineScoring : public testing::TestWithParam<ScoreCase> {};

// Each row is checked twice: the engine against record_hand on an equal starting score, and both
// against the expected values in the row. The first catches an engine that feeds the scoring
// wrongly, the second a wrong scoring rule.
TEST_P(EngineScoring, HandEndThroughTheEngineAndRecordHand) {
    const ScoreCase& t = GetParam();
    GameEngine e(config(t.goal, false, false, t.koot_d6, t.six));
    GameEngineProbe::set_score(e, t.hands, t.hakem);
    // The cut and the trump only bring the engine into play; the suit has no bearing on the score,
    // as the trick counts are set directly afterwards.
    ASSERT_TRUE(e.cut(cutter_for(t.hakem), 0));
    ASSERT_TRUE(e.choose_trump(t.hakem, 0));
    // The returned event is the record of the finished hand. When the game goes on, the engine has
    // by then already moved to the next hand and reset its trick counts.
    const Event ev = GameEngineProbe::finish_hand(e, t.tricks);
    ASSERT_TRUE(ev.hand_end);
    const HandScore& s = ev.hand_end->score;

    // The library's own scoring of the same hand.
    GameScore g;
    g.hands = t.hands;
    g.hakem = t.hakem;
    // Updates g in place as well as returning the hand's score, so both results can be compared
    // with the engine's.
    const HandScore lib = record_hand(scoring_rules(config(t.goal, false, false, t.koot_d6, t.six).rules), g, t.tricks);
    EXPECT_EQ(s, lib);
    EXPECT_EQ(e.score(), g);

    const int winner = t.tricks[1] > t.tricks[0] ? 1 : 0;
    EXPECT_EQ(s.winner, winner);
    EXPECT_EQ(s.kot, t.kot);
    // A plain win counts 1, a kot 2 and a hakem kot 3, even where a special rule then changes the
    // score. In G7KotDastSixOn the increment is still 2 while the score goes from 6-3 to 1-6.
    EXPECT_EQ(s.increment, t.kot == Kot::none ? 1 : t.kot == Kot::kot ? 2 : 3);
    EXPECT_EQ(s.hands, t.after);
    EXPECT_EQ(s.game_over, t.game_over);
    EXPECT_EQ(s.six_six, t.six_six);
    EXPECT_EQ(s.kot_dast_six, t.kot_dast_six);
    EXPECT_EQ(ev.hand_end->hakem, t.hakem);
    EXPECT_EQ(ev.hand_end->tricks, t.tricks);

    if (t.game_over) {
        EXPECT_EQ(e.phase(), Phase::over);
        EXPECT_EQ(e.whose_move(), kNoSeat);
        ASSERT_TRUE(ev.game);
        EXPECT_EQ(ev.game->winner, winner);
        EXPECT_FALSE(ev.game->by_request);
        EXPECT_EQ(ev.game->hands, t.after);
        // The two kot counters are separate: a hakem kot does not also count as a kot. They can be
        // 1 at most here, since one hand was scored.
        EXPECT_EQ(ev.game->kots[static_cast<std::size_t>(winner)], t.kot == Kot::kot ? 1 : 0);
        EXPECT_EQ(ev.game->hakem_kots[static_cast<std::size_t>(winner)], t.kot == Kot::hakem_kot ? 1 : 0);
        // Holds only because config leaves r off, so no partner exchange reorders the players.
        EXPECT_EQ(ev.game->players_02, "u0,u2");
        EXPECT_EQ(e.result(), ev.game);
        // A finished game has no seat to act for, so a late timer must get an empty result.
        EXPECT_FALSE(e.time_out());
    } else {
        // The next hand: a new deck waits for the cut by the new hakem's partner, no new ace deal.
        EXPECT_FALSE(ev.game);
        EXPECT_EQ(e.phase(), Phase::cut);
        EXPECT_EQ(e.hakem(), t.next_hakem);
        EXPECT_EQ(e.dealer(), previous_seat(t.next_hakem));
        EXPECT_EQ(e.whose_move(), partner_of(t.next_hakem));
        EXPECT_EQ(e.hand_number(), 2);
        EXPECT_EQ(e.tricks(), (TeamCounts{0, 0}));
        EXPECT_EQ(e.snapshot().hands, t.after);
        EXPECT_EQ(e.snapshot().status, kStatusCutPending);
        EXPECT_TRUE(e.first_five().empty());
        // Only the first hand follows an ace deal; a second play event would mean the hakem was
        // drawn again.
        EXPECT_EQ(std::count_if(e.events().begin(), e.events().end(), [](const Event& x) { return x.part == Part::play; }), 1);
    }
}

// The rows sit in pairs around each rule, with it on and off. With six on, 5-6 plus one win makes
// 6-6 and drops to 5-5; off, it stays 6-6. With koot_d6 on, a kot from 6-3 does not reach 8 but
// turns into 1-6, and the hakem passes on although his team won. A hakem kot is exempt: 5 + 3 = 8
// ends the game in G7HakemKotToEight.
INSTANTIATE_TEST_SUITE_P(
    Branches, EngineScoring,
    testing::Values(
        // The goal reached: w = G, w = G + 2, or any win past 1 with a goal of 1.
        ScoreCase{"G7Reached", 7, false, false, {6, 2}, 1, {7, 3}, Kot::none, {7, 2}, true, false, false, 1},
        ScoreCase{"G7HakemKotToNine", 7, true, true, {0, 6}, 0, {0, 7}, Kot::hakem_kot, {0, 9}, true, false, false, 0},
        ScoreCase{"G1Plain", 1, true, true, {0, 0}, 0, {7, 6}, Kot::none, {1, 0}, true, false, false, 0},
        ScoreCase{"G1Kot", 1, true, true, {0, 0}, 0, {7, 0}, Kot::kot, {2, 0}, true, false, false, 0},
        ScoreCase{"G1HakemKot", 1, true, false, {0, 0}, 1, {7, 0}, Kot::hakem_kot, {3, 0}, true, false, false, 1},
        ScoreCase{"G2Reached", 2, false, false, {1, 0}, 0, {7, 4}, Kot::none, {2, 0}, true, false, false, 0},
        ScoreCase{"G2KotFromZero", 2, false, true, {0, 0}, 1, {0, 7}, Kot::kot, {0, 2}, true, false, false, 1},
        // Six-six becomes five-five.
        ScoreCase{"G7SixSixOnLoserHeldHakem", 7, false, true, {5, 6}, 1, {7, 2}, Kot::none, {5, 5}, false, true, false, 2},
        ScoreCase{"G7SixSixOnWinnerHeldHakem", 7, false, true, {6, 5}, 1, {3, 7}, Kot::none, {5, 5}, false, true, false, 1},
        ScoreCase{"G7SixSixByKot", 7, false, true, {4, 6}, 0, {7, 0}, Kot::kot, {5, 5}, false, true, false, 0},
        ScoreCase{"G7SixSixOff", 7, false, false, {5, 6}, 1, {7, 2}, Kot::none, {6, 6}, false, false, false, 2},
        ScoreCase{"G2OneOneOn", 2, false, true, {0, 1}, 0, {7, 1}, Kot::none, {0, 0}, false, true, false, 0},
        ScoreCase{"G2OneOneOff", 2, true, false, {0, 1}, 0, {7, 1}, Kot::none, {1, 1}, false, false, false, 0},
        // A kot from goal - 1 to goal + 1.
        ScoreCase{"G7HakemKotToEight", 7, true, false, {0, 5}, 2, {0, 7}, Kot::hakem_kot, {0, 8}, true, false, false, 2},
        ScoreCase{"G7KotDastSixOff", 7, false, false, {6, 3}, 0, {7, 0}, Kot::kot, {8, 3}, true, false, false, 0},
        ScoreCase{"G7KotDastSixOn", 7, true, false, {6, 3}, 0, {7, 0}, Kot::kot, {1, 6}, false, false, true, 1},
        ScoreCase{"G7KotDastSixOnWithSixSix", 7, true, true, {3, 6}, 3, {0, 7}, Kot::kot, {6, 1}, false, false, true, 0},
        ScoreCase{"G2KotDastSixOn", 2, true, false, {1, 0}, 2, {7, 0}, Kot::kot, {1, 1}, false, false, true, 3},
        ScoreCase{"G2KotDastSixOnSixSix", 2, true, true, {1, 0}, 2, {7, 0}, Kot::kot, {0, 0}, false, true, true, 3},
        ScoreCase{"G2KotDastSixOff", 2, false, true, {1, 0}, 2, {7, 0}, Kot::kot, {3, 0}, true, false, false, 2},
        ScoreCase{"G2HakemKotEndsEvenWithKotDastSix", 2, true, true, {0, 0}, 0, {0, 7}, Kot::hakem_kot, {0, 3}, true, false, false, 0},
        // Ordinary hands: the hakem passes when his team loses.
        ScoreCase{"G7HakemWins", 7, false, false, {2, 3}, 0, {7, 4}, Kot::none, {3, 3}, false, false, false, 0},
        ScoreCase{"G7HakemLoses", 7, false, false, {2, 3}, 2, {5, 7}, Kot::none, {2, 4}, false, false, false, 3},
        ScoreCase{"G7HakemPassesFromThree", 7, false, false, {1, 1}, 3, {7, 3}, Kot::none, {2, 1}, false, false, false, 0},
        ScoreCase{"G7Kot", 7, true, true, {0, 0}, 0, {7, 0}, Kot::kot, {2, 0}, false, false, false, 0},
        ScoreCase{"G7HakemKot", 7, true, true, {0, 0}, 0, {0, 7}, Kot::hakem_kot, {0, 3}, false, false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A kot and a hakem kot played out card by card: one seat holds every trump.
TEST(EngineHand, ATeamHoldingEveryTrumpTakesAllSeven) {
    // The winning team is the same in both runs; only the hakem differs. With hakem 0 his own team
    // takes all seven, a kot; with hakem 1 his team takes none, a hakem kot.
    for (const int hakem : {0, 1}) {
        std::array<std::array<int, 13>, 4> hands{};
        // Position 2 holds all of suit 3; the others share the rest.
        std::vector<int> rest;
        for (int code : ordered_deck())
            if (suit_of(code) != 3) rest.push_back(code);
        // The 39 cards outside suit 3 are split into three blocks of 13, starting at 0, 13 and 26,
        // so each card is dealt once.
        for (int k = 0; k < 13; ++k) {
            hands[2][static_cast<std::size_t>(k)] = c(3, k + 2);
            hands[0][static_cast<std::size_t>(k)] = rest[static_cast<std::size_t>(k)];
            hands[1][static_cast<std::size_t>(k)] = rest[static_cast<std::size_t>(13 + k)];
            hands[3][static_cast<std::size_t>(k)] = rest[static_cast<std::size_t>(26 + k)];
        }
        GameEngine e = engine_with_deal(config(7), hakem, hands);
        ASSERT_TRUE(e.cut(cutter_for(hakem), 0));
        ASSERT_TRUE(e.choose_trump(hakem, 3));
        std::optional<Event> last;
        // Any legal card will do: position 2 holds nothing but trumps and puts one on each trick,
        // and nobody else can beat it. The hand number keeps the loop from running on into a
        // second hand.
        while (e.phase() == Phase::play && e.hand_number() == 1) {
            const int p = e.whose_move();
            last = e.play(p, e.legal(p).front());
            ASSERT_TRUE(last);
        }
        ASSERT_TRUE(last && last->hand_end);
        EXPECT_EQ(last->hand_end->tricks, (TeamCounts{7, 0}));
        EXPECT_EQ(last->hand_end->score.kot, hakem == 0 ? Kot::kot : Kot::hakem_kot);
        EXPECT_EQ(e.score().hands, (TeamCounts{hakem == 0 ? 2 : 3, 0}));
        EXPECT_EQ(e.score().kots, (TeamCounts{hakem == 0 ? 1 : 0, 0}));
        EXPECT_EQ(e.score().hakem_kots, (TeamCounts{hakem == 0 ? 0 : 1, 0}));
        // Play stops at the seventh trick: 28 cards, and the next hand waits for its cut.
        EXPECT_EQ(last->card_counter, 28);
        EXPECT_EQ(e.phase(), Phase::cut);
        // Hakem 0 won and stays; hakem 1 lost, so the role passes to the next seat, 2.
        EXPECT_EQ(e.hakem(), hakem == 0 ? 0 : 2);
    }
}

// --- trick winners under every trump value, through the engine ----------------------------------

struct TrickCase {
    const char* name;
    // Either a trump suit from 0 to 3 or one of the no-trump modes.
    int hokm;
    int leader;
    std::array<int, 4> cards;  // natural codes in play order
    // A table position, not an index into the cards. In SuitOvertrump the leader is 3, so the
    // cards come from 3, 0, 1 and 2, and the trump 9 from position 2 beats the trump 4 from
    // position 0.
    int winner;
};

class EngineTrick : public testing::TestWithParam<TrickCase> {};

TEST_P(EngineTrick, WinnerAndOrderingCodes) {
    const TrickCase& t = GetParam();
    // The leader is made hakem because the hakem leads the first trick. The sna flag is on because
    // the no-trump modes are refused without it.
    GameEngine e = engine_with_deal(config(3, false, true), t.leader, hands_for_trick(t.cards, t.leader));
    ASSERT_TRUE(e.cut(cutter_for(t.leader), 0));
    ASSERT_TRUE(e.choose_trump(t.leader, t.hokm));
    std::vector<int> zamin;
    for (int k = 0; k < 4; ++k) {
        const int p = (t.leader + k) % 4;
        ASSERT_EQ(e.whose_move(), p);
        const auto ev = e.play(p, t.cards[static_cast<std::size_t>(k)]);
        ASSERT_TRUE(ev) << k;
        // The event carries the rank as ordered under this trump, and converting back must give
        // the card that was played.
        EXPECT_EQ(ev->card, ordering_code(t.cards[static_cast<std::size_t>(k)], t.hokm));
        EXPECT_EQ(natural_code(ev->card, t.hokm), t.cards[static_cast<std::size_t>(k)]);
        EXPECT_EQ(ev->card_counter, k + 1);
        zamin.push_back(t.cards[static_cast<std::size_t>(k)]);
        if (k < 3) {
            EXPECT_FALSE(ev->trick);
            EXPECT_EQ(e.snapshot().zamin, zamin);
            // The status is the number of the card due next in the trick: 2 after the first card,
            // up to 4 after the third.
            EXPECT_EQ(e.snapshot().status, k + 2);
        } else {
            ASSERT_TRUE(ev->trick);
            EXPECT_EQ(ev->trick->winner, t.winner);
            EXPECT_EQ(ev->trick->leader, t.leader);
            EXPECT_EQ(ev->trick->cards, t.cards);
            // The winner of a trick leads the next one.
            EXPECT_EQ(e.whose_move(), t.winner);
            EXPECT_EQ(e.tricks()[static_cast<std::size_t>(team_of(t.winner))], 1);
            EXPECT_TRUE(e.snapshot().zamin.empty());
        }
    }
}

constexpr int A = kAce, K = kKing, Q = kQueen, J = kJack;

// The no-trump rows pin the rank order at both ends. Under kNaras the 2 is highest and the ace
// lowest, so a king beats an ace that was led. Under kTaknaras the ace beats the 2 and the king is
// lowest, so a 10 beats both queen and king.
INSTANTIATE_TEST_SUITE_P(
    Modes, EngineTrick,
    testing::Values(
        TrickCase{"SuitHighestOfLed", 3, 0, {c(0, 10), c(0, K), c(0, 2), c(0, J)}, 1},
        TrickCase{"SuitDiscardNeverWins", 3, 1, {c(0, 5), c(1, A), c(2, A), c(0, 4)}, 1},
        TrickCase{"SuitLowTrumpBeatsAce", 3, 2, {c(0, A), c(3, 2), c(0, K), c(0, Q)}, 3},
        TrickCase{"SuitOvertrump", 1, 3, {c(0, 10), c(1, 4), c(0, A), c(1, 9)}, 2},
        TrickCase{"SuitTrumpLed", 2, 0, {c(2, 5), c(2, Q), c(0, A), c(2, 7)}, 1},
        TrickCase{"SarasAceHigh", kSaras, 0, {c(2, 10), c(2, A), c(2, K), c(2, 2)}, 1},
        TrickCase{"SarasNothingTrumps", kSaras, 1, {c(2, 3), c(0, A), c(1, A), c(3, A)}, 1},
        TrickCase{"NarasTwoHigh", kNaras, 2, {c(1, 5), c(1, 2), c(1, A), c(1, 3)}, 3},
        TrickCase{"NarasAceLowest", kNaras, 3, {c(1, A), c(1, K), c(2, 2), c(0, 2)}, 0},
        TrickCase{"TaknarasAceThenTwo", kTaknaras, 0, {c(0, 2), c(0, K), c(0, A), c(0, 3)}, 2},
        TrickCase{"TaknarasKingLowest", kTaknaras, 1, {c(0, K), c(0, Q), c(1, 2), c(0, 10)}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- refusals: nothing changes ------------------------------------------------------------------

struct Frozen {
    GameSnapshot snap;
    std::size_t events;
    int move;
    Phase phase;
    // Being defaulted, it also compares a field added later, so the refusal checks widen by
    // themselves.
    bool operator==(const Frozen&) const = default;
};
// Takes the event count rather than the events, enough to show that a refused call recorded
// nothing.
Frozen freeze(const GameEngine& e) { return {e.snapshot(), e.events().size(), e.whose_move(), e.phase()}; }

TEST(EngineRefuses, WrongSeatPhaseValueOrCard) {
    GameEngine e(config(3, false, false));
    const int hakem = e.hakem(), cutter = e.cutter();
    // Runs one call that must be refused and compares the state before and after, so a call that
    // returns empty but still changes something fails too.
    const auto unchanged = [&](auto&& action, const char* what) {
        const Frozen before = freeze(e);
        EXPECT_FALSE(action()) << what;
        EXPECT_EQ(freeze(e), before) << what;
    };
    // Cut pending.
    unchanged([&] { return e.cut(hakem, 3); }, "cut by the hakem");
    unchanged([&] { return e.cut(cutter, -1); }, "cut at -1");
    unchanged([&] { return e.cut(cutter, 52); }, "cut at 52");
    unchanged([&] { return e.cut(7, 3); }, "cut by position 7");
    unchanged([&] { return e.choose_trump(hakem, 0); }, "trump before the cut");
    unchanged([&] { return e.play(hakem, c(0, 2)); }, "play before the cut");
    EXPECT_TRUE(e.first_five().empty());
    EXPECT_TRUE(e.hand_in_deal_order(0).empty());
    // 51 is the highest cut accepted, next to the refused 52 above.
    ASSERT_TRUE(e.cut(cutter, 51));
    unchanged([&] { return e.cut(cutter, 3); }, "second cut");
    // Trump pending.
    for (int bad : {-1, 4, 5, 6, 7, 8, 9, 100})
        unchanged([&] { return e.choose_trump(hakem, bad); }, "trump value out of range or no-trump without sna");
    unchanged([&] { return e.choose_trump(cutter, 1); }, "trump by the partner");
    // Uses a card the hakem does hold, so the phase is the only ground for refusal.
    unchanged([&] { return e.play(hakem, e.first_five().front()); }, "play before the trump");
    // Until the trump is chosen the hakem sees only his first five, through first_five; full hands
    // are not given out.
    EXPECT_TRUE(e.hand_in_deal_order(hakem).empty());
    EXPECT_EQ(e.first_five().size(), 5u);
    ASSERT_TRUE(e.choose_trump(hakem, 2));
    unchanged([&] { return e.choose_trump(hakem, 1); }, "second trump");
    // Play.
    ASSERT_EQ(e.whose_move(), hakem);
    // The card is held by the seat that plays it, so only the turn is wrong.
    unchanged([&] { return e.play(next_seat(hakem), e.hand(next_seat(hakem)).cards().front()); }, "out of turn");
    for (int bad : {-5, 0, 1, 15, 16, 30, 60, 1000})
        unchanged([&] { return e.play(hakem, bad); }, "invalid code");
    unchanged([&] { return e.play(hakem, e.hand(cutter).cards().front()); }, "card not held");
    unchanged([&] { return e.play_ordering(hakem, 61); }, "invalid ordering code");
    EXPECT_TRUE(e.legal(cutter).empty());

    // Follow suit: lead a suit the next seat holds, then try to renege.
    const int next = next_seat(hakem);
    // 0 is no valid code, as the loop over bad codes shows, so it can stand for no card found.
    int lead = 0;
    // The next seat must hold the suit led and at least one card outside it; otherwise the renege
    // loop below would have nothing to try.
    for (int code : e.hand(hakem).cards())
        if (e.hand(next).holds_suit(suit_of(code)) && static_cast<int>(e.hand(next).suit(suit_of(code)).size()) < e.hand(next).size()) lead = code;
    ASSERT_NE(lead, 0);
    ASSERT_TRUE(e.play(hakem, lead));
    EXPECT_EQ(e.legal(next), e.hand(next).suit(suit_of(lead)));
    for (int code : e.hand(next).cards())
        if (suit_of(code) != suit_of(lead)) unchanged([&] { return e.play(next, code); }, "renege");
    // Legal cards run from high to low, so this is the lowest card that follows.
    ASSERT_TRUE(e.play(next, e.legal(next).back()));

    // After the end nothing is accepted.
    ASSERT_TRUE(e.end_by_request());
    EXPECT_EQ(e.result()->by_request, true);
    // A game ended by request has no winning team.
    EXPECT_EQ(e.result()->winner, -1);
    unchanged([&] { return e.end_by_request(); }, "second end");
    unchanged([&] { return e.time_out(); }, "time-out after the end");
    unchanged([&] { return e.play(e.whose_move(), 0); }, "play after the end");
    EXPECT_TRUE(e.legal(0).empty() && e.legal(1).empty() && e.legal(2).empty() && e.legal(3).empty());
}

// --- the deal: ace deal, exchange, cut, five and thirteen ---------------------------------------

TEST(EngineDeal, AceDealDecidesTheHakemAndThePartnerExchange) {
    // Counts the games with an exchange, so that the test can prove at the end that this branch
    // ran.
    int exchanged = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        for (const bool r : {false, true}) {
            GameEngine e(config(3, r, false, false, false, seed));
            const AceOutcome& a = e.ace();
            ASSERT_LE(a.cards.size(), 50u);
            ASSERT_FALSE(a.cards.empty());
            // The ace deal stops at the ace that settles it, so nothing is dealt after it.
            EXPECT_EQ(rank_of(a.cards.back()), kAce);
            // The client works the same out of `play.cards`.
            const AceDeal d = ace_deal(a.cards, 0, r);
            ASSERT_TRUE(d.decided);
            EXPECT_EQ(a.hakem, d.hakem);
            EXPECT_EQ(a.exchange, partner_exchange(d));
            EXPECT_EQ(a.players, config().players);
            EXPECT_EQ(e.players(), a.players_after);
            EXPECT_EQ(e.hakem(), a.hakem);
            for (int p = 0; p < 4; ++p) EXPECT_EQ(e.position_of(a.players_after[static_cast<std::size_t>(p)]), p);
            EXPECT_EQ(e.position_of("nobody"), kNoSeat);
            if (a.exchange) {
                ++exchanged;
                EXPECT_TRUE(r);
                // The player who sat at d.partner must now sit opposite the hakem.
                EXPECT_EQ(a.players_after[static_cast<std::size_t>(partner_of(a.hakem))], a.players[static_cast<std::size_t>(d.partner)]);
            } else {
                EXPECT_EQ(a.players_after, a.players);
            }
            // The deck text of the `play` message reads back as the same codes.
            EXPECT_EQ(parse_deck_text(deck_text(a.cards)), a.cards);
            EXPECT_EQ(e.events().front().part, Part::play);
            EXPECT_EQ(e.events().front().ace, a);
            EXPECT_EQ(e.phase(), Phase::cut);
            EXPECT_EQ(e.whose_move(), partner_of(a.hakem));
        }
    }
    EXPECT_GT(exchanged, 0);
}

TEST(EngineDeal, CutRotatesTheDeckAndTheHakemGetsTheFirstFive) {
    for (const int num : {0, 1, 17, 51}) {
        GameEngine e(config(3, true, false, false, false, 99));
        // Copied before the cut, as the rotation is checked against the original order.
        const Deck before = GameEngineProbe::uncut_deck(e);
        const auto ev = e.cut(e.cutter(), num);
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->part, Part::cope);
        EXPECT_EQ(ev->num, num);
        EXPECT_EQ(ev->position, e.cutter());
        EXPECT_FALSE(ev->time_out);
        ASSERT_EQ(e.deck().size(), 52u);
        // The cut moves the first num cards to the end. With num 17, entry 0 is the old entry 17
        // and entry 35 is the old entry 0.
        for (int i = 0; i < 52; ++i) EXPECT_EQ(e.deck()[static_cast<std::size_t>(i)], before[static_cast<std::size_t>((i + num) % 52)]);
        EXPECT_EQ(e.first_five(), std::vector<int>(e.deck().begin(), e.deck().begin() + 5));
        EXPECT_EQ(e.whose_move(), e.hakem());
        EXPECT_EQ(e.snapshot().status, kStatusTrumpPending);
        ASSERT_TRUE(e.choose_trump(e.hakem(), 1));
        std::vector<int> all;
        for (int p = 0; p < 4; ++p) {
            const std::vector<int> mine = e.hand_in_deal_order(p);
            ASSERT_EQ(mine.size(), 13u);
            const auto entries = seat_entries(p, e.hakem());
            for (int k = 0; k < 13; ++k) EXPECT_EQ(mine[static_cast<std::size_t>(k)], e.deck()[static_cast<std::size_t>(entries[static_cast<std::size_t>(k)])]);
            all.insert(all.end(), mine.begin(), mine.end());
        }
        std::sort(all.begin(), all.end());
        const Deck full = ordered_deck();
        // Equal to the full deck only if the four hands share no card and miss none.
        EXPECT_EQ(all, std::vector<int>(full.begin(), full.end()));
        const std::vector<int> hakems = e.hand_in_deal_order(e.hakem());
        EXPECT_EQ(std::vector<int>(hakems.begin(), hakems.begin() + 5), e.first_five());
        EXPECT_EQ(e.snapshot().status, 1);
    }
}

TEST(EngineDeal, NoTrumpModesOnlyUnderSna) {
    for (const int mode : {kSaras, kNaras, kTaknaras}) {
        GameEngine off(config(3, false, false));
        ASSERT_TRUE(off.cut(off.cutter(), 5));
        EXPECT_FALSE(off.choose_trump(off.hakem(), mode));
        GameEngine on(config(3, false, true));
        ASSERT_TRUE(on.cut(on.cutter(), 5));
        const auto ev = on.choose_trump(on.hakem(), mode);
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->suit, mode);
        EXPECT_EQ(on.hokm(), mode);
        // Snapshot hand ranks are ordering ranks, high to low.
        const GameSnapshot s = on.snapshot();
        for (int p = 0; p < 4; ++p)
            for (int suit = 0; suit < 4; ++suit) {
                const auto& ranks = s.hand_ranks[static_cast<std::size_t>(p)][static_cast<std::size_t>(suit)];
                EXPECT_TRUE(std::is_sorted(ranks.rbegin(), ranks.rend()));
                // Turning each ordering rank back into a natural one must rebuild the same suit in
                // the same order.
                std::vector<int> back;
                for (int r : ranks) back.push_back(card_code(suit, natural_rank(r, mode)));
                EXPECT_EQ(back, on.hand(p).suit(suit));
            }
    }
}

// --- time-outs ------------------------------------------------------------------------------------

TEST(EngineTimeOut, ActsForTheSeatToMoveInEveryPhase) {
    // With a goal of 1 and both score-reducing rules off, the first hand decides the game, which
    // bounds the number of plays below.
    GameEngine e(config(1, true, true, false, false, 5));
    const auto cut = e.time_out();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->part, Part::cope);
    EXPECT_TRUE(cut->time_out);
    EXPECT_EQ(cut->position, e.cutter());
    EXPECT_TRUE(cut->num >= 0 && cut->num < 52);
    const auto trump = e.time_out();
    ASSERT_TRUE(trump);
    EXPECT_EQ(trump->part, Part::hokm);
    EXPECT_TRUE(trump->time_out);
    EXPECT_EQ(trump->position, e.hakem());
    EXPECT_TRUE(is_valid_hokm(trump->suit));
    int plays = 0;
    while (!e.over()) {
        const int p = e.whose_move();
        // Read before the time-out, since the play changes the hand and the turn.
        const std::vector<int> ok = e.legal(p);
        const auto ev = e.time_out();
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->part, Part::card);
        EXPECT_EQ(ev->position, p);
        EXPECT_TRUE(ev->time_out);
        EXPECT_NE(std::find(ok.begin(), ok.end(), ev->natural), ok.end());
        ++plays;
    }
    // Seven tricks win a hand, so it takes at least 7 x 4 = 28 cards and at most all 52.
    EXPECT_GE(plays, 28);
    EXPECT_LE(plays, 52);
    EXPECT_EQ(e.result()->hands[static_cast<std::size_t>(e.result()->winner)] >= 1, true);
}

TEST(EngineSnapshot, GStatusItems) {
    GameEngine e(config(3, false, false, false, false, 11));
    ASSERT_TRUE(e.cut(e.cutter(), 0));
    ASSERT_TRUE(e.choose_trump(e.hakem(), 2));
    // Trump first, then the suit led, -1 while the table is empty. The first card fills in the
    // suit, the player's name and the rank, and the other items stay 0.
    EXPECT_EQ(e.g_status(), "2,-1,,0,0,0,0,0,0");
    const int p = e.whose_move();
    const int code = e.legal(p).front();
    ASSERT_TRUE(e.play(p, code));
    EXPECT_EQ(e.g_status(), "2," + std::to_string(suit_of(code)) + "," + e.players()[static_cast<std::size_t>(p)] + "," +
                                std::to_string(rank_of(code)) + ",0,0,0,0,0");
    EXPECT_EQ(e.snapshot().user_turn, next_seat(p));
    EXPECT_EQ(zamin_text(e.snapshot().zamin, 2), std::to_string(code));
}

}  // namespace
}  // namespace hokm

#include "hokm/bot_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "hokm/bot_search.h"
#include "hokm/bot_today.h"
#include "hokm/follow_suit.h"
#include "hokm/game_engine.h"
#include "hokm/game_engine_probe.h"

namespace hokm {
namespace {

constexpr int c(int suit, int rank) { return card_code(suit, rank); }
constexpr int A = kAce, K = kKing, Q = kQueen;

// Cards in text for the positions below: suit letter (S, H, D, C for suits 0 to 3) and rank.
int card(std::string_view t) {
    const int suit = static_cast<int>(std::string_view("SHDC").find(t[0]));
    const int rank = t[1] == 'A' ? kAce : t[1] == 'K' ? kKing : t[1] == 'Q' ? kQueen : t[1] == 'J' ? kJack
                   : t[1] == 'T' ? 10 : t[1] - '0';
    return card_code(suit, rank);
}
std::vector<int> cards(std::string_view text) {
    std::vector<int> out;
    std::istringstream in{std::string(text)};
    for (std::string t; in >> t;) out.push_back(card(t));
    return out;
}
std::string name(int code) {
    static const char* ranks = "--23456789TJQKA";
    return std::string(1, "SHDC"[suit_of(code)]) + ranks[rank_of(code)];
}

// ---- hand-made positions --------------------------------------------------------------------

// A deal of four hands and the plays from the hakem's first lead; the position is the seat to move
// after them.
struct Position {
    const char* name;
    int hakem;
    int trump;
    std::array<const char*, 4> hands;  // 13 cards each
    const char* plays;
    int goal = 1;
    TeamCounts score{};                // hands before this one
    std::vector<Strength> finders;     // the strengths that must find the card
    const char* want;
};

GameEngine engine_at(const Position& p) {
    GameConfig g;
    g.rules.dast_count = p.goal;
    g.rules.r = false;
    g.players = {"p0", "p1", "p2", "p3"};
    g.seed = 5;
    GameEngine e(g);
    std::array<std::array<int, 13>, 4> hands{};
    for (int s = 0; s < 4; ++s) {
        const std::vector<int> h = cards(p.hands[static_cast<std::size_t>(s)]);
        EXPECT_EQ(h.size(), 13u) << p.name << " seat " << s;
        std::copy_n(h.begin(), std::min<std::size_t>(h.size(), 13), hands[static_cast<std::size_t>(s)].begin());
    }
    GameEngineProbe::set_score(e, p.score, p.hakem);
    GameEngineProbe::set_deck(e, deck_for(hands, p.hakem));
    EXPECT_TRUE(e.cut(e.cutter(), 0));
    EXPECT_TRUE(e.choose_trump(p.hakem, p.trump));
    for (int code : cards(p.plays)) EXPECT_TRUE(e.play(e.whose_move(), code)) << p.name << ": " << name(code) << " refused";
    return e;
}

class HandMadePositions : public testing::TestWithParam<Position> {};

TEST_P(HandMadePositions, TheRightCard) {
    const Position& p = GetParam();
    const GameEngine e = engine_at(p);
    if (HasFailure()) return;
    const SeatView v = e.seat_view(e.whose_move());
    for (Strength s : p.finders) {
        Shuffler rng(11);
        EXPECT_EQ(name(bot_play(v, s, rng)), p.want) << strength_name(s);
    }
}

// The positions are short hands of four players:
//  - the hakem with five trumps to the ace, king and queen draws trumps before cashing his side
//    ace (the first policy cashed the ace, so its trumps were ruffed later);
//  - the partner's first discard, a high diamond, says he holds the best diamond: lead one to him;
//  - in a seven-hand game the opponents have six tricks, none for us, and lead the ace of a suit
//    this seat and the next opponent are both out of: the low trump would be over-ruffed and the
//    kot lost, the ace of trumps holds the trick and saves it;
//  - five tricks each, three cards left, this seat holds the best trump, a small one and the last
//    club, the next opponent the three other trumps: the best trump first leaves him two of the
//    last tricks; the club given to his ruff makes him lead a trump into the pair, and both are ours.
const char* const kRuffDeal[4] = {"SA S5 S4 S3 S2 C5 C4 C3 D8 D7 D6 D5 D4", "SQ SJ ST S9 S8 CJ CT C9 C2 DQ DJ DT D9",
                                  "S7 S6 C8 C7 C6 D3 D2 H7 H6 H5 H4 H3 H2", "SK CA CK CQ DA DK HA HK HQ HJ HT H9 H8"};
const char* const kRuffPlays = "CA C3 C2 C6  CK C4 C9 C7  CQ C5 CT C8  DA D4 D9 D2  DK D5 DT D3  H8 D6 DJ H2  HA";

INSTANTIATE_TEST_SUITE_P(
    Tactics, HandMadePositions,
    testing::Values(
        Position{"DrawsTrumpsWithTheLength", 0, 0,
                 {"SA SK SQ S7 S3 HA H4 H2 DK D8 D5 C9 C6", "SJ S9 S4 HK HQ H8 H5 DA DQ D3 CA CJ C2",
                  "ST S8 S2 HJ H9 H7 DJ DT D9 CK CQ C8 C3", "S6 S5 HT H6 H3 D7 D6 D4 D2 CT C7 C5 C4"},
                 "", 1, {}, {Strength::normal, Strength::strong}, "SA"},
        Position{"LeadsToThePartnersSignal", 0, 0,
                 {"HA H9 H4 S4 S3 D8 D5 D2 C9 C7 C6 C4 C3", "HK HQ HJ HT H8 SQ ST S9 S7 DK DT C8 C5",
                  "DA DQ DJ D9 SA SK SJ S8 CA CK CQ CJ CT", "H7 H6 H5 H3 H2 S6 S5 S2 D7 D6 D4 D3 C2"},
                 "HA H8 DQ H2", 1, {}, {Strength::normal, Strength::strong}, "D2"},
        Position{"SavesTheKotFromAnOverRuff", 3, 0, {kRuffDeal[0], kRuffDeal[1], kRuffDeal[2], kRuffDeal[3]}, kRuffPlays, 7,
                 {3, 3}, {Strength::strong}, "SA"},
        Position{"ThrowsInTheOpponentWithTheTrumpsOverHim", 3, 0,
                 {"H2 D4 D6 CJ SQ C3 CK H3 H4 D7 DQ DT D9", "HA DA DK C5 S3 C6 C7 H7 D2 HJ ST S5 S4",
                  "H9 D5 DJ C2 SA CA C8 S2 CT S6 SJ S7 CQ", "H5 D3 D8 C4 S8 C9 S9 HK SK H6 HQ HT H8"},
                 "H5 H2 HA H9  DA D5 D3 D4  DK DJ D8 D6  C5 C2 C4 CJ  SQ S3 SA S8  CA C9 C3 C6  C8 S9 CK C7  HK H3 H7 S2  "
                 "CT SK H4 D2  H6 D7 HJ S6",
                 1, {}, {Strength::strong}, "CQ"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the first policy, kept as the arena's yardstick ------------------------------------------

struct PlayCase {
    const char* name;
    int hokm;
    int seat;
    std::vector<int> hand;
    std::vector<SeatPlay> earlier;  // whole tricks played before this one
    std::vector<SeatPlay> trick;    // on the table
    int want;
};

SeatView view_of(const PlayCase& t) {
    SeatView v;
    v.seat = t.seat;
    v.hokm = t.hokm;
    v.hand = Hand::sorted(t.hand, t.hokm);
    v.played = t.earlier;
    v.played.insert(v.played.end(), t.trick.begin(), t.trick.end());
    v.trick = t.trick;
    v.leader = t.trick.empty() ? t.seat : t.trick.front().seat;
    v.hakem = 0;
    return v;
}

class TodayPlay : public testing::TestWithParam<PlayCase> {};

TEST_P(TodayPlay, Plays) {
    const PlayCase& t = GetParam();
    Shuffler rng(1);
    const SeatView v = view_of(t);
    const int got = today_play(v, rng);
    EXPECT_EQ(got, t.want);
    const int led = t.trick.empty() ? kNoSuit : suit_of(t.trick.front().code);
    EXPECT_TRUE(is_legal_play(v.hand, got, led));
}

INSTANTIATE_TEST_SUITE_P(
    Tactics, TodayPlay,
    testing::Values(
        PlayCase{"LeadsASideAce", 3, 0, {c(0, 4), c(1, A), c(1, 5), c(3, 9), c(2, 7)}, {}, {}, c(1, A)},
        // Every higher club is gone: the queen is now the top card.
        PlayCase{"LeadsTheTopCardLeft", 3, 0, {c(0, Q), c(0, 3), c(2, 4)},
                 {{0, c(0, 2)}, {1, c(0, A)}, {2, c(0, 5)}, {3, c(0, 6)}, {1, c(0, K)}, {2, c(0, 7)}, {3, c(0, 8)}, {0, c(0, 9)}},
                 {}, c(0, Q)},
        PlayCase{"LeadsLowFromTheLongestSuit", 3, 2, {c(0, 9), c(0, 6), c(0, 3), c(1, 10), c(2, 8), c(3, 4)}, {}, {}, c(0, 3)},
        PlayCase{"PartnerHoldsItWithTheAce", 3, 2, {c(0, K), c(0, 4), c(1, 9)}, {}, {{0, c(0, A)}, {1, c(0, 7)}}, c(0, 4)},
        PlayCase{"LastSeatPlaysLowWhenLost", 3, 3, {c(1, 10), c(1, 3), c(1, 8)}, {}, {{0, c(1, A)}, {1, c(1, 2)}, {2, c(1, 5)}}, c(1, 3)},
        PlayCase{"LastSeatWinsCheaply", 3, 3, {c(1, K), c(1, 9), c(1, 3)}, {}, {{0, c(1, 8)}, {1, c(1, 2)}, {2, c(1, 5)}}, c(1, 9)},
        PlayCase{"TrumpsLowWhenOpponentsHoldIt", 2, 1, {c(2, A), c(2, 4), c(3, 9), c(3, 3)}, {}, {{0, c(0, K)}}, c(2, 4)},
        PlayCase{"OvertrumpsWithTheLowestEnough", 2, 3, {c(2, 10), c(2, 6), c(2, A), c(1, 3)}, {}, {{0, c(0, K)}, {1, c(0, 2)}, {2, c(2, 5)}}, c(2, 6)},
        PlayCase{"DiscardsFromAShortSuitWhenPartnerWins", 2, 3, {c(2, 10), c(3, 5), c(3, 8), c(1, 3)}, {}, {{0, c(0, 3)}, {1, c(0, A)}, {2, c(0, 4)}}, c(1, 3)},
        PlayCase{"DiscardsWhenPartnerTrumped", 2, 3, {c(2, 10), c(3, 5), c(1, 3)}, {}, {{0, c(0, 3)}, {1, c(2, A)}, {2, c(0, 4)}}, c(1, 3)},
        PlayCase{"NarasTwoIsTheTop", kNaras, 0, {c(0, 2), c(0, K), c(1, 9)}, {}, {}, c(0, 2)},
        PlayCase{"OnlyCard", 0, 1, {c(3, 3)}, {}, {{0, c(1, A)}}, c(3, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- trump, cut, names ----------------------------------------------------------------------

struct TrumpCase {
    const char* name;
    std::vector<int> five;
    bool sna;
    int want;
};

class BotTrump : public testing::TestWithParam<TrumpCase> {};

TEST_P(BotTrump, Names) {
    const TrumpCase& t = GetParam();
    EXPECT_EQ(bot_trump(t.five, t.sna), t.want);
    Shuffler rng(2);
    EXPECT_EQ(today_trump(t.five, t.sna, rng), t.want);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BotTrump,
    testing::Values(TrumpCase{"LongestSuit", {c(2, 3), c(2, 7), c(2, 9), c(0, A), c(1, K)}, false, 2},
                    TrumpCase{"StrongerOfTwoPairs", {c(1, A), c(1, Q), c(3, 4), c(3, 6), c(0, 9)}, false, 1},
                    TrumpCase{"LongSuitEvenUnderSna", {c(0, 2), c(0, 5), c(0, 8), c(1, A), c(2, A)}, true, 0},
                    TrumpCase{"AcesMakeSaras", {c(0, A), c(1, A), c(2, A), c(3, K), c(0, 4)}, true, kSaras},
                    TrumpCase{"TwosMakeNaras", {c(0, 2), c(1, 2), c(2, 2), c(3, 3), c(0, 7)}, true, kNaras},
                    TrumpCase{"AcesAndTwosMakeTaknaras", {c(0, A), c(1, 2), c(2, A), c(3, 2), c(0, 2)}, true, kTaknaras},
                    TrumpCase{"NoTrumpOnlyUnderSna", {c(0, A), c(1, A), c(2, A), c(3, K), c(0, 4)}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BotCut, InRange) {
    Shuffler rng(3);
    for (int i = 0; i < 500; ++i) {
        const int n = bot_cut(rng);
        ASSERT_TRUE(n >= 0 && n < 52);
    }
}

TEST(BotStrength, NamesReadBack) {
    for (Strength s : kStrengths) EXPECT_EQ(strength_from_name(strength_name(s)), s);
    EXPECT_FALSE(strength_from_name("Strong"));
    EXPECT_FALSE(strength_from_name(""));
    Shuffler rng(1);
    const SeatView empty;
    for (Strength s : kStrengths) EXPECT_EQ(bot_play(empty, s, rng), 0) << "an empty hand has no card";
}

// ---- whole games: every card legal, every decision from the seat's view alone -----------------

// One card for the seat to move. The strong bots search with the fewest deals here: the same code
// runs (the guesses, the checks against the others' plays, the play-outs, the choice), only less
// of it, so ten thousand games stay quick under the sanitizers.
int card_for(const SeatView& v, Strength s, Shuffler& rng) {
    if (s != Strength::strong) return bot_play(v, s, rng);
    const int led = v.trick.empty() ? kNoSuit : suit_of(v.trick.front().code);
    const std::vector<int> legal = legal_cards(v.hand, led);
    if (legal.size() == 1) return legal.front();
    return bot::search_play(v, bot::kGoodHabits, bot::SearchSettings::lightest(), rng);
}

GameConfig game_config(std::uint64_t seed, int goal) {
    GameConfig g;
    g.rules.dast_count = goal;
    g.rules.sna = seed % 3 == 0;
    g.rules.r = seed % 2 == 0;
    g.players = {"a", "b", "c", "d"};
    g.seed = seed * 104729 + 7;
    return g;
}

class EveryStrength : public testing::TestWithParam<Strength> {};

TEST_P(EveryStrength, TenThousandGamesWithoutAnIllegalCard) {
    const Strength s = GetParam();
    int cards_played = 0;
    for (std::uint64_t seed = 1; seed <= 10'000; ++seed) {
        GameEngine e(game_config(seed, 1));
        Shuffler rng(seed);
        while (!e.over()) {
            const int p = e.whose_move();
            std::optional<Event> ev;
            if (e.phase() == Phase::cut) {
                ev = e.cut(p, bot_cut(rng));
            } else if (e.phase() == Phase::trump) {
                ev = e.choose_trump(p, bot_trump(e.first_five(), e.config().rules.sna));
            } else {
                const SeatView v = e.seat_view(p);
                const int code = card_for(v, s, rng);
                const int led = v.trick.empty() ? kNoSuit : suit_of(v.trick.front().code);
                ASSERT_TRUE(is_legal_play(v.hand, code, led)) << "seed " << seed << ": " << name(code);
                ev = e.play(p, code);
                ++cards_played;
            }
            ASSERT_TRUE(ev) << "seed " << seed;
        }
    }
    EXPECT_GT(cards_played, 10'000 * 28);
}

// What a client at `seat` can know of the game: the broadcast events and its own dealt cards.
struct SeatLog {
    int seat;
    int hokm = kHokmNotChosen;
    int hakem = kNoSeat;
    std::vector<int> dealt;
    std::vector<SeatPlay> played;
    TeamCounts tricks{};
    GameScore game;
    ScoringRules rules;
    int leader = kNoSeat;

    void apply(const Event& ev, const GameEngine& e) {
        switch (ev.part) {
            case Part::play:
                hakem = ev.ace->hakem;
                game.hakem = hakem;
                break;
            case Part::cope:
                hokm = kHokmNotChosen;
                played.clear();
                tricks = {};
                break;
            case Part::hokm:
                hokm = ev.suit;
                // The seat's own hand, as `get_cards` (or the first five and the rest) brings it.
                dealt = e.hand_in_deal_order(seat);
                leader = hakem;
                break;
            case Part::card: {
                const int natural = natural_code(ev.card, hokm);
                played.push_back({ev.position, natural});
                if (played.size() % kPlaysPerTrick != 0) break;
                std::vector<int> codes;
                for (auto it = played.end() - 4; it != played.end(); ++it) codes.push_back(it->code);
                const int winner = trick_winner(codes, (played.end() - 4)->seat, hokm);
                leader = winner;
                const TrickTally t = tally_trick(tricks, team_of(winner));
                tricks = t.tricks;
                if (t.kind != TrickTally::Kind::next_trick) {
                    record_hand(rules, game, tricks);
                    hakem = game.hakem;
                }
                break;
            }
            case Part::req_end_g: break;
        }
    }

    SeatView view() const {
        SeatView v;
        v.seat = seat;
        v.hokm = hokm;
        v.hand = Hand(hokm);
        for (int code : dealt) {
            const bool gone = std::any_of(played.begin(), played.end(), [&](const SeatPlay& p) { return p.code == code; });
            if (!gone) v.hand.add(code);
        }
        v.played = played;
        const std::size_t on_table = played.size() % kPlaysPerTrick;
        v.trick.assign(played.end() - static_cast<long>(on_table), played.end());
        v.leader = on_table ? v.trick.front().seat : leader;
        v.hakem = hakem;
        v.tricks = tricks;
        v.hands = game.hands;
        v.rules = rules;
        return v;
    }
};

TEST_P(EveryStrength, DecidesFromWhatItsSeatSeesAlone) {
    // In whole games, the view the engine gives a bot equals the one a client at that seat builds
    // from the broadcast events and its own cards, so it holds no other seat's cards; and the bot
    // plays the same card from either.
    const Strength s = GetParam();
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        GameEngine e(game_config(seed, 3));
        std::array<SeatLog, 4> logs{SeatLog{0}, SeatLog{1}, SeatLog{2}, SeatLog{3}};
        for (SeatLog& l : logs) l.rules = scoring_rules(e.config().rules);
        std::size_t seen = 0;
        Shuffler rng(seed);
        while (!e.over()) {
            for (; seen < e.events().size(); ++seen)
                for (SeatLog& l : logs) l.apply(e.events()[seen], e);
            const int p = e.whose_move();
            std::optional<Event> ev;
            if (e.phase() == Phase::cut) {
                ev = e.cut(p, bot_cut(rng));
            } else if (e.phase() == Phase::trump) {
                ev = e.choose_trump(p, bot_trump(e.first_five(), e.config().rules.sna));
            } else {
                const SeatView engine_view = e.seat_view(p);
                const SeatView client_view = logs[static_cast<std::size_t>(p)].view();
                ASSERT_EQ(engine_view, client_view) << "seed " << seed << " card " << e.card_counter();
                Shuffler a = rng, b = rng;
                const int mine = bot_play(engine_view, s, a);
                ASSERT_EQ(mine, bot_play(client_view, s, b));
                rng = a;
                ev = e.play(p, mine);
            }
            ASSERT_TRUE(ev);
        }
    }
}

TEST_P(EveryStrength, OtherSeatsCardsChangeNothingUntilTheyAreSeen) {
    // Two deals that give the hakem and the seat after him the same hands and the other two seats'
    // cards shuffled between them: the hakem's lead and the second seat's answer are the same.
    const Strength s = GetParam();
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        Shuffler deal(seed);
        const Deck d = deal.deck();
        std::array<std::array<int, 13>, 4> hands{};
        for (int p = 0; p < 4; ++p) std::copy_n(d.begin() + 13 * p, 13, hands[static_cast<std::size_t>(p)].begin());
        std::array<std::array<int, 13>, 4> other = hands;
        std::vector<int> pool(hands[2].begin(), hands[2].end());
        pool.insert(pool.end(), hands[3].begin(), hands[3].end());
        for (std::size_t i = pool.size() - 1; i > 0; --i) std::swap(pool[i], pool[deal.below(i + 1)]);
        std::copy_n(pool.begin(), 13, other[2].begin());
        std::copy_n(pool.begin() + 13, 13, other[3].begin());
        std::array<int, 2> lead{}, answer{};
        for (int k = 0; k < 2; ++k) {
            GameEngine e(game_config(seed, 1));
            GameEngineProbe::set_score(e, {}, 0);
            GameEngineProbe::set_deck(e, deck_for(k == 0 ? hands : other, 0));
            ASSERT_TRUE(e.cut(e.cutter(), 0));
            ASSERT_TRUE(e.choose_trump(0, bot_trump(e.first_five(), false)));
            Shuffler rng(seed + 1);
            lead[static_cast<std::size_t>(k)] = bot_play(e.seat_view(0), s, rng);
            ASSERT_TRUE(e.play(0, lead[static_cast<std::size_t>(k)]));
            answer[static_cast<std::size_t>(k)] = bot_play(e.seat_view(1), s, rng);
        }
        EXPECT_EQ(lead[0], lead[1]) << "seed " << seed;
        EXPECT_EQ(answer[0], answer[1]) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Strengths, EveryStrength, testing::ValuesIn(kStrengths),
                         [](const auto& info) { return std::string(strength_name(info.param)); });

}  // namespace
}  // namespace hokm

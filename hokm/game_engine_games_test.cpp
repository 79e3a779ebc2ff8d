// Whole games played by four bots: replay from a seed, the game's invariants, and a client mirror
// that follows the game from the broadcast events alone, as a client table does.

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "hokm/bot_policy.h"
#include "hokm/game_engine.h"

namespace hokm {
namespace {

// Derives the rules from the seed so that a run of seeds mixes the options. Seed 12 gives
// dast_count 1 + 5 = 6, r and sna off, koot_d6 and _6655 on.
GameConfig config_for(std::uint64_t seed) {
    GameConfig g;
    g.rules.dast_count = 1 + static_cast<int>(seed % 7);
    g.rules.r = seed % 2 == 1;
    g.rules.sna = (seed / 2) % 2 == 1;
    g.rules.koot_d6 = (seed / 4) % 2 == 1;
    g.rules._6655 = (seed / 8) % 2 == 1;
    g.players = {"a" + std::to_string(seed), "b", "c", "d"};
    g.seed = seed * 7919 + 3;
    return g;
}

// Plays the game to its end: each seat decides from its own view with its own generator; with
// `time_outs` about one move in eight is left to the engine instead.
void play_out(GameEngine& e, std::uint64_t seed, bool time_outs) {
    // seed * 4 plus the seat gives neighbouring seeds different bot generators: seed 1 uses 4..7
    // and seed 2 uses 8..11.
    std::array<Shuffler, 4> bots{Shuffler(seed * 4 + 0), Shuffler(seed * 4 + 1), Shuffler(seed * 4 + 2), Shuffler(seed * 4 + 3)};
    // Time-outs are drawn from a generator of their own, so deciding on one does not advance any
    // bot's stream.
    Shuffler chance(seed ^ 0x5eed);
    for (int guard = 0; !e.over(); ++guard) {
        // A failed ASSERT leaves only this function, so a caller that goes on to use the result
        // must check HasFatalFailure(). The limit turns an endless game into a failure instead of
        // a hang.
        ASSERT_LT(guard, 20000) << "the game does not end";
        const int p = e.whose_move();
        ASSERT_TRUE(p >= 0 && p < 4);
        if (time_outs && chance.below(8) == 0) {
            ASSERT_TRUE(e.time_out());
            continue;
        }
        auto& rng = bots[static_cast<std::size_t>(p)];
        std::optional<Event> ev;
        switch (e.phase()) {
            case Phase::cut: ev = e.cut(p, bot_cut(rng)); break;
            case Phase::trump: ev = e.choose_trump(p, bot_trump(e.first_five(), e.config().rules.sna)); break;
            case Phase::play: {
                // Every card is either in a hand or was played in this hand.
                int held = 0;
                for (int q = 0; q < 4; ++q) held += e.hand(q).size();
                ASSERT_EQ(held + e.card_counter() - 1, 52);
                const SeatView v = e.seat_view(p);
                // A card must leave its player's hand when it is played; one found in both places
                // would be counted twice.
                for (const SeatPlay& sp : v.played) ASSERT_FALSE(e.hand(sp.seat).contains(sp.code));
                ev = e.play(p, bot_play(v, Strength::normal, rng));
                break;
            }
            case Phase::over: break;
        }
        ASSERT_TRUE(ev) << "a bot's move was refused";
    }
}

// The client's side: only what the messages carry (part, sender or none, num, suit, ordering code,
// the ace-deal deck and players), run through the same rules the client table uses.
struct ClientMirror {
    // Must be set before the first event is applied, since the ace deal and the scoring depend on
    // it.
    hokm_Rules_Info rules;
    std::array<std::string, 4> players;
    int hakem = kNoSeat;
    int hokm = kHokmNotChosen;
    int turn = kNoSeat;
    int card_counter = 1;
    int hand = 1;
    TrickState trick;
    TeamCounts tricks{};
    GameScore game;
    // Natural codes seen in this hand, cleared at each cut, so that a repeated card shows up.
    std::set<int> played;
    // Collected rather than asserted, so one run reports each disagreement together with its hand
    // number.
    std::vector<std::string> faults;

    // What the mirror worked out from the last event.
    std::optional<int> trick_winner;
    std::optional<TeamCounts> hand_counts;
    bool over = false;

    void fault(const std::string& f) { faults.push_back("hand " + std::to_string(hand) + ": " + f); }

    void apply(const Event& ev) {
        // Both describe the last event only; a value left from an earlier card would look like a
        // second trick or hand end.
        trick_winner.reset();
        hand_counts.reset();
        switch (ev.part) {
            case Part::play: {
                players = ev.ace->players;
                // Works the hakem and the exchange out again from the cards. The event's own hakem
                // and players_after are not read, so the final comparison of seats tests the
                // exchange.
                const AceDeal d = ace_deal(ev.ace->cards, 0, rules.r);
                if (!d.decided) fault("ace deal undecided");
                hakem = d.hakem;
                if (const auto x = partner_exchange(d)) std::swap(players[static_cast<std::size_t>(x->first)], players[static_cast<std::size_t>(x->second)]);
                // record_hand works from the hakem held in the game score, so it has to be known
                // before the first hand ends.
                game.hakem = hakem;
                break;
            }
            case Part::cope:
                if (ev.position != partner_of(hakem)) fault("cut by another seat");
                // The cut is the first message of a hand, so the per-hand state is reset here.
                // trick needs no reset, having been cleared when the last trick ended.
                hokm = kHokmNotChosen;
                card_counter = 1;
                tricks = {};
                played.clear();
                break;
            case Part::hokm:
                if (ev.position != hakem) fault("trump by another seat");
                hokm = ev.suit;
                turn = hakem;
                break;
            case Part::card: {
                if (ev.position != turn) fault("card from another seat");
                // The message carries an ordering code, which can be read only under the trump
                // taken from the hokm message.
                const int natural = natural_code(ev.card, hokm);
                if (!is_valid_code(natural) || !played.insert(natural).second) fault("card played twice");
                // Plays for the seat the mirror expects, not the sender, so a wrong turn is not
                // quietly adopted from the event.
                trick = play_card(trick, leads_trick(card_counter), turn, natural, hokm);
                if (!completes_trick(card_counter)) {
                    turn = next_seat(turn);
                    ++card_counter;
                    break;
                }
                trick_winner = trick.win_player;
                const TrickTally t = tally_trick(tricks, team_of(trick.win_player));
                tricks = t.tricks;
                trick = {};
                if (t.kind == TrickTally::Kind::next_trick) {
                    turn = *trick_winner;
                    ++card_counter;
                    break;
                }
                // Updates game as well as returning the hand's score; the checks below read the
                // new totals and the next hakem from it.
                const HandScore s = record_hand(scoring_rules(rules), game, tricks);
                hand_counts = s.hands;
                if (game.over()) {
                    over = true;
                } else {
                    // The next cut and trump are checked against this hakem, so a wrong succession
                    // is reported as an action by another seat.
                    hakem = game.hakem;
                    ++hand;
                }
                break;
            }
            case Part::req_end_g: over = true; break;
        }
    }
};

// Compares the mirror with what the engine reported on each event; empty when they agree.
std::string mirror_check(const GameEngine& e) {
    ClientMirror m;
    m.rules = e.config().rules;
    std::ostringstream out;
    int tricks_in_hand = 0;
    for (const Event& ev : e.events()) {
        m.apply(ev);
        // Counts the tricks reported since the cut, to be set against the totals at the hand's
        // end.
        if (ev.part == Part::cope) tricks_in_hand = 0;
        if ((m.trick_winner.has_value()) != ev.trick.has_value()) out << "trick end differs; ";
        if (ev.trick) {
            ++tricks_in_hand;
            if (*m.trick_winner != ev.trick->winner) out << "trick winner differs; ";
            if (m.tricks != ev.trick->tricks) out << "trick counts differ; ";
        }
        if (m.hand_counts.has_value() != ev.hand_end.has_value()) out << "hand end differs; ";
        if (ev.hand_end) {
            if (*m.hand_counts != ev.hand_end->score.hands) out << "hand counts differ; ";
            const TeamCounts t = ev.hand_end->tricks;
            // The winner must have exactly seven, and the totals must match the tricks seen: 7 to
            // 5 needs twelve. Seven to 6 is the longest hand, at thirteen.
            if (std::max(t[0], t[1]) != 7 || t[0] + t[1] != tricks_in_hand || t[0] + t[1] > 13)
                out << "hand did not stop at seven; ";
        }
    }
    for (const auto& f : m.faults) out << f << "; ";
    const auto r = e.result();
    // Without a result there are no totals to compare, so it returns early with the differences
    // found so far.
    if (!r || !m.over) return out.str() + "no result";
    if (r->winner != m.game.winner) out << "winner differs; ";
    if (r->hands != m.game.hands || r->kots != m.game.kots || r->hakem_kots != m.game.hakem_kots) out << "totals differ; ";
    // The mirror swapped its own copy after the ace deal, so this compares the order that holds
    // for the rest of the game.
    if (m.players != e.players()) out << "seats differ; ";
    if (r->players_02 != m.players[0] + "," + m.players[2]) out << "players_02 differs; ";
    return out.str();
}

TEST(EngineGames, TwoHundredBotGamesEndAtTheGoalAndTheClientMirrorAgrees) {
    int hands = 0, time_out_games = 0;
    std::set<int> trumps_seen;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        GameEngine e(config_for(seed));
        // Every third seed, 66 of the 200 games, leaves some moves to the engine.
        const bool time_outs = seed % 3 == 0;
        time_out_games += time_outs;
        play_out(e, seed, time_outs);
        if (HasFatalFailure()) return;
        const auto r = e.result();
        ASSERT_TRUE(r) << seed;
        ASSERT_TRUE(r->winner == 0 || r->winner == 1) << seed;
        const int w = r->hands[static_cast<std::size_t>(r->winner)];
        const int l = r->hands[static_cast<std::size_t>(1 - r->winner)];
        EXPECT_GE(w, e.goal()) << seed;
        // A hand may count for more than one, so the last can pass the goal: from 4 with a goal of
        // 5, a hand worth three ends at 7.
        EXPECT_LE(w, e.goal() + 2) << seed;
        EXPECT_LT(l, e.goal()) << seed;
        for (const Event& ev : e.events()) {
            if (ev.hand_end) ++hands;
            if (ev.part == Part::hokm) trumps_seen.insert(ev.suit);
        }
        EXPECT_EQ(mirror_check(e), "") << "seed " << seed;
    }
    // More than 400 hands in 200 games means an average above two, so play across hand ends is
    // really exercised.
    EXPECT_GT(hands, 400);
    EXPECT_GT(time_out_games, 0);
    // Bots name no-trump modes too when the rules allow them.
    EXPECT_TRUE(trumps_seen.count(kSaras) || trumps_seen.count(kNaras) || trumps_seen.count(kTaknaras));
}

TEST(EngineGames, BotsBeatPlayersWhoPlayAtRandom) {
    // One-hand games; the bots sit on team 0 for odd seeds and on team 1 for even ones.
    int bot_wins = 0;
    const int games = 200;
    for (std::uint64_t seed = 1; seed <= games; ++seed) {
        GameConfig g = config_for(seed);
        g.rules.dast_count = 1;
        GameEngine e(g);
        // Seed 5 puts the bots on team 1 and seed 6 on team 0, so neither side keeps an advantage
        // of its seats.
        const int bot_team = static_cast<int>(seed % 2);
        Shuffler bot(seed), chance(seed + 1000);
        while (!e.over()) {
            const int p = e.whose_move();
            const bool smart = team_of(p) == bot_team;
            std::optional<Event> ev;
            if (e.phase() == Phase::cut) {
                ev = e.cut(p, bot_cut(bot));
            } else if (e.phase() == Phase::trump) {
                // Random players name only suits 0..3, never a no-trump mode, even when the rules
                // allow one.
                ev = e.choose_trump(p, smart ? bot_trump(e.first_five(), g.rules.sna) : static_cast<int>(chance.below(4)));
            } else {
                const std::vector<int> ok = e.legal(p);
                ev = e.play(p, smart ? bot_play(e.seat_view(p), Strength::normal, bot) : ok[static_cast<std::size_t>(chance.below(ok.size()))]);
            }
            ASSERT_TRUE(ev);
        }
        bot_wins += e.result()->winner == bot_team;
    }
    // The bar is 140 wins of 200; equal sides would be expected to win about half.
    EXPECT_GE(bot_wins, games * 7 / 10);
}

TEST(EngineGames, ARecordedSeedReplaysTheSameEvents) {
    for (const bool time_outs : {false, true}) {
        GameEngine first(config_for(4242)), second(config_for(4242));
        play_out(first, 4242, time_outs);
        play_out(second, 4242, time_outs);
        ASSERT_GT(first.events().size(), 30u);
        EXPECT_TRUE(first.events() == second.events());
        // 4250 changes the engine's seed, the rules and the first player's id, while the bots keep
        // the generators seeded from 4242.
        GameEngine other(config_for(4243 + 7));
        play_out(other, 4242, time_outs);
        EXPECT_FALSE(first.events() == other.events());
    }
}

TEST(EngineGames, DecksDoNotDependOnTimeOuts) {
    // The same seed deals the same first hand whether the cut was made by the player or timed out.
    GameEngine a(config_for(77)), b(config_for(77));
    ASSERT_TRUE(a.cut(a.cutter(), 10));
    // This cut is drawn from the time-out generator, while game a's cut at 10 draws nothing from
    // it; the decks must match all the same.
    ASSERT_TRUE(b.time_out());
    EXPECT_EQ(a.ace(), b.ace());
    const int num = b.events().back().num;
    ASSERT_TRUE(a.deck().size() == 52 && b.deck().size() == 52);
    // Undoes both cuts to compare the decks as shuffled: card 3 cut at 10 lies at (3 + 52 - 10) %
    // 52 = 45. Adding 52 keeps the index from going negative.
    for (int i = 0; i < 52; ++i)
        EXPECT_EQ(a.deck()[static_cast<std::size_t>((i + 52 - 10) % 52)], b.deck()[static_cast<std::size_t>((i + 52 - num) % 52)]);
}

}  // namespace
}  // namespace hokm

/*
 * Turns completed tricks into hand results, and hand results into the game score. tally_trick()
 * tells when a hand is over; score_hand() then works out the kot, the new hand counts and the next
 * hakem on copies of the counts; record_hand() applies that result to the running GameScore.
 */
#include "hokm/scoring.h"

#include <algorithm>

#include "hokm/seats.h"

namespace hokm {

TrickTally tally_trick(TeamCounts tricks, int team) {
    team = team == 0 ? 0 : 1;
    const int other = other_team(team);
    ++tricks[team];
    const int t = tricks[team], o = tricks[other];
    if (t == kTricksToWinHand) return {TrickTally::Kind::hand_won, team, tricks};
    // Past seven the hand is already decided, so further tricks are just counted until the
    // thirteenth.
    if (t > kTricksToWinHand)
        return {t == kTricksPerHand ? TrickTally::Kind::game_won : TrickTally::Kind::next_trick, team, tricks};
    if (o >= kTricksToWinHand) {
        // Put back to 6-0 and credit the trick to the side that held seven.
        tricks[other] = kTricksToWinHand;
        // For example 7-0 with a trick to the trailing side becomes 7-1 and is returned as 7-0,
        // which score_hand() counts as a kot.
        tricks[team] = 0;
        return {TrickTally::Kind::hand_won, other, tricks};
    }
    return {TrickTally::Kind::next_trick, team, tricks};
}

ScoringRules scoring_rules(const hokm_Rules_Info& rules) {
    return {goal_of(rules), rules.koot_d6, rules._6655};
}

HandScore score_hand(const ScoringRules& rules, TeamCounts hands, TeamCounts tricks, int hakem) {
    const int g = std::clamp(rules.goal, kMinGoal, kMaxGoal);
    HandScore s;
    s.winner = tricks[1] > tricks[0] ? 1 : 0;
    const int loser = other_team(s.winner);
    const int hakem_team = team_of(hakem);
    if (tricks[loser] == 0) s.kot = loser == hakem_team ? Kot::hakem_kot : Kot::kot;
    s.increment = s.kot == Kot::hakem_kot ? 3 : s.kot == Kot::kot ? 2 : 1;
    s.next_hakem = hakem;

    const int w = hands[s.winner] + s.increment;
    const int l = hands[loser];
    const auto pass_hakem_if = [&](int team) {
        if (team == hakem_team) s.next_hakem = next_seat(hakem);
    };

    // From below the goal w can only reach g, g + 1 or g + 2; anything at or past g other than
    // g + 1 ends the game, which also keeps a malformed count from running on forever.
    if ((w >= g && w != g + 1) || (g == 1 && w > 1)) {
        hands[s.winner] = w;
        s.game_over = true;
    } else if (w == g - 1 && l == g - 1 && rules._6655) {
        // With goal 7, a plain win from 5-6 makes 6-6, which is set back to 5-5.
        hands = {g - 2, g - 2};
        s.six_six = true;
        pass_hakem_if(loser);
    } else if (w == g + 1) {
        if (s.kot == Kot::hakem_kot || !rules.koot_d6 || g < 2) {
            hands[s.winner] = w;
            s.game_over = true;
        } else {
            // With goal 7, a plain kot from 6-4 reaches 8: the winner drops to 1 and the loser
            // rises to 6. A hakem kot from 5 also reaches 8 but ends the game above.
            s.kot_dast_six = true;
            // With goal 2 the setback would give 1-1, itself one short of the goal on both sides,
            // so _6655 takes it on to 0-0.
            if (g == 2 && rules._6655) {
                hands = {0, 0};
                s.six_six = true;
            } else {
                hands[s.winner] = 1;
                hands[loser] = g - 1;
            }
            // A plain kot is made by the hakem's team, so here the hakem moves on although that
            // team won.
            pass_hakem_if(s.winner);
        }
    } else {
        hands[s.winner] = w;
        pass_hakem_if(loser);
    }
    s.hands = hands;
    return s;
}

HandScore record_hand(const ScoringRules& rules, GameScore& game, TeamCounts tricks) {
    const HandScore s = score_hand(rules, game.hands, tricks, game.hakem);
    game.hands = s.hands;
    if (s.kot == Kot::kot) ++game.kots[s.winner];
    if (s.kot == Kot::hakem_kot) ++game.hakem_kots[s.winner];
    game.hakem = s.next_hakem;
    if (s.game_over) game.winner = s.winner;
    return s;
}

}  // namespace hokm

#pragma once

// One game at a table as the service runs it, from the ace deal to the winner. Seats are server
// positions 0..3 (team 0 = positions 0 and 2, team 1 = 1 and 3). The engine has no clock: the table
// runner waits for whose_move() and calls time_out() when the turn time has run out.
//
// Every accepted action returns the event the runner broadcasts; a refused action returns nullopt
// and changes nothing. All randomness comes from the seed: the ace-deal deck and every hand's deck
// from one generator, the cut positions and choices made on a time-out from a second one, so a
// recorded seed and the same actions replay the game exactly, and the decks do not depend on who
// timed out.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hokm/ace_deal.h"
#include "hokm/bot_policy.h"
#include "hokm/hand.h"
#include "hokm/rules_info.h"
#include "hokm/scoring.h"
#include "hokm/seats.h"
#include "hokm/shuffle.h"
#include "hokm/trick.h"

namespace hokm {

struct GameConfig {
    hokm_Rules_Info rules;                      // goal, `r`, `sna`, `_6655`, `koot_d6`, `timeg`
    std::array<std::string, kSeats> players;    // server order; players[0] deals the ace deal
    std::uint64_t seed = 0;
    Strength time_out_strength = Strength::normal;  // how the engine plays for a seat out of time
};

enum class Phase {
    cut,    // the hakem's partner cuts (snapshot `status` 99)
    trump,  // the hakem names the trump from his first five (`status` 98)
    play,   // cards are played (`status` = `card_counter`)
    over,   // the game has ended
};

inline constexpr int kStatusCutPending = 99;
inline constexpr int kStatusTrumpPending = 98;

// The message part an event becomes.
enum class Part { play, cope, hokm, card, req_end_g };
const char* part_name(Part part);

// Outcome of the ace deal (the `play` message lets every client work it out the same way).
struct AceOutcome {
    std::vector<int> cards;                          // `play.cards`: natural codes, up to the deciding ace(s)
    std::array<std::string, kSeats> players;         // `play.players`: order before the exchange
    int hakem = kNoSeat;                             // position of the hakem
    std::optional<std::pair<int, int>> exchange;     // positions whose players swap (rule `r`)
    std::array<std::string, kSeats> players_after;   // order for the rest of the game

    bool operator==(const AceOutcome&) const = default;
};

struct TrickEnd {
    int leader = kNoSeat;
    std::array<int, 4> cards{};  // natural codes in play order
    int winner = kNoSeat;        // position
    TeamCounts tricks{};         // tricks of team 0 and 1 in the hand after this trick

    bool operator==(const TrickEnd&) const = default;
};

struct HandEnd {
    int hakem = kNoSeat;  // hakem of the hand that ended
    TeamCounts tricks{};  // the hand's tricks
    HandScore score;      // winner, kot, hands after, game_over, six_six, kot_dast_six, next_hakem

    bool operator==(const HandEnd&) const = default;
};

struct GameEnd {
    int winner = -1;            // team 0 or 1; -1 when ended by request
    bool by_request = false;
    TeamCounts hands{};         // `dast_02`/`dast_13` of team 0 / team 1 (positions 0,2 / 1,3)
    TeamCounts kots{};          // `team_0_kot`, `team_1_kot`
    TeamCounts hakem_kots{};    // `team_0_h_kot`, `team_1_h_kot`
    std::string players_02;     // ids at positions 0 and 2, comma-separated

    bool operator==(const GameEnd&) const = default;
};

struct Event {
    Part part = Part::play;
    int position = kNoSeat;  // who acted (the envelope's `sender`); kNoSeat for `play`, `req_end_g`
    bool time_out = false;   // the engine acted for `position`: the message goes without a sender
    int hand = 1;            // number of the hand within the game, from 1

    // play
    std::optional<AceOutcome> ace;
    // cope
    int num = 0;             // cut position 0..51
    // hokm
    int suit = kHokmNotChosen;
    // card
    int card = 0;            // ordering code, as `card_game_j.card` carries it
    int natural = 0;         // the same card, natural code
    int card_counter = 0;    // the play's running number within the hand, 1..52
    std::optional<TrickEnd> trick;  // the fourth card of a trick
    std::optional<HandEnd> hand_end;  // the trick that won a hand (a team's seventh)
    std::optional<GameEnd> game;    // the card that ended the game, or the end by request

    bool operator==(const Event&) const = default;
};

// What a table snapshot shows of the game.
struct GameSnapshot {
    Phase phase = Phase::cut;
    int status = kStatusCutPending;  // 99, 98 or `card_counter`
    int hakem = kNoSeat;
    int user_turn = kNoSeat;         // position to move; kNoSeat when over
    int hokm = kHokmNotChosen;
    TrickState trick;                // `zamine`, `win_rank`, `borideh`, `win_player` (position)
    std::vector<int> zamin;          // natural codes on the table, in play order
    TeamCounts tricks{};
    TeamCounts hands{};
    // Each position's remaining cards per suit, ordering ranks high to low (`c_0` .. `c_3`).
    std::array<std::array<std::vector<int>, kSuits>, kSeats> hand_ranks{};

    bool operator==(const GameSnapshot&) const = default;
};

class GameEngine {
public:
    // Deals the ace deal at once; the game then waits for the cut.
    explicit GameEngine(GameConfig config);

    // --- actions: nullopt when refused (wrong seat, wrong phase, out of range, not held, renege)
    std::optional<Event> cut(int position, int num);
    // `suit`: 0..3, or 6/7/8 when the rules allow the no-trump modes.
    std::optional<Event> choose_trump(int position, int suit);
    std::optional<Event> play(int position, int natural_code);
    // The `card` request's ordering code.
    std::optional<Event> play_ordering(int position, int ordering_code);
    // Acts for whose_move(): a random cut, or the bot's trump or card; marked as a time-out.
    std::optional<Event> time_out();
    // Ends the game at once (both teams agreed); refused when already over.
    std::optional<Event> end_by_request();

    // --- state
    Phase phase() const { return phase_; }
    bool over() const { return phase_ == Phase::over; }
    int whose_move() const;
    int hakem() const { return score_.hakem; }
    int dealer() const { return dealer_for(score_.hakem); }
    int cutter() const { return cutter_for(score_.hakem); }
    int hokm() const { return hokm_; }
    int card_counter() const { return card_counter_; }
    int hand_number() const { return hand_number_; }
    TeamCounts tricks() const { return tricks_; }
    const GameScore& score() const { return score_; }
    std::optional<GameEnd> result() const { return result_; }

    const GameConfig& config() const { return config_; }
    int goal() const;
    int turn_seconds() const;
    // Current order (after the partner exchange); team 0 = entries 0 and 2.
    const std::array<std::string, kSeats>& players() const { return players_; }
    // Position of a user id in the current order, kNoSeat when not seated.
    int position_of(const std::string& id) const;
    const AceOutcome& ace() const { return ace_; }
    // The `play` event, then every accepted action in order.
    const std::vector<Event>& events() const { return events_; }

    // --- cards
    // The hakem's first five in deal order (`_5ta`); empty before the cut of this hand.
    std::vector<int> first_five() const;
    // A position's 13 cards in deal order (`get_Cards`); empty until the trump is named.
    std::vector<int> hand_in_deal_order(int position) const;
    // The position's remaining cards (sorted under the trump); empty hand for a bad position.
    const Hand& hand(int position) const;
    // Cards `position` may play now (natural codes); empty unless it is his turn to play.
    std::vector<int> legal(int position) const;
    // The cut deck of this hand in deal order; empty before the cut.
    const std::vector<int>& deck() const { return deck_; }

    // --- views
    GameSnapshot snapshot() const;
    // Snapshot `g_status`: hokm, zamine, winner's id, win_rank, borideh, tricks A, B, hands A, B.
    std::string g_status() const;
    // What `position` sees, for a bot: in the trump phase the hakem's first five, in play its hand.
    SeatView seat_view(int position) const;

private:
    friend struct GameEngineProbe;  // tests reach the hand-end path with chosen trick counts

    Event record(Event e);
    std::optional<Event> do_cut(int position, int num, bool timed_out);
    std::optional<Event> do_trump(int position, int suit, bool timed_out);
    std::optional<Event> do_play(int position, int natural_code, bool timed_out);
    void start_hand();
    void end_hand(Event& e);

    GameConfig config_;
    ScoringRules scoring_;
    Shuffler deck_rng_;
    Shuffler choice_rng_;
    AceOutcome ace_;
    std::array<std::string, kSeats> players_;

    Phase phase_ = Phase::cut;
    int hand_number_ = 1;
    GameScore score_;                 // hands, kots, hakem kots, hakem, winner
    std::optional<GameEnd> result_;

    Deck shuffled_{};                 // this hand's deck before the cut
    std::vector<int> deck_;           // after the cut, in deal order
    std::array<std::array<int, 13>, kSeats> dealt_{};
    std::array<Hand, kSeats> hands_{Hand{}, Hand{}, Hand{}, Hand{}};
    int hokm_ = kHokmNotChosen;
    int card_counter_ = 1;
    int turn_ = kNoSeat;
    int leader_ = kNoSeat;
    TrickState trick_;
    std::vector<int> zamin_;          // natural codes on the table
    std::vector<SeatPlay> played_;    // this hand
    TeamCounts tricks_{};

    std::vector<Event> events_;
};

}  // namespace hokm

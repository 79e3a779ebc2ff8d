/*
 * Runs a four-seat trick-taking card game as a state machine over phase_. The constructor settles
 * the first hakem and opens a hand; an accepted cut leads to the trump choice, that to card play,
 * and a team's seventh trick to either a new hand or the end. Player actions and time_out() meet
 * in do_cut, do_trump and do_play, which make their checks before the first write, so a refusal
 * leaves the state alone. Each accepted action is logged through record() once its event is
 * complete.
 */
#include "hokm/game_engine.h"

#include <algorithm>

#include "hokm/card_text.h"
#include "hokm/deal.h"
#include "hokm/follow_suit.h"

namespace hokm {

namespace {

// A second, independent stream from the same seed (splitmix64 step), so the decks never depend on
// the choices made on time-outs.
std::uint64_t choice_seed(std::uint64_t seed) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

bool valid_position(int p) { return p >= 0 && p < kSeats; }

}  // namespace

const char* part_name(Part part) {
    switch (part) {
        case Part::play: return "play";
        case Part::cope: return "cope";
        case Part::hokm: return "hokm";
        case Part::card: return "card";
        case Part::req_end_g: return "req_end_g";
    }
    return "";
}

// Members are initialised in declaration order and config_ comes first, so the later initialisers
// read config_, not the moved-from parameter.
GameEngine::GameEngine(GameConfig config)
    : config_(std::move(config)),
      scoring_(scoring_rules(config_.rules)),
      deck_rng_(config_.seed),
      choice_rng_(choice_seed(config_.seed)) {
    // Position 0 deals the ace deal; a full deck always holds the two aces rule `r` needs.
    const Deck ace_deck = deck_rng_.deck();
    const AceDeal deal = ace_deal(ace_deck, 0, config_.rules.r);
    ace_.players = config_.players;
    for (const AceThrow& t : deal.throws) ace_.cards.push_back(t.code);
    ace_.hakem = deal.hakem;
    ace_.exchange = partner_exchange(deal);
    ace_.players_after = config_.players;
    // Only players_after is swapped: ace_.players keeps the order before the exchange. The hakem
    // is a position, so the swap does not change it.
    if (ace_.exchange) std::swap(ace_.players_after[ace_.exchange->first], ace_.players_after[ace_.exchange->second]);
    players_ = ace_.players_after;
    // Must be set before start_hand(), which takes the first turn from cutter(), and that depends
    // on score_.hakem.
    score_.hakem = ace_.hakem;

    Event e;
    e.part = Part::play;
    e.ace = ace_;
    record(std::move(e));
    start_hand();
}

int GameEngine::goal() const { return scoring_.goal; }
int GameEngine::turn_seconds() const { return hokm::turn_seconds(config_.rules); }

Event GameEngine::record(Event e) {
    // The log keeps a copy and the caller gets its own value, so later growth of events_ cannot
    // invalidate a returned event. Fields set after this call would be missing from the log.
    events_.push_back(e);
    return e;
}

// Clears what belongs to one hand only. The score, the hand number, the players and the event log
// carry over.
void GameEngine::start_hand() {
    phase_ = Phase::cut;
    // The only draw from deck_rng_ after the ace deal, one per hand, so nothing the players do can
    // shift later decks.
    shuffled_ = deck_rng_.deck();
    deck_.clear();
    dealt_ = {};
    hands_.fill(Hand{});
    hokm_ = kHokmNotChosen;
    card_counter_ = 1;
    turn_ = cutter();
    leader_ = kNoSeat;
    trick_ = {};
    zamin_.clear();
    played_.clear();
    tricks_ = {};
}

int GameEngine::position_of(const std::string& id) const {
    for (int p = 0; p < kSeats; ++p)
        if (players_[static_cast<std::size_t>(p)] == id) return p;
    return kNoSeat;
}

int GameEngine::whose_move() const {
    switch (phase_) {
        case Phase::cut: return cutter();
        case Phase::trump: return hakem();
        case Phase::play: return turn_;
        case Phase::over: return kNoSeat;
    }
    return kNoSeat;
}

std::optional<Event> GameEngine::cut(int position, int num) { return do_cut(position, num, false); }
std::optional<Event> GameEngine::choose_trump(int position, int suit) { return do_trump(position, suit, false); }
std::optional<Event> GameEngine::play(int position, int natural_code) {
    return do_play(position, natural_code, false);
}

std::optional<Event> GameEngine::play_ordering(int position, int ordering_code) {
    // The phase is checked first because the conversion needs hokm_, which is not chosen before
    // play begins.
    if (phase_ != Phase::play || !is_valid_code(ordering_code)) return std::nullopt;
    return do_play(position, natural_code(ordering_code, hokm_), false);
}

std::optional<Event> GameEngine::do_cut(int position, int num, bool timed_out) {
    if (phase_ != Phase::cut || position != cutter() || num < 0 || num >= kDeckSize) return std::nullopt;
    // The cut lifts the cards from `num` on and puts them on top: entry `num` is dealt first.
    deck_.assign(shuffled_.begin(), shuffled_.end());
    // With num = 10, shuffled_[10] becomes deck_[0] and shuffled_[9] becomes deck_[51]; num = 0
    // leaves the order as it was.
    std::rotate(deck_.begin(), deck_.begin() + num, deck_.end());
    dealt_ = deal_hands(std::span<const int, kDeckSize>(deck_.data(), kDeckSize), hakem());
    phase_ = Phase::trump;
    turn_ = hakem();

    Event e;
    e.part = Part::cope;
    e.position = position;
    e.time_out = timed_out;
    e.hand = hand_number_;
    e.num = num;
    return record(std::move(e));
}

std::optional<Event> GameEngine::do_trump(int position, int suit, bool timed_out) {
    if (phase_ != Phase::trump || position != hakem()) return std::nullopt;
    if (!is_trump_suit(suit) && !(is_no_trump_mode(suit) && config_.rules.sna)) return std::nullopt;
    hokm_ = suit;
    // Hands are built only now because their sorting depends on the trump; until then hand() is
    // empty for every seat. dealt_ keeps the deal order for first_five() and hand_in_deal_order().
    for (int p = 0; p < kSeats; ++p) hands_[p] = Hand::sorted(dealt_[p], hokm_);
    phase_ = Phase::play;
    turn_ = hakem();
    leader_ = hakem();

    Event e;
    e.part = Part::hokm;
    e.position = position;
    e.time_out = timed_out;
    e.hand = hand_number_;
    e.suit = suit;
    return record(std::move(e));
}

std::optional<Event> GameEngine::do_play(int position, int code, bool timed_out) {
    if (phase_ != Phase::play || position != turn_ || !valid_position(position)) return std::nullopt;
    Hand& h = hands_[position];
    // The led suit must come from trick_ as it stood before this card, so the test precedes
    // play_card.
    if (!is_legal_play(h, code, led_suit_for(card_counter_, trick_))) return std::nullopt;

    const bool leads = leads_trick(card_counter_);
    if (leads) leader_ = position;
    trick_ = play_card(trick_, leads, position, code, hokm_);
    h.remove(code);
    zamin_.push_back(code);
    played_.push_back({position, code});

    Event e;
    e.part = Part::card;
    e.position = position;
    e.time_out = timed_out;
    e.hand = hand_number_;
    // The event must be filled before the counter moves on and before end_hand() can reset hokm_
    // and hand_number_.
    e.card = ordering_code(code, hokm_);
    e.natural = code;
    e.card_counter = card_counter_;

    if (!completes_trick(card_counter_)) {
        turn_ = next_seat(position);
        ++card_counter_;
        return record(std::move(e));
    }

    TrickEnd t;
    t.leader = leader_;
    // This is the trick's fourth card, so zamin_ holds exactly the four entries t.cards has room
    // for. The copy must precede the clear below.
    std::copy(zamin_.begin(), zamin_.end(), t.cards.begin());
    t.winner = trick_.win_player;
    const TrickTally tally = tally_trick(tricks_, team_of(t.winner));
    tricks_ = tally.tricks;
    t.tricks = tricks_;
    e.trick = t;
    zamin_.clear();
    trick_ = {};

    if (tally.kind == TrickTally::Kind::next_trick) {
        turn_ = t.winner;
        leader_ = t.winner;
        ++card_counter_;
        return record(std::move(e));
    }
    // The first team to seven takes the hand; the rest of it is not played.
    end_hand(e);
    return record(std::move(e));
}

// Completes the event of the winning card, then ends the game or opens the next hand. start_hand()
// wipes tricks_, so everything the event needs is taken first.
void GameEngine::end_hand(Event& e) {
    HandEnd h;
    // Read before record_hand, which updates score_, including the hakem of the next hand.
    h.hakem = hakem();
    h.tricks = tricks_;
    h.score = record_hand(scoring_, score_, tricks_);
    e.hand_end = h;
    if (score_.over()) {
        phase_ = Phase::over;
        turn_ = kNoSeat;
        result_ = GameEnd{score_.winner, false, score_.hands, score_.kots, score_.hakem_kots,
                          players_[0] + "," + players_[2]};
        e.game = result_;
        return;
    }
    // The event already carries the old number, so the winning card is logged under the hand it
    // ended.
    ++hand_number_;
    start_hand();
}

std::optional<Event> GameEngine::time_out() {
    switch (phase_) {
        case Phase::cut: return do_cut(cutter(), bot_cut(choice_rng_), true);
        case Phase::trump:
            return do_trump(hakem(), bot_trump(first_five(), config_.rules.sna), true);
        case Phase::play: {
            const int code = bot_play(seat_view(turn_), config_.time_out_strength, choice_rng_);
            if (auto e = do_play(turn_, code, true)) return e;
            // The policy always plays a legal card; keep the game moving whatever happens.
            const std::vector<int> ok = legal(turn_);
            // An empty return here means no legal card was found, and the game stays as it was.
            if (ok.empty()) return std::nullopt;
            return do_play(turn_, ok.front(), true);
        }
        case Phase::over: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Event> GameEngine::end_by_request() {
    if (phase_ == Phase::over) return std::nullopt;
    phase_ = Phase::over;
    turn_ = kNoSeat;
    // Only completed hands count in these totals; tricks of the unfinished hand are not turned
    // into a score.
    result_ = GameEnd{-1, true, score_.hands, score_.kots, score_.hakem_kots, players_[0] + "," + players_[2]};
    Event e;
    e.part = Part::req_end_g;
    e.hand = hand_number_;
    e.game = result_;
    return record(std::move(e));
}

std::vector<int> GameEngine::first_five() const {
    // deck_ is filled by the cut and stays filled through play, so the five cards can still be
    // asked for after the trump is named.
    if (deck_.empty() || phase_ == Phase::over) return {};
    const auto& h = dealt_[static_cast<std::size_t>(hakem())];
    return {h.begin(), h.begin() + 5};
}

std::vector<int> GameEngine::hand_in_deal_order(int position) const {
    if (!valid_position(position) || phase_ != Phase::play) return {};
    const auto& h = dealt_[static_cast<std::size_t>(position)];
    return {h.begin(), h.end()};
}

const Hand& GameEngine::hand(int position) const {
    // Static, so the returned reference outlives the call.
    static const Hand none;
    return valid_position(position) ? hands_[static_cast<std::size_t>(position)] : none;
}

std::vector<int> GameEngine::legal(int position) const {
    if (phase_ != Phase::play || position != turn_ || !valid_position(position)) return {};
    // Uses the same led suit as do_play, so a card listed here passes the check there.
    return legal_cards(hands_[static_cast<std::size_t>(position)], led_suit_for(card_counter_, trick_));
}

GameSnapshot GameEngine::snapshot() const {
    GameSnapshot s;
    s.phase = phase_;
    s.status = phase_ == Phase::cut ? kStatusCutPending : phase_ == Phase::trump ? kStatusTrumpPending : card_counter_;
    s.hakem = hakem();
    s.user_turn = whose_move();
    s.hokm = hokm_;
    s.trick = trick_;
    s.zamin = zamin_;
    s.tricks = tricks_;
    s.hands = score_.hands;
    for (int p = 0; p < kSeats; ++p)
        for (int suit = 0; suit < kSuits; ++suit)
            for (int c : hands_[static_cast<std::size_t>(p)].suit(suit))
                s.hand_ranks[static_cast<std::size_t>(p)][static_cast<std::size_t>(suit)].push_back(
                    ordering_rank(rank_of(c), hokm_));
    return s;
}

std::string GameEngine::g_status() const {
    const auto n = [](int v) { return std::to_string(v); };
    // Without a current winner the field is left empty but its comma stays, so the text keeps nine
    // fields.
    const std::string winner = valid_position(trick_.win_player) ? players_[static_cast<std::size_t>(trick_.win_player)] : "";
    return n(hokm_) + "," + n(trick_.zamine) + "," + winner + "," + n(trick_.win_rank) + "," + (trick_.borideh ? "1" : "0") +
           "," + n(tricks_[0]) + "," + n(tricks_[1]) + "," + n(score_.hands[0]) + "," + n(score_.hands[1]);
}

SeatView GameEngine::seat_view(int position) const {
    SeatView v;
    v.seat = position;
    v.hokm = hokm_;
    if (phase_ == Phase::play) {
        v.hand = hand(position);
    } else if (phase_ == Phase::trump && position == hakem()) {
        // The hakem chooses the trump from five cards, so the view must not hold his other eight.
        // Other seats get an empty hand in this phase.
        v.hand = Hand::sorted(first_five(), hokm_);
    }
    v.played = played_;
    // played_ covers the whole hand and zamin_ only the open trick, so the trick is the tail:
    // after six cards two are on the table, entries 4 and 5.
    v.trick.assign(played_.end() - static_cast<long>(zamin_.size()), played_.end());
    v.leader = zamin_.empty() ? turn_ : leader_;
    v.hakem = hakem();
    v.tricks = tricks_;
    v.hands = score_.hands;
    v.rules = scoring_;
    return v;
}

}  // namespace hokm

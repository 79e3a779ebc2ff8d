// The game flow of a table: the game messages in play order, the user's cut and trump choice, the
// mirror of trick winners and hand scores, and the end of a game.
#include "game_flow.h"

#include <QStringList>

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "hokm/card_text.h"
#include "hokm/choreography_times.h"
#include "hokm/scoring.h"
#include "hokm/trick.h"
#include "hokm_main.h"
#include "net/request.h"

namespace kestrelo {

namespace {
using S = card_Animation_State;

// The core and the panels work in QString while message records hold std::string, so ids and names
// pass through here before they are compared or shown.
QString q(const std::string& s) { return QString::fromStdString(s); }


// The record in a message's data; arrays may come wrapped as {"Items": [...]}.
template <class T>
std::optional<T> read_data(const net::receive_Base& m) {
    // Missing data is parsed as empty text, and whatever does not give an object ends as nullopt,
    // so a handler has a single failure to test before its own range checks.
    std::optional<net::Json> j = net::parse_object(m.data.value_or(""));
    if (!j) return std::nullopt;
    // Unwrapping goes one level deep, over the record's own fields. The inner array is built as a
    // separate Json first, because the assignment replaces the object that holds it.
    for (auto& [key, value] : j->items())
        if (value.is_object() && value.contains("Items")) value = net::Json(value["Items"]);
    T r;
    net::Codec<T>::read(*j, r);
    return r;
}

// An empty list passes, so the callers test the number of cards first.
bool all_valid(const std::vector<int>& codes) {
    return std::all_of(codes.begin(), codes.end(), [](int c) { return hokm::is_valid_code(c); });
}
}  // namespace

// Reads the text as a flat list of id, level, id, level: "a,3,b,5" gives (a, 3) and (b, 5). An id
// left over at the end has no partner and is dropped, a level that is not a number drops just its
// own pair, and reading stops at 8 pairs. Empty items vanish before pairing, so "a,,3" still gives
// (a, 3).
std::vector<std::pair<std::string, int>> parse_levels(const std::string& levels) {
    std::vector<std::pair<std::string, int>> out;
    const QStringList items = q(levels).split(',', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < items.size() && out.size() < 8; i += 2) {
        bool ok = false;
        const int level = items[i + 1].trimmed().toInt(&ok);
        if (ok) out.emplace_back(items[i].trimmed().toStdString(), level);
    }
    return out;
}

// Connects the table to this object: each message part gets a handler that checks its record
// before any game state changes, and the hooks lead to the heads-up display. The lambdas hold
// this, so the object must live for as long as the table can call them.
game_flow::game_flow(hokm__main& table) : t_(table), hud_(table) {
    t_.canvas().set_hud(&hud_);
    const auto sender = [](const net::receive_Base& m) {
        // An empty sender is the server acting for a user whose time ran out, like an absent one.
        return m.sender && !m.sender->empty() ? m.sender : std::nullopt;
    };
    t_.on_table_part("play", [this](const net::receive_Base& m) { play(m); });
    t_.on_table_part("cope", [this, sender](const net::receive_Base& m) {
        auto r = read_data<cope_record>(m);
        if (!r || r->num < 0 || r->num > 51) {
            engine::log_line("table: cope without a cut position");
            // A refused message starts no animation that would open the game-play gate later, so
            // the gate is opened here; otherwise the table would stay shut on a message it never
            // showed. The other refusals do the same.
            release_gate();
            return;
        }
        cope(sender(m), r->num, r->time);
    });
    t_.on_table_part("_5ta", [this](const net::receive_Base& m) {
        auto r = read_data<_5ta_record>(m);
        if (!r || r->cards.size() != 5 || !all_valid(r->cards)) {
            engine::log_line("table: _5ta without five cards");
            release_gate();
            return;
        }
        _5ta(r->cards);
    });
    t_.on_table_part("hokm", [this, sender](const net::receive_Base& m) {
        auto r = read_data<hokm_sader>(m);
        if (!r || !hokm::is_valid_hokm(r->suit)) {
            engine::log_line("table: hokm without a trump");
            release_gate();
            return;
        }
        hokm_sader_shode(sender(m), r->suit, r->time);
    });
    t_.on_table_part("get_cards", [this](const net::receive_Base& m) {
        auto r = read_data<get_Cards>(m);
        // The exact count matters beyond the check itself: for the hakem, get_cards steps over the
        // first five with iterator arithmetic.
        if (!r || r->cards.size() != 13 || !all_valid(r->cards)) {
            engine::log_line("table: get_cards without thirteen cards");
            release_gate();
            return;
        }
        get_cards(r->cards);
    });
    t_.on_table_part("card", [this, sender](const net::receive_Base& m) {
        auto r = read_data<card_game_j>(m);
        if (!r || !hokm::is_valid_code(r->card)) {
            engine::log_line("table: card without a card");
            release_gate();
            return;
        }
        card_game(sender(m), *r);
    });
    t_.on_table_part("req_end_g", [this](const net::receive_Base& m) {
        if (auto r = read_data<req_end_g_record>(m)) req_end_g(*r);
    });

    // What the table and the choreography ask of the heads-up display.
    auto& h = t_.hooks;
    // The handlers for play, the cut, the trump and a card call this hook without testing it
    // first, so it has to be set before the first message arrives.
    h.timer_set = [this](double time_of_game, std::int64_t msg_time) {
        hud_.timer()->set_active(true);
        hud_.timer()->set(time_of_game, msg_time);
    };
    h.timer_start = [this] { hud_.timer()->start(); };
    h.timer_pause = [this] { hud_.timer()->pause(); };
    h.timer_hide = [this] { hud_.timer()->hide(); };
    h.crown_init = [this](int seat, bool delay) { hud_.crown_()->init(seat, delay); };
    h.crown_show = [this](int seat) { hud_.crown_()->show(seat); };
    h.turn_show = [this](int seat) { hud_.turn().set_user_turn(seat); };
    h.icons_fly = [this] { hud_.icons_fly(); };
    h.not_yet = [this] { hud_.not_yet(); };
    t_.steps.user0_cope_touch = [this](int cope_index) { user0_cope_touch(cope_index); };
    // Enters the game from a snapshot instead of a play message; the type and counter given here
    // take the place of those in the record.
    h.start_game = [this](const net::receive_Base& play_message, const std::string& type, int play_counter) {
        play(play_message, type, play_counter);
    };
}

game_flow::~game_flow() = default;

// The suit buttons and the end panel need the socket, which the constructor does not have, so
// their callbacks are connected here: a suit leads to user0_Suit_Clicked, the panel's OK to
// levels_update.
void game_flow::init_main(mysocket* manager) {
    hud_.init_main(manager);
    hud_.suits()->init(manager, [this](int suit) { user0_Suit_Clicked(suit); });
    hud_.end_game()->init(manager, [this](const std::string& levels, qint64 score, qint64 chip) {
        levels_update(levels, score, chip);
    });
}

mysocket& game_flow::m() { return *t_.manager(); }

// Seats are local, so seat 0 is the user just when he plays. For a spectator seat 0 is somebody
// else, hence both tests.
bool game_flow::me_hakem() const { return t_.me_playing() && t_.hakem() == 0; }

// Opening the gate is itself a routine on the table's list, so it belongs to what stop_all acts on
// in game_end.
void game_flow::release_gate() { t_.routines().start(t_.game_play_free(0)); }

void game_flow::chat(const Text& text, bool transient) {
    if (t_.hooks.chat_line) t_.hooks.chat_line(m().tr_(text), transient);
}

// An id that is not among the table's users is returned as it is, so a line in the chat or the end
// panel still has something to show for that seat.
QString game_flow::name_of(const QString& id) const {
    for (const users_class& u : t_.users)
        if (q(u.id) == id) return q(u.name);
    return id;
}

// The function is taken by value, so the coroutine frame keeps its own copy across the wait. What
// it captures by reference or pointer must still be alive when the time is up.
engine::Routine game_flow::later(double seconds, std::function<void()> f) {
    co_await engine::wait(seconds);
    f();
}

// Finds which of the user's thirteen card objects stands for a suit and an ordering rank. The
// object's natural rank is converted under the current trump before comparing, so t_.hokm must be
// set already. Returns an index from 0 to 12, or -1 when nothing matches.
int game_flow::own_card(int suit, int ordering_rank) const {
    const auto matches = [&](const drag& c) {
        return c.suit == suit && hokm::ordering_rank(hokm::rank_of(c.natural_code()), t_.hokm) == ordering_rank;
    };
    // Cards still in the hand come first; the second pass accepts a match on another layer, such
    // as one already dragged out.
    for (int i = 0; i < 13; ++i)
        if (const drag& c = *t_.card[static_cast<std::size_t>(i)]; c.layer() == engine::Layer::hand && matches(c))
            return i;
    for (int i = 0; i < 13; ++i)
        if (matches(*t_.card[static_cast<std::size_t>(i)])) return i;
    return -1;
}

// --- 1. start of a game --------------------------------------------------------------------------------

void game_flow::play(const net::receive_Base& msg, const std::string& type_override, int play_counter_override) {
    mysocket& c = m();
    std::optional<play_record> r = read_data<play_record>(msg);
    // A quick-play table's snapshot carries no players: the core holds its first four users.
    if (r && r->players.empty() && play_counter_override >= 0)
        for (const QString& id : c.players_Id) r->players.push_back(id.toStdString());
    // Four ids are needed because seats 0 to 3 are indexed directly below. The test comes before
    // the table's state is reset, so a refused message leaves the running state as it was.
    if (!r || r->players.size() != 4) {
        engine::log_line("table: play without four players");
        release_gate();
        return;
    }
    // A negative counter and an empty type mean "not overridden", which is how a plain play
    // message arrives.
    if (play_counter_override >= 0) r->play_counter = play_counter_override;
    if (!type_override.empty()) r->type = type_override;
    if (c.hooks.help_close) c.hooks.help_close();
    t_.hamal_id = q(r->players[0]);
    for (std::size_t i = 0; i < 4; ++i) c.players_Id[i] = q(r->players[i]);
    c.play_counter = r->play_counter;
    t_.set_hakem(0);
    // -1 means no trump yet. hokm_sader_shode relies on it to tell whether the user's own click
    // has already set the trump and moved the deal on.
    t_.hokm = -1;
    t_.card_counter = 1;
    hand_plays_.clear();
    trick_plays_.clear();
    trick_winners_.clear();
    t_.cope_zadam = false;
    // players_Id was just filled in server order, but from here on it is read by local seat, with
    // index 0 as the user if he plays. The dealer's seat and the test for the user's own id below
    // depend on this step coming first.
    t_.players_Set_Id_spectator();
    // A dealer who is not found gives a negative seat, which becomes 0 so that the seat arithmetic
    // after it stays in range.
    t_.hamal = std::max(0, t_.get_Player_Id_0To3(t_.hamal_id));
    t_.userTurn = hokm__main::user_Turn_Plass_Plass(t_.hamal);
    if (c.players_Id[0] == c.my_id) {
        for (auto& list : t_.dast_Man) list.clear();
        c.me_state = c.host == c.my_id ? user_Me_state::host_player : user_Me_state::player;
        // The entry fee is booked as a negative change when the game starts. An end by agreement
        // books the same fee with a positive sign, so the two must use the same level.
        c.coin_set(-c.hz.get_entry_fee(t_.rules.level));
    }
    if (t_.hooks.chat_status) t_.hooks.chat_status();
    t_.players_set_positions();
    t_.icons_show_seats();
    t_.dast_02_set(0);
    t_.dast_13_set(0);
    t_.canvas().txt_dast_0()->set_active(true);
    t_.canvas().txt_dast_1()->set_active(true);
    t_.trick_0 = t_.trick_1 = 0;
    hud_.crown_()->init(-1, false);
    t_.cardParent = t_.cardTurn = 0;
    t_.takhakem_Moshakhas_Shodeh = false;
    t_.takShah = !t_.rules.r;
    t_.khkh = false;
    // Slot 0 is the index of the user's own card in play, or -1 for none; slots 1 and 2 hold its
    // suit and rank, slot 3 the khkh flag as 0 or 1. card_game reads slots 0 and 3 to take back a
    // dropped card.
    t_.card_last_use_me_khkh = {-1, 0, 0, 0};
    hud_.badge().hide();
    hud_.suits()->set_active(false, t_.rules.sna);
    // Whatever an earlier game left moving or touchable is stopped and locked before the ace deal
    // takes the deck over.
    for (int i = 0; i < 52; ++i) {
        drag& k = *t_.card[static_cast<std::size_t>(i)];
        k.set_layer(engine::Layer::cards);
        k.hold_still();
        k.set_collider(false);
        k.state = card_Status::lock_;
    }
    if (t_.steps.card_Set_Sequn_Pos_Rot_And_Texture_For_Ace)
        t_.steps.card_Set_Sequn_Pos_Rot_And_Texture_For_Ace(hokm::parse_deck_text(r->cards).value_or(std::vector<int>{}));
    if (t_.hooks.ready_show) t_.hooks.ready_show(false);
    if (t_.hooks.level_bar_hide) t_.hooks.level_bar_hide();
    if (t_.hooks.chat_line) t_.hooks.chat_line(how_play_game(q(r->type), c.app_language), false);
    // Must be set before watch_stream at the end, since stream_check leaves its loop at once when
    // no game is running.
    c.is_playing = true;
    if (c.host == c.my_id && c.spinner_full_screen) c.spinner_full_screen->hide();
    t_.hooks.timer_set(hokm::turn_seconds(t_.rules), static_cast<std::int64_t>(r->time));
    hud_.turn().reset();
    if (t_.steps.ace_deal_start) t_.steps.ace_deal_start();
    if (t_.hooks.chat_badge_in_game) t_.hooks.chat_badge_in_game();
    if (t_.hooks.tutorial) t_.hooks.tutorial(t_.me_playing() ? "play_player" : "play_viewer");
    if (t_.hooks.themes_set) t_.hooks.themes_set();
    watch_stream();
}

// Each start takes a new number. An older check finds that its number is no longer current and
// ends by itself, so a new game needs no handle to stop the previous check.
void game_flow::watch_stream() { t_.routines().start(stream_check(++stream_watch_)); }

engine::Routine game_flow::stream_check(int watch) {
    // Nothing after a lost last message would show the gap: the stream's next counter stands still.
    std::int64_t expected = -1;
    int quiet = 0;
    while (watch == stream_watch_ && m().is_playing) {
        co_await engine::wait(1);
        // A second has passed, in which the game may have ended or a newer check may have started,
        // so both conditions are tested again before the socket's state is read.
        if (watch != stream_watch_ || !m().is_playing) co_return;
        mysocket& c = m();
        const auto& counters = c.order->counter_dic;
        const auto it = counters.find(c.table_id.toStdString());
        const std::int64_t now_expected = it == counters.end() ? -1 : it->second;
        // Only a table waiting for a message counts silence: while it shows one (the game-play gate
        // is shut) the service sends nothing, since it opens the next move once that animation is
        // over. The user's own turn is quiet until he moves. Any other wait asks soon: a clock that
        // only asks when it runs out would let a lost move of the seat before him eat his turn.
        const bool own_turn = t_.me_playing() && t_.userTurn == 0 && hud_.timer()->work && hud_.timer()->current_value > 0;
        if (now_expected != expected || own_turn || c.game_play_in_use) {
            expected = now_expected;
            quiet = 0;
            continue;
        }
        // One look a second: if the counter reads 12 at the first look, that look resets the
        // count, and looks two, three and four bring quiet to 3, so the service is asked after
        // about four seconds. The count then starts again, which repeats the question every three
        // seconds of further silence.
        if (++quiet >= quiet_seconds_before_asking) {
            quiet = 0;
            c.my_table_counter_req();
        }
    }
}

// --- 3. the cut -------------------------------------------------------------------------------------------

void game_flow::user0_cope_touch(int cope_index) {
    mysocket& c = m();
    // c.time is the user's permission to act. It is cleared below, so a second touch during the
    // same turn sends nothing.
    if (!c.time || cope_index < 0 || cope_index > 51) return;
    // Tells cope that this table has already shown the cut, so the echo extends the clock but does
    // not play the cut again.
    t_.cope_zadam = true;
    c.time = false;
    // Shuts the gate while the cut runs on this table, which also keeps stream_check from counting
    // the time as silence.
    c.game_play_in_use = true;
    hud_.timer()->pause();
    t_.cc = c.get_cc();
    c.send_message(net::Request()
                       .num("cc", t_.cc)
                       .num("num", cope_index)
                       .num("play_counter", c.play_counter)
                       .str("table_id", c.table_id.toStdString())
                       .str("part", "cope")
                       .open(),
                   t_.cc);
    hud_.turn().reset();
    if (t_.steps.cope_RightDown_5Of10) t_.steps.cope_RightDown_5Of10(cope_index);
}

void game_flow::cope(const std::optional<std::string>& sender, int num, std::int64_t time) {
    mysocket& c = m();
    hud_.timer()->pause();
    std::int64_t allowance = 0;
    // The cutter's table cut at his touch: his clock (the hakem's choice) counts on from the echo,
    // towards the moment the service opens the trump.
    if (t_.cope_zadam) allowance = num != 0 ? hokm::choreography::kAfterCutMs : hokm::choreography::kAfterCutAtZeroMs;
    t_.hooks.timer_set(hokm::turn_seconds(t_.rules), time + allowance);
    if (!sender) chat(messages::hokm_1);
    // Three cases. The hakem asks for his first five and shows the cut; his gate opens later, from
    // _5ta. The cutter has shown the cut already, so his gate opens at once. The others just show
    // the cut, with the gate left to the steps that follow.
    if (me_hakem()) {
        t_.cc = c.get_cc();
        c.send_message(net::Request().num("cc", t_.cc).str("t_id", c.table_id.toStdString()).str("part", "_5ta").open(),
                       t_.cc);
        if (t_.steps.cope_RightDown_5Of10) t_.steps.cope_RightDown_5Of10(num);
    } else if (t_.cope_zadam) {
        release_gate();
    } else {
        if (t_.steps.cope_RightDown_5Of10) t_.steps.cope_RightDown_5Of10(num);
    }
    // With the hakem at seat 2 the cutter is the user himself, and his touch in user0_cope_touch
    // resets the turn marker on its own.
    if (!(t_.me_playing() && t_.hakem() == 2)) hud_.turn().reset();
}

// --- 4. the hakem's first five -----------------------------------------------------------------------------

void game_flow::_5ta(const std::vector<int>& cards) {
    // Fills the card objects from index 0, so these five take 0 to 4. get_cards counts on that and
    // continues the hakem's hand at 5.
    t_.card_Texture_Suit_Rank_Set(cards, 0);
    if (t_.steps.chidan_Dast_Man_Darham) t_.steps.chidan_Dast_Man_Darham();
    // The suit buttons wait for the five cards to be laid out, and appear just when the user may
    // act at that moment; without c.time a click would be refused anyway.
    t_.routines().start(later(2.722, [this] {
        release_gate();
        if (m().time) hud_.suits()->set_active(true, t_.rules.sna);
    }));
}

// --- 5. the trump choice -------------------------------------------------------------------------------------

void game_flow::user0_Suit_Clicked(int suit) {
    mysocket& c = m();
    // The same permission as for the cut: the first valid click uses it up, and later clicks are
    // ignored.
    if (!c.time || !hokm::is_valid_hokm(suit)) return;
    c.time = false;
    c.game_play_in_use = true;
    hud_.timer()->pause();
    // Set before the service answers. When the echo or a choice made by the server arrives,
    // hokm_sader_shode sees a value other than -1 and does not deal a second time.
    t_.hokm = suit;
    t_.cc = c.get_cc();
    c.send_message(net::Request()
                       .num("cc", t_.cc)
                       .str("table_id", c.table_id.toStdString())
                       .num("play_counter", c.play_counter)
                       .num("suit", suit)
                       .str("part", "hokm")
                       .open(),
                   t_.cc);
    hud_.suits()->set_active(false, t_.rules.sna);
    hud_.badge().start(suit);
    // The hakem's deal goes on from his click instead of waiting for the echo; the pause leaves
    // the badge time to show the trump.
    t_.routines().start(later(1.5, [this] {
        if (t_.steps.pakhsh_Right1) t_.steps.pakhsh_Right1(t_.cardTurn);
    }));
}

// --- 6. the trump declared -------------------------------------------------------------------------------------

void game_flow::hokm_sader_shode(const std::optional<std::string>& sender, int suit, std::int64_t time) {
    hud_.timer()->pause();
    // The hakem's table dealt on from his touch and takes his echo at the pause for his cards.
    t_.hooks.timer_set(hokm::turn_seconds(t_.rules), time + (sender && me_hakem() ? hokm::choreography::kTrumpToHandMs : 0));
    // Has to be read before the new trump overwrites it: -1 means the user has not clicked on this
    // table.
    const int previous = t_.hokm;
    t_.hokm = suit;
    if (!sender) chat(messages::hokm_23);
    const auto continue_deal = [this] {
        t_.routines().start(later(1.5, [this] {
            if (t_.steps.pakhsh_Right1) t_.steps.pakhsh_Right1(t_.cardParent);
        }));
    };
    // The hakem's clock is for his first lead: it stays still while the rest of the deal runs (which
    // takes longer than the allowance) and starts when the deal ends.
    const auto release_gate_clock_still = [this] { t_.game_play_await(); };
    // The server chose for the hakem. His own click may have crossed with that choice; then
    // previous is already a suit and the deal is running, so the trump is corrected and the deal
    // is not started again.
    if (me_hakem() && !sender) {
        hud_.suits()->set_active(false, t_.rules.sna);
        hud_.badge().start(suit);
        if (previous == -1)
            continue_deal();
        else
            release_gate_clock_still();
    } else if (me_hakem()) {
        // The echo of the user's own choice: the click already showed the badge and started the
        // deal, so just the clock is left to handle.
        release_gate_clock_still();
    } else {
        hud_.badge().start(suit);
        continue_deal();
    }
}

// --- 7. the hand's cards ------------------------------------------------------------------------------------------

void game_flow::get_cards(const std::vector<int>& cards) {
    // A spectator has no hand to fill, so nothing would open the gate later and it is opened here.
    if (!t_.me_playing()) {
        release_gate();
        return;
    }
    // The hakem already holds five of the thirteen in objects 0 to 4. Entries 5 to 12 of the
    // message, eight cards, go to objects 5 to 12; any other player gets all thirteen from object
    // 0.
    if (t_.hakem() == 0)
        t_.card_Texture_Suit_Rank_Set(std::vector<int>(cards.begin() + 5, cards.end()), 5);
    else
        t_.card_Texture_Suit_Rank_Set(cards, 0);
    // This pass has to follow the assignment above, since it works on cards that must already have
    // their faces.
    if (t_.hokm > 6) t_.card_Rank_Set_N_A();
    if (t_.hamal != 0 && t_.steps.pakhsh_Right1) t_.steps.pakhsh_Right1(t_.cardParent);
    t_.routines().start(later(0.5, [this] {
        if (t_.steps.chidan_Dast_Man_Darham) t_.steps.chidan_Dast_Man_Darham();
    }));
}

// --- 8. a card ------------------------------------------------------------------------------------------------------

void game_flow::card_game(const std::optional<std::string>& sender, const card_game_j& card_info) {
    mysocket& c = m();
    hud_.timer()->pause();
    t_.hooks.timer_set(hokm::turn_seconds(t_.rules), card_info.time);
    const int wire = card_info.card;
    const int suit = hokm::suit_of(wire), rank = hokm::rank_of(wire);
    // The message does not name a seat: it is taken from the table's own turn. The mirror must
    // therefore handle each card exactly once and in order, or later cards land at the wrong seat.
    const int seat = std::clamp(t_.userTurn, 0, 3);
    const bool own = sender && q(*sender) == c.my_id;

    // A card from another seat has no known object here, so the next one after cardTurn takes the
    // wire code and is thrown from that seat. The counter moves first, so two throws never share
    // an object.
    const auto throw_other = [&] {
        ++t_.cardTurn;
        t_.card_game_other(wire, seat, t_.cardTurn);
    };
    if (!sender) {
        const QString id = c.players_Id[static_cast<std::size_t>(seat)];
        if (t_.hooks.chat_system) t_.hooks.chat_system(chat_message_action::player_name_time_out, id, name_of(id));
        if (seat == 0) c.uniq_touch = false;
        if (seat == 0 && t_.me_playing()) {
            // The server played for the user: whatever he holds or dropped goes back first.
            t_.canvas().stop_go()->set_active(false);
            const int dropped = t_.card_last_use_me_khkh[0];
            for (int i = 0; i < 13; ++i) {
                drag& k = *t_.card[static_cast<std::size_t>(i)];
                // Covers the cards still in the hand and the one the user dropped. Those played in
                // earlier tricks are left where they are.
                if (k.layer() != engine::Layer::hand && i != dropped) continue;
                k.hold_still();
                k.set_collider(false);
                k.state = card_Status::lock_;
                k.drag_State = card_Drag_State::none;
                k.Animation_state_set(S::none);
            }
            t_.chidan_Dast_Man_Moratab(true);
            if (dropped >= 0 && dropped < 13) {
                // The khkh flag goes back to the value saved with the dropped card, and the line
                // that records the server's card saves this restored value again.
                t_.khkh = t_.card_last_use_me_khkh[3] != 0;
                drag& back = *t_.card[static_cast<std::size_t>(dropped)];
                // The card returns to the hand layer before own_card searches, since its first
                // pass looks just there.
                back.collision_State = card_Collision_State::none;
                back.set_layer(engine::Layer::hand);
            }
            // The wire code's rank is already an ordering rank under the trump, so it goes to
            // own_card unconverted.
            const int object = own_card(suit, rank);
            if (object >= 0) {
                drag& k = *t_.card[static_cast<std::size_t>(object)];
                t_.card_last_use_me_khkh = {object, k.suit, k.rank, t_.khkh ? 1 : 0};
                t_.card_game_other(wire, 0, object);
            } else {
                engine::log_line("table: the server's card for the user is not in his hand");
            }
            t_.dast_Man_Tafkik_Sort2();
            t_.chidan_Dast_Man_Moratab(dropped >= 0);
        } else {
            throw_other();
        }
    } else if (!own) {
        throw_other();
    }

    // The trick as the table sees it.
    const hokm::TrickState before{t_.zamine, t_.win_rank, t_.borideh, t_.win_player};
    const hokm::TrickState after =
        hokm::play_card(before, hokm::leads_trick(t_.card_counter), seat, hokm::natural_code(wire, t_.hokm), t_.hokm);
    t_.zamine = after.zamine;
    t_.win_rank = after.win_rank;
    t_.borideh = after.borideh;
    t_.win_player = after.win_player;
    const hokm::SeatPlay seen{seat, hokm::natural_code(wire, t_.hokm)};
    // The two lists differ in how long they last: hand_plays_ is emptied when a hand is scored,
    // trick_plays_ with each completed trick.
    hand_plays_.push_back(seen);
    trick_plays_.push_back(seen);

    // The last card of a trick does not pass the turn to the next seat. card_game_1 gives it to
    // the winner, and with trick_plays_ empty seat_view takes that seat as the leader.
    if (hokm::completes_trick(t_.card_counter)) {
        trick_plays_.clear();
        trick_winners_.push_back(c.players_Id[static_cast<std::size_t>(std::clamp(t_.win_player, 0, 3))]);
        card_game_1(card_info);
        return;
    }
    t_.userTurn = hokm__main::user_Turn_Plass_Plass(seat);
    hud_.turn().set_user_turn(t_.userTurn);
    ++t_.card_counter;
    t_.routines().start(t_.game_play_free(game_play_in_use::card_1_2_3, true));
}

// --- 9. a trick complete ---------------------------------------------------------------------------------------------

void game_flow::card_game_1(const card_game_j& card_info) {
    const int winner = std::clamp(t_.win_player, 0, 3);
    const hokm::TrickTally r = hokm::tally_trick({t_.trick_0, t_.trick_1}, hokm::team_of(winner));
    t_.trick_0 = r.tricks[0];
    t_.trick_1 = r.tricks[1];
    switch (r.kind) {
        case hokm::TrickTally::Kind::hand_won: hand_scoring(card_info); return;
        case hokm::TrickTally::Kind::game_won: game_end(false, card_info, r.team == 0, true); return;
        case hokm::TrickTally::Kind::next_trick: break;
    }
    t_.userTurn = winner;
    hud_.turn().set_user_turn(winner);
    ++t_.card_counter;
    t_.routines().start(t_.game_play_free(game_play_in_use::trick_end, true));
    // The trick stays visible for a moment before it is gathered. The winner is captured by value,
    // because win_player may already belong to the next trick by then.
    t_.routines().start(later(1.5, [this, winner] {
        t_.card_Zamin_Jame1(winner);
        // The own card of this trick is on its way to the pile: none is in flight any more.
        t_.card_last_use_me_khkh[0] = -1;
    }));
}

// --- 10. the hand scored ------------------------------------------------------------------------------------------------

void game_flow::hand_scoring(const card_game_j& card_info) {
    const hokm::HandScore s = hokm::score_hand(hokm::scoring_rules(t_.rules), {t_.dast_02, t_.dast_13},
                                               {t_.trick_0, t_.trick_1}, t_.hakem());
    if (s.game_over) {
        // The final hands are stored before game_end, since the end panel reads them from the
        // table.
        t_.dast_02_set(s.hands[0]);
        t_.dast_13_set(s.hands[1]);
        game_end(false, card_info, s.winner == 0, true);
        return;
    }
    if (s.kot_dast_six) chat(messages::hokm_26);
    if (s.six_six) chat(messages::_6655_for_msg_in_chat);
    // Has to be set before dast_new, which works out the next dealer and cutter from it.
    t_.set_hakem(s.next_hakem);
    t_.trick_0 = t_.trick_1 = 0;
    hand_plays_.clear();
    t_.dast_02_set(s.hands[0]);
    t_.dast_13_set(s.hands[1]);
    t_.canvas().txt_dast_0()->set_active(true);
    t_.canvas().txt_dast_1()->set_active(true);
    dast_new();
}

// --- 11. the next hand ----------------------------------------------------------------------------------------------------

void game_flow::dast_new() {
    m().next_animation = animation_list::cope;
    // Everything that belongs to the old hand is reset after the pause, not before, so the last
    // trick and its trump badge stay in view for that time.
    t_.routines().start(later(2.35, [this] {
        hud_.turn().reset();
        t_.khkh = false;
        hud_.badge().hide();
        t_.card_counter = 1;
        t_.cope_zadam = false;
        t_.hokm = -1;
        // Dealer and cutter are found by stepping back from the hakem: with the hakem at seat 2,
        // hamal is 1 and userTurn is 0, so the cut falls to the user.
        t_.hamal = hokm__main::user_Turn_Minus_Minus(t_.hakem());
        t_.userTurn = hokm__main::user_Turn_Minus_Minus(t_.hamal);
        t_.card_last_use_me_khkh = {-1, 0, 0, 0};
        hud_.crown_()->show(t_.hakem());
        if (t_.me_playing())
            for (auto& list : t_.dast_Man) list.clear();
        // Cards still hang on seats or piles and on each other. They are detached before the deck
        // is laid out for the cut, or they would keep moving with their old parents.
        for (drag* k : t_.card) {
            k->transform().set_parent(nullptr);
            k->last_Child_card = nullptr;
            k->set_layer(engine::Layer::cards);
        }
        if (t_.steps.ace_Ghabl_Cope) t_.steps.ace_Ghabl_Cope(false);
    }));
}

// --- 12. an end asked for --------------------------------------------------------------------------------------------------

void game_flow::req_end_g(const req_end_g_record& r) {
    const QString id = q(r.user);
    if (t_.hooks.chat_system) t_.hooks.chat_system(chat_message_action::req_end_game, id, name_of(id));
    // Any other value of end leaves just the chat line, and so does a request that arrives when no
    // game is running. There is no last card here, so an empty record stands in its place.
    if (r.end == 1 && m().is_playing) game_end(true, card_game_j{}, false, false);
}

// --- 13. the end of the game ------------------------------------------------------------------------------------------------

void game_flow::game_end(bool by_request, const card_game_j& card_info, bool win, bool) {
    mysocket& c = m();
    // Read first, because the steps that follow blank the player ids and change the user's state.
    const bool was_playing = t_.me_playing();
    // An agreed end at a quick-play table has no waiting room to go back to: the fee is returned,
    // the game state cleared and the table given up, without the end scene.
    if (by_request && c.host == "0") {
        c.game_play_in_use = false;
        if (was_playing) c.coin_set(c.hz.get_entry_fee(t_.rules.level));
        end_game_2();
        c.routines().start(c.y_del_t(c.table_id, c.tr_(messages::hokm_27)));
        return;
    }
    c.next_animation = animation_list::play;
    if (!by_request) {
        t_.routines().start(end_sounds(win));
        t_.routines().start(t_.game_play_free(game_play_in_use::end_game, true));
        t_.routines().start(game_end_continue(false, was_playing, card_info, win));
        return;
    }
    hud_.suits()->set_active(false, t_.rules.sna);
    // Stops pending deals, throws and delayed steps so that none of them touches the cards after
    // the end. It must come before the two routines started below, or it would stop them too.
    t_.routines().stop_all();
    t_.routines().start(t_.game_play_free(game_play_in_use::end_game, true));
    t_.routines().start(game_end_continue(true, was_playing, card_info, win));
}

// Runs beside the teardown, with sounds at 0, 0.5, 1.5 and 3 seconds. After a normal end the table
// is cleared at 2 seconds, between the third and the fourth.
engine::Routine game_flow::end_sounds(bool win) {
    t_.audio().play_end(audio_fx::end_fire, win);
    co_await engine::wait(0.5);
    t_.audio().play_end(win ? audio_fx::win : audio_fx::lose, win);
    co_await engine::wait(1);
    t_.audio().play_end(audio_fx::game_end, win);
    co_await engine::wait(1.5);
    t_.audio().play_end(audio_fx::end_fire, win);
}

// Clears the table and shows the result. card_info is taken by value because the caller's record
// is gone once the wait is over. An agreed end skips the wait and the panel and gets the entry fee
// back.
engine::Routine game_flow::game_end_continue(bool by_request, bool was_playing, card_game_j card_info, bool win) {
    if (!by_request) co_await engine::wait(2);
    mysocket& c = m();
    for (drag* k : t_.card) {
        k->Animation_state_set(S::none);
        k->hold_still();
        k->set_collider(false);
        k->set_position({100, 50, 0});
        k->set_active(false);
    }
    if (c.me_state == user_Me_state::host_player) c.me_state = user_Me_state::host;
    if (c.me_state == user_Me_state::player) c.me_state = user_Me_state::spectator;
    if (t_.hooks.chat_status) t_.hooks.chat_status();
    chat(by_request ? messages::hokm_27 : messages::game_over, by_request);
    const bool quick_play = c.host == "0";
    if (t_.hooks.ready_show) t_.hooks.ready_show(!quick_play);
    t_.canvas().txt_dast_0()->set_active(false);
    t_.canvas().txt_dast_1()->set_active(false);
    hud_.timer()->hide();
    // The player array is used from index 1 to 4 here, unlike the seats, which run from 0 to 3.
    for (int i = 1; i <= 4; ++i) t_.player[static_cast<std::size_t>(i)]->set_active(false);
    hud_.crown_()->init(-1, false);
    hud_.badge().hide();
    hud_.turn().reset();
    if (t_.hooks.tutorial) t_.hooks.tutorial("game_end");
    // The level bar comes back with the new chips and score: at once after an agreed end, else when
    // the end panel's OK hands them over (until then it would show the old ones beside the new).
    if (by_request && t_.hooks.level_bar_show) t_.hooks.level_bar_show();
    if (by_request) {
        if (t_.hooks.tutorial) t_.hooks.tutorial("join_waiting");
        if (was_playing) c.coin_set(c.hz.get_entry_fee(t_.rules.level));
    } else {
        qint64 score = 0, chips = 0;
        // A spectator sees the same panel with zero score and chips. A losing player still gets
        // the score for his level, but no chips.
        if (was_playing) {
            score = c.hz.get_score(t_.rules.level, win);
            chips = win ? c.hz.get_win_chip(t_.rules.level) : 0;
            c.comment_end_game();
        }
        std::array<QString, 4> names;
        // Names are looked up through players_Id, so this has to come before end_game_2 empties
        // those ids.
        for (std::size_t s = 0; s < 4; ++s) names[s] = name_of(c.players_Id[s]);
        hud_.end_game()->show(win, chips, score, was_playing, names, hokm::goal_of(t_.rules), t_.dast_02, t_.dast_13,
                              card_info.team_0_kot, card_info.team_1_kot, card_info.team_0_h_kot,
                              card_info.team_1_h_kot, card_info.players_02, card_info.levels);
    }
    end_game_2();
    if (t_.hooks.chat_badge_in_game) t_.hooks.chat_badge_in_game();
    if (t_.hooks.themes_set) t_.hooks.themes_set();
}

// Clearing is_playing lets stream_check end at its next look, and emptying list_game_play keeps
// messages left from this game from being played into the next one.
void game_flow::end_game_2() {
    mysocket& c = m();
    for (QString& id : c.players_Id) id = QString();
    c.is_playing = false;
    c.list_game_play.clear();
}

hokm::SeatView game_flow::seat_view() const {
    hokm::SeatView v;
    v.seat = 0;
    v.hokm = t_.hokm;
    v.hand = t_.hand();
    v.played = hand_plays_;
    v.trick = trick_plays_;
    // While a trick is open, its first card names the leader. Between tricks the leader is the
    // seat whose turn it is, which is the last winner.
    v.leader = trick_plays_.empty() ? t_.userTurn : trick_plays_.front().seat;
    v.hakem = t_.hakem();
    v.tricks = {t_.trick_0, t_.trick_1};
    v.hands = {t_.dast_02, t_.dast_13};
    return v;
}

void game_flow::levels_update(const std::string& levels, qint64 score, qint64 chip) {
    mysocket& c = m();
    if (t_.hooks.levels_update) t_.hooks.levels_update(levels);
    // Stays -1 when the list does not hold the user's own id, as for a spectator.
    int own_level = -1;
    for (const auto& [id, level] : parse_levels(levels))
        if (q(id) == c.my_id) own_level = level;
    c.game_level_score_coin_update(own_level, score, chip);
    // Shown after the update above, so that the bar comes back with the new values.
    if (t_.hooks.level_bar_show) t_.hooks.level_bar_show();
    // A quick-play table serves one game, so OK leaves it; at any other table the user stays.
    if (c.host == "0")
        t_.leave_table(true);
    else if (t_.hooks.tutorial)
        t_.hooks.tutorial("end_ok");
}

}  // namespace kestrelo

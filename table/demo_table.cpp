#include "demo_table.h"

#include <algorithm>

#include "core/mysocket.h"
#include "geometry.h"
#include "hokm/follow_suit.h"
#include "hokm/trick.h"
#include "hokm_main.h"
#include "net/json_helper.h"

namespace kestrelo::demo_table {

namespace {
using S = card_Animation_State;

// Server positions: 0 Sara, 1 the local user, 2 Reza, 3 Nima (the hakem). Trump: hearts (1).
constexpr int trump = 1;
const char* const ids[4] = {"u_sara", my_id, "u_reza", "u_nima"};
const char* const names[4] = {"Sara", "Ava", "Reza", "Nima"};
constexpr int levels[4] = {7, 5, 9, 11};

int local_seat(int position) { return (position + 3) % 4; }
}  // namespace

Deal deal() {
    Deal d;
    d.hands[0] = {11, 10, 8, 2, 24, 22, 19, 37, 39, 38, 36, 50, 49};
    d.hands[1] = {14, 13, 9, 4, 27, 25, 21, 18, 43, 35, 56, 53, 47};
    d.hands[2] = {12, 7, 6, 5, 3, 23, 20, 17, 58, 57, 52, 51, 48};
    d.hands[3] = {29, 28, 26, 42, 44, 40, 41, 34, 33, 32, 59, 55, 54};
    // Trick 1, led by the hakem and won by him; then trick 2 so far.
    d.played = {{3, 59}, {0, 50}, {1, 47}, {2, 51}, {3, 42}, {0, 37}};
    return d;
}

std::string snapshot(std::int64_t now) {
    const Deal d = deal();
    std::vector<users_class> users;
    for (int p = 0; p < 4; ++p) users.push_back({names[p], levels[p], ids[p]});
    // The local user's hand: what is left of his 13, per suit, as ordering ranks.
    std::array<std::string, 4> suits;
    for (int code : d.hands[1]) {
        if (std::any_of(d.played.begin(), d.played.end(), [&](auto& p) { return p.second == code; })) continue;
        std::string& s = suits[static_cast<std::size_t>(hokm::suit_of(code))];
        if (!s.empty()) s += ',';
        s += std::to_string(hokm::ordering_rank(hokm::rank_of(code), trump));
    }
    net::OrderedJson j = net::OrderedJson::object();
    j["host_id"] = ids[0];
    j["time"] = now;
    j["table_id"] = "demo";
    j["key"] = "a2VzdHJlbG8tZGVtby10YWJsZS1rZXktMzItYnl0ZXM=";
    j["counter_t"] = 40;
    j["users"] = net::jsonHelper::ToJson(users);
    j["ready"] = net::OrderedJson::array();
    j["bans"] = "";
    j["mute_p"] = 0;
    j["mute_s"] = 0;
    j["msgs"] = "";
    j["user_turn"] = my_id;
    j["hakem"] = ids[3];
    j["status"] = 7;
    // trump, led suit, winner so far, his ordering rank, no trump yet; tricks and hands of server
    // team A (Sara, Reza) and team B (the local user, Nima).
    j["g_status"] = std::string("1,2,") + ids[3] + ",12,0,0,1,1,2";
    j["c_zamin"] = "42,37";
    j["time_ani"] = now;
    j["play_counter"] = 3;
    j["players"] = {ids[0], ids[1], ids[2], ids[3]};
    j["c_0"] = suits[0];
    j["c_1"] = suits[1];
    j["c_2"] = suits[2];
    j["c_3"] = suits[3];
    hokm::hokm_Rules_Info rules;
    rules.title = "Kestrelo";
    rules.dast_count = 2;
    hokm::write_rules_members(rules, j);
    return j.dump();
}

namespace {

// A simple player: leads an ace or the lowest of its longest plain suit; follows with the lowest
// card that takes the trick unless the partner already holds it, else its lowest card.
int choose(const hokm::Hand& hand, const hokm::TrickState& trick, bool leads, int seat) {
    const auto low = [&](const std::vector<int>& cards) {
        return *std::min_element(cards.begin(), cards.end(), [&](int a, int b) {
            const bool ta = hokm::suit_of(a) == trump, tb = hokm::suit_of(b) == trump;
            if (ta != tb) return tb;
            return hokm::rank_of(a) < hokm::rank_of(b);
        });
    };
    if (leads) {
        for (int c : hand.cards())
            if (hokm::rank_of(c) == hokm::kAce && hokm::suit_of(c) != trump) return c;
        int best = -1;
        for (int s = 0; s < 4; ++s)
            if (s != trump && hand.holds_suit(s) && (best < 0 || hand.suit(s).size() > hand.suit(best).size())) best = s;
        return low(best >= 0 ? hand.suit(best) : hand.cards());
    }
    const std::vector<int> legal = hokm::legal_cards(hand, trick.zamine);
    if (trick.win_player == hokm::partner_of(seat)) return low(legal);
    std::vector<int> winners;
    for (int c : legal)
        if (hokm::play_card(trick, false, seat, c, trump).win_player == seat) winners.push_back(c);
    return low(winners.empty() ? legal : winners);
}

int object_of(const hokm__main& t, int natural) {
    for (const auto& list : t.dast_Man)
        for (int o : list)
            if (t.card[static_cast<std::size_t>(o)]->natural_code() == natural) return o;
    return -1;
}

// The local user's play: the card leaves the fan under the finger and is thrown down.
engine::Routine own_play(hokm__main& t, int natural) {
    const int o = object_of(t, natural);
    if (o < 0) co_return;
    drag& c = *t.card[static_cast<std::size_t>(o)];
    c.Animation_state_set(S::none);
    const QVector3D from = c.position(), to(0, 14, -6);
    const QQuaternion r0 = c.rotation(), r1 = engine::rotation_from_euler(72, 0, 0);
    constexpr int frames = 10;
    for (int f = 1; f <= frames; ++f) {
        co_await engine::next_frame();
        const float k = static_cast<float>(f) / frames;
        const float e = k * k * (3 - 2 * k);
        c.set_position(from + (to - from) * e);
        c.set_rotation(QQuaternion::slerp(r0, r1, e));
    }
    t.card_last_use_me_khkh = {o, c.suit, c.rank, t.khkh ? 1 : 0};
    t.throw_own_card(o, card_Drag_State::botton);
    t.take_from_hand(o);
}

engine::Routine play_out(mysocket* core) {
    co_await engine::until([core] { return core->game_current_class != nullptr; });
    auto* t = dynamic_cast<hokm__main*>(core->game_current_class);
    if (!t) co_return;
    // The other seats' hands, by local seat, without what is on the table already.
    const Deal d = deal();
    std::array<hokm::Hand, 4> hands{hokm::Hand(trump), hokm::Hand(trump), hokm::Hand(trump), hokm::Hand(trump)};
    for (int p = 0; p < 4; ++p)
        for (int code : d.hands[static_cast<std::size_t>(p)])
            if (std::none_of(d.played.begin(), d.played.end(), [&](auto& x) { return x.second == code; }))
                hands[static_cast<std::size_t>(local_seat(p))].add(code);
    std::vector<int> trick_cards{42, 37};
    int leader = 2;
    hokm::TrickState trick;
    for (std::size_t k = 0; k < trick_cards.size(); ++k)
        trick = hokm::play_card(trick, k == 0, (leader + static_cast<int>(k)) % 4, trick_cards[k], trump);

    // The snapshot's replay has run and the gate is open again.
    co_await engine::until([core] { return !core->game_play_in_use; });
    co_await engine::wait(0.4);
    while (t->card_counter <= hokm::kPlaysPerHand) {
        const int seat = t->userTurn;
        const bool leads = hokm::leads_trick(t->card_counter);
        const hokm::Hand hand = seat == 0 ? t->hand() : hands[static_cast<std::size_t>(seat)];
        if (hand.empty()) break;
        const int code = choose(hand, trick, leads, seat);
        if (seat == 0) {
            co_await engine::wait(0.5);
            co_await own_play(*t, code);
        } else {
            hands[static_cast<std::size_t>(seat)].remove(code);
            ++t->cardTurn;
            t->card_game_other(hokm::ordering_code(code, trump), seat, t->cardTurn);
        }
        if (leads) {
            leader = seat;
            trick_cards.clear();
        }
        trick_cards.push_back(code);
        trick = hokm::play_card(trick, leads, seat, code, trump);
        t->zamine = trick.zamine;
        t->win_player = trick.win_player;
        t->win_rank = trick.win_rank;
        t->borideh = trick.borideh;
        if (!hokm::completes_trick(t->card_counter)) {
            ++t->card_counter;
            t->userTurn = hokm__main::user_Turn_Plass_Plass(seat);
            t->turn_show(t->userTurn);
            co_await engine::wait(1.0);
            continue;
        }
        const int winner = trick.win_player;
        (winner % 2 == 0 ? t->trick_0 : t->trick_1) += 1;
        ++t->card_counter;
        t->userTurn = winner;
        t->turn_show(winner);
        co_await engine::wait(1.5);
        t->card_Zamin_Jame1(winner);
        t->card_last_use_me_khkh[0] = -1;
        co_await engine::wait(2.0);
    }
    // The hand is over: the side with seven tricks scores it, and the deck gathers before the next
    // dealer.
    if (t->trick_0 > t->trick_1)
        t->dast_02_set(t->dast_02 + 1);
    else
        t->dast_13_set(t->dast_13 + 1);
    co_await engine::wait(4.5);
    t->hamal = hokm__main::user_Turn_Plass_Plass(t->hamal);
    const auto h = static_cast<std::size_t>(t->hamal);
    for (int k = 0; k < 52; ++k) {
        drag& c = *t->card[static_cast<std::size_t>(k)];
        c.hold_still();
        c.set_collider(false);
        c.set_layer(engine::Layer::cards);
        c.set_active(true);
        c.forward_Pos = geometry::hamal_Dast_Position[h] - QVector3D(0, geometry::daste_Hamal_Ertefae_Fasele * k, 0);
        c.Animation_state_set(S::cardha_Be_Samte_Hamal_PosRot);
    }
}

}  // namespace

void enter(mysocket& core, const QString& name, int level, const char* part, std::string data) {
    core.my_id = my_id;
    core.my_name = name;
    core.hokm_level_int = level;
    core.hokm_level = mysocket::card_level(level);
    net::receive_Base m;
    m.part = part;
    m.game = "hokm";
    m.table_id = "demo";
    m.id = "demo";
    m.data = std::move(data);
    // As the core does when it hands a playing snapshot to the table: the table opens the gate.
    if (m.part == "sync_tbl_p") core.game_play_in_use = true;
    core.routines().start(core.game_scene_load(m, true));
}

void start(mysocket& core) {
    enter(core, names[1], levels[1], "sync_tbl_p", snapshot(core.time_get()));
    core.routines().start(play_out(&core));
}

// --- the dealing demonstration ------------------------------------------------------------------------

DealDeck deal_deck() {
    // Eight cards go round before the ace of suit 3 reaches the fourth seat after the dealer.
    return {{24, 40, 7, 33, 50, 12, 26, 59}, {14, 10, 6, 29, 27, 22, 19, 41, 38, 33, 57, 52, 48}};
}

namespace {

std::string waiting_snapshot(std::int64_t now) {
    std::vector<users_class> users;
    for (int p = 0; p < 4; ++p) users.push_back({names[p], levels[p], ids[p]});
    net::OrderedJson j = net::OrderedJson::object();
    j["host_id"] = my_id;
    j["time"] = now;
    j["table_id"] = "demo";
    j["key"] = "a2VzdHJlbG8tZGVtby10YWJsZS1rZXktMzItYnl0ZXM=";
    j["counter_t"] = 3;
    j["users"] = net::jsonHelper::ToJson(users);
    j["ready"] = {ids[0], ids[2], ids[3], my_id};
    j["bans"] = "";
    j["mute_p"] = 0;
    j["mute_s"] = 0;
    j["msgs"] = "";
    hokm::hokm_Rules_Info rules;
    rules.title = "Kestrelo";
    rules.dast_count = 2;
    rules.r = false;  // the first ace makes the hakem
    hokm::write_rules_members(rules, j);
    return j.dump();
}

// Until the table releases the game-play gate, which it sets again for the next message.
engine::Until gate(mysocket* core) {
    return engine::until([core] { return !core->game_play_in_use; });
}

// One hand from the spread deck to the sorted fan, with the game flow's part played by the script:
// the cut by the hakem's partner, the trump, the local user's faces.
engine::Routine deal_hand(mysocket* core, hokm__main* t, int trump) {
    const DealDeck deck = deal_deck();
    const int hakem = t->hakem();
    co_await gate(core);
    co_await engine::wait(1.0);  // the cutter chooses
    core->game_play_in_use = true;
    t->steps.cope_RightDown_5Of10(20);
    // The hakem's five; the trump.
    co_await gate(core);
    core->game_play_in_use = true;
    if (hakem == 0) {
        t->card_Texture_Suit_Rank_Set(std::vector<int>(deck.hand.begin(), deck.hand.begin() + 5), 0);
        co_await engine::wait(0.5);
        t->steps.chidan_Dast_Man_Darham();
        co_await engine::wait(2.2);
    } else {
        co_await engine::wait(1.0);
    }
    t->hokm = trump;
    t->hokm_badge_show(trump);
    co_await engine::wait(1.5);
    t->steps.pakhsh_Right1(t->cardParent);
    // The local user's faces: during the deal, or after it when he deals himself.
    co_await gate(core);
    core->game_play_in_use = true;
    if (hakem == 0)
        t->card_Texture_Suit_Rank_Set(std::vector<int>(deck.hand.begin() + 5, deck.hand.end()), 5);
    else
        t->card_Texture_Suit_Rank_Set(deck.hand, 0);
    if (hakem != 1) t->steps.pakhsh_Right1(t->cardParent);
    co_await engine::wait(0.5);
    t->steps.chidan_Dast_Man_Darham();
    // The first lead.
    co_await gate(core);
}

engine::Routine deal_out(mysocket* core) {
    co_await engine::until([core] { return core->game_current_class != nullptr; });
    auto* t = dynamic_cast<hokm__main*>(core->game_current_class);
    if (!t) co_return;
    co_await engine::wait(0.5);
    // The start of a game, as `play` starts it: Sara deals first.
    for (int p = 0; p < 4; ++p) core->players_Id[static_cast<std::size_t>(p)] = ids[p];
    t->hamal_id = ids[0];
    core->play_counter = 1;
    t->set_hakem(0);
    t->hokm = -1;
    t->card_counter = 1;
    t->cope_zadam = false;
    t->players_Set_Id_spectator();
    t->hamal = t->get_Player_Id_0To3(t->hamal_id);
    t->userTurn = hokm__main::user_Turn_Plass_Plass(t->hamal);
    core->me_state = user_Me_state::host_player;
    for (auto& list : t->dast_Man) list.clear();
    t->players_set_positions();
    t->icons_show_seats();
    t->dast_02_set(0);
    t->dast_13_set(0);
    t->canvas().txt_dast_0()->set_active(true);
    t->canvas().txt_dast_1()->set_active(true);
    t->trick_0 = t->trick_1 = 0;
    t->crown_show(-1);
    t->cardParent = t->cardTurn = 0;
    t->takhakem_Moshakhas_Shodeh = false;
    t->takShah = !t->rules.r;
    t->khkh = false;
    t->steps.card_Set_Sequn_Pos_Rot_And_Texture_For_Ace(deal_deck().ace);
    core->is_playing = true;
    core->game_play_in_use = true;
    t->steps.ace_deal_start();
    constexpr int trumps[4] = {1, 3, 0, 2};
    for (int hand = 0;; ++hand) {
        co_await deal_hand(core, t, trumps[hand % 4]);
        co_await engine::wait(4);
        // The next hand: the next hakem, his dealer and his partner's cut.
        t->set_hakem(hokm__main::user_Turn_Plass_Plass(t->hakem()));
        t->hamal = hokm__main::user_Turn_Minus_Minus(t->hakem());
        t->userTurn = hokm__main::user_Turn_Minus_Minus(t->hamal);
        t->hokm = -1;
        t->khkh = false;
        t->cope_zadam = false;
        t->card_counter = 1;
        t->hokm_badge_show(-1);
        t->crown_show(t->hakem());
        t->turn_show(-1);
        for (auto& list : t->dast_Man) list.clear();
        for (drag* c : t->card) c->set_layer(engine::Layer::cards);
        core->game_play_in_use = true;
        t->steps.ace_Ghabl_Cope(false);
    }
}

}  // namespace

void start_deal(mysocket& core) {
    enter(core, names[1], levels[1], "sync_tbl_w", waiting_snapshot(core.time_get()));
    core.routines().start(deal_out(&core));
}

}  // namespace kestrelo::demo_table

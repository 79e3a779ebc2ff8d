// Entering a table from its snapshot, and rebuilding a game in progress.
#include "core/mysocket.h"
#include "engine/log.h"
#include "game_flow.h"
#include "hokm/card_text.h"
#include "hokm_main.h"
#include "net/json_helper.h"
#include "net/request.h"

namespace kestrelo {

namespace {
using S = card_Animation_State;

QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Takes a table's state from a snapshot: settings and members first, then one of two paths chosen
// by part. The two playing parts restore seats, scores and clock here and leave the cards to
// sync_play_operation; the others set up the waiting table, and qplay goes straight on into a
// game. A hook may be empty, so each direct call is tested first.
void hokm__main::sync_tbl(const std::string& part, const std::string& raw_data) {
    mysocket& m = *manager_;
    // 1.
    const bool playing = part == "sync_tbl_p" || part == "y_j_play";
    const bool qplay = part == "qplay";
    // Parsed before any state is touched, so a bad snapshot leaves the table as it was.
    const std::optional<net::Json> json = net::parse_object(raw_data);
    if (!json) {
        engine::log_line("table: " + part + " without a snapshot");
        return;
    }
    hokm_sync_tbl sync;
    net::Codec<hokm_sync_tbl>::read(*json, sync);
    // Quick play overrides the snapshot: with host id "0" the comparison below gives spectator,
    // unless the user's own id is "0".
    if (qplay) {
        m.game_play_in_use = true;
        sync.mute_s = 1;
        sync.host_id.assign(1, '0');
    }
    // 2.
    m.host = q(sync.host_id);
    m.table_id = q(sync.table_id);
    m.key_table = QByteArray::fromBase64(QByteArray::fromStdString(sync.key));
    m.is_playing = playing;
    // Provisional while a game is running: step 6 raises a user found at seat 0 to host_player or
    // player.
    m.me_state = m.host == m.my_id ? user_Me_state::host : user_Me_state::spectator;
    // 3.
    users = net::jsonHelper::FromJson<users_class>(sync.users);
    if (hooks.chat_init) hooks.chat_init(sync.mute_p, sync.mute_s, sync.bans);
    const bool fresh_join = part == "y_j_waiting" || part == "y_j_play";
    const users_class me{m.my_name.toStdString(), m.hokm_level_int, m.my_id.toStdString()};
    if (fresh_join) {
        // The user's own entry comes from local data and goes in first; the loop skips his id, or
        // a snapshot that lists him would add him twice.
        if (hooks.member_add) hooks.member_add(me, pro_State::i_in_users_list);
        for (const users_class& u : users) {
            if (u.id == me.id) continue;
            if (hooks.member_add) hooks.member_add(u, pro_State::others);
            if (hooks.chat_register) hooks.chat_register(u);
        }
        call(hooks.chat_you_joined);
    } else {
        for (const users_class& u : users)
            if (hooks.member_add) hooks.member_add(u, u.id == me.id ? pro_State::i_in_users_list : pro_State::others);
        if (!qplay && hooks.chat_load) hooks.chat_load(sync.msgs);
    }
    // 4.
    if (hooks.ready_show) hooks.ready_show(!playing && !qplay);
    if (hooks.menu_mutes) hooks.menu_mutes(sync.mute_p == 1, sync.mute_s == 1);
    // 5.
    hokm::read_rules_json(hokm::RulesForm::object, *json, rules);
    if (qplay) rules = hokm::quick_play_rules(rules);
    if (hooks.rules_apply) hooks.rules_apply(rules);
    player[0]->init(m.host == m.my_id, m.my_id, {m.hokm_level, m.my_name});

    if (playing) {
        // 6.
        if (hooks.ready_me) hooks.ready_me(false);
        // The hakem is known before the pivot is worked out, so that the teams are read with the same
        // pivot the seats are turned by.
        hakem_id = q(sync.hakem);
        std::array<QString, 4> server{};
        // Ids past the fourth are dropped, and a shorter list leaves the remaining places empty.
        for (std::size_t i = 0; i < 4 && i < sync.players.size(); ++i) server[i] = q(sync.players[i]);
        m.players_Id = server;
        const int pivot = players_Set_Id_spectator();
        // Tells which of the snapshot's teams holds seats 0 and 2. Hands and tricks must be
        // swapped together: when it is false, hands_b goes to dast_02_set and tricks_b to trick_0.
        const bool a_is_02 = seating::team_02_is_a(pivot);
        call(hooks.themes_set);
        m.play_counter = sync.play_counter;
        card_counter = sync.status;
        // A negative lookup result becomes seat 0, since hakem_ is used as a seat later;
        // win_player keeps the raw result.
        hakem_ = std::max(0, get_Player_Id_0To3(hakem_id));
        const seating::g_status g = seating::parse_g_status(sync.g_status).value_or(seating::g_status{});
        hokm = g.hokm;
        zamine = g.zamine;
        win_player = get_Player_Id_0To3(g.winner_id);
        win_rank = g.win_rank;
        borideh = g.borideh;
        cope_zadam = false;
        if (m.players_Id[0] == m.my_id) {
            m.me_state = m.me_state == user_Me_state::host ? user_Me_state::host_player : user_Me_state::player;
        }
        icons_show_seats();
        dast_02_set(a_is_02 ? g.hands_a : g.hands_b);
        dast_13_set(a_is_02 ? g.hands_b : g.hands_a);
        trick_0 = a_is_02 ? g.tricks_a : g.tricks_b;
        trick_1 = a_is_02 ? g.tricks_b : g.tricks_a;
        canvas_.txt_dast_0()->set_active(true);
        canvas_.txt_dast_1()->set_active(true);
        cardParent = 0;
        takhakem_Moshakhas_Shodeh = false;
        khkh = false;
        takShah = !rules.r;
        call(hooks.level_bar_hide);
        if (hooks.timer_set) hooks.timer_set(hokm::turn_seconds(rules), sync.time_ani);
        // Milliseconds left until time_ani, negative once it has passed; the rebuild counts its
        // waits down from this.
        time_ani_interval = sync.time_ani - m.time_get();
        timer_start();
        // Moved into the coroutine's by-value parameter, sync outlives this call and lasts through
        // the waits. Nothing after this line may read it.
        routines_.start(sync_play_operation(std::move(sync)));
        flow_->watch_stream();
    } else {
        // 7.
        m.next_animation = animation_list::play;
        if (part == "sync_tbl_w" || part == "y_j_waiting") {
            bool me_ready = false;
            // The user's own id only sets me_ready, and an id that matches no member is skipped.
            for (const std::string& id : sync.ready) {
                if (id == me.id) {
                    me_ready = true;
                    continue;
                }
                const auto u = std::find_if(users.begin(), users.end(), [&](const users_class& x) { return x.id == id; });
                if (u != users.end() && hooks.ready_other) hooks.ready_other(*u);
            }
            if (hooks.ready_me) hooks.ready_me(me_ready);
        } else if (!qplay) {
            if (hooks.ready_me) hooks.ready_me(false);
        }
        // One past the snapshot's counter: counter_t 41 passes 42. For a running game
        // sync_play_operation does this at its end.
        m.dictionary_add(m.table_id, sync.counter_t + 1);
        call(hooks.themes_set);
        if (qplay) {
            // Seats follow the order of users, with "0" in the free ones: two users give their
            // ids, then "0", "0". The same raw snapshot is then wrapped as a "play" message for
            // start_game.
            for (std::size_t i = 0; i < 4; ++i) m.players_Id[i] = i < users.size() ? q(users[i].id) : QString("0");
            net::receive_Base play;
            play.part = "play";
            play.data = raw_data;
            play.table_id = sync.table_id;
            if (hooks.start_game) hooks.start_game(play, "cre", 1);
            m.next_animation = animation_list::cope;
        }
    }
    // 8.
    if (hooks.tutorial) hooks.tutorial(part);
    call(hooks.chat_badge_in_game);
}

// Rebuilds the cards of a running game by status: 99 is a pending cut, 98 a pending trump choice,
// anything else a hand in play. Waits are taken from what is left of time_ani_interval, so a late
// snapshot skips them. Each branch leaves userTurn at the seat to act, which turn_show then marks.
engine::Routine hokm__main::sync_play_operation(hokm_sync_tbl sync) {
    mysocket& m = *manager_;
    const bool me_play = me_playing();
    // Copied before the waits, so the last line still names this table even if m.table_id changes
    // meanwhile.
    const QString table = m.table_id;
    std::int64_t interval = time_ani_interval;
    userTurn = std::max(0, get_Player_Id_0To3(q(sync.user_turn)));

    if (sync.status == 99) {
        // Cut pending.
        m.next_animation = animation_list::cope;
        cardTurn = -1;
        hokm = -1;
        hamal = user_Turn_Plass_Plass(userTurn);
        for (int i = 0; i < 52; ++i) cardIndex[static_cast<std::size_t>(i)] = i;
        card_Set_Position_Rotation_Hamal_Card_CardIndex();
        // With 5000 ms left the wait is 1.6 s; with 3400 or less there is none.
        interval -= 3400;
        if (interval > 0) co_await engine::wait(static_cast<double>(interval) / 1000.0);
        crown_show(hakem_);
        if (steps.ace_Ghabl_Cope) steps.ace_Ghabl_Cope(true);
    } else if (sync.status == 98) {
        // Trump pending.
        cardTurn = 0;
        hokm = -1;
        userTurn = hakem_;
        hamal = user_Turn_Minus_Minus(hakem_);
        crown_show(hakem_);
        if (me_play) {
            // Seat 0 of a playing user is his own, so only the hakem himself sends this request.
            // The same condition picks _5ta as the next animation below; everyone else gets hokm.
            if (hakem_ == 0) {
                cc = m.get_cc();
                m.send_message(net::Request().num("cc", cc).str("t_id", table.toStdString()).str("part", "_5ta").open(), cc);
            }
            card_set_tartib_for_pakhsh();
        } else {
            for (int i = 0; i < 52; ++i) cardIndex[static_cast<std::size_t>(i)] = i;
            card_Set_Position_Rotation_Hamal_Card_CardIndex();
        }
        // Needs cardIndex filled by either path above, as its first entry names the card that
        // starts moving.
        card[static_cast<std::size_t>(cardIndex[0])]->Animation_state_set(S::pakhsh_Right1);
        m.next_animation = me_play && hakem_ == 0 ? animation_list::_5ta : animation_list::hokm;
    } else {
        // Cards being played.
        m.next_animation = animation_list::card;
        // Equals (status + 3) mod 4, the cards lying in the current trick if status is one more
        // than the cards played: status 5 gives 0, 6 gives 1, 8 gives 3.
        static constexpr int after_plays[4] = {3, 0, 1, 2};  // by status mod 4
        // Before the first card the count is seconds left minus a turn's length: 4000 ms left and
        // a 20 second turn give -16.
        const int count = sync.status > 1 ? after_plays[sync.status % 4]
                                          : static_cast<int>(interval / 1000) - hokm::turn_seconds(rules);
        // Started as a routine of its own, ahead of the waits below.
        routines_.start(game_play_free(count));
        std::vector<int> hand_codes;
        if (me_play) {
            const std::string* suits[4] = {&sync.c_0, &sync.c_1, &sync.c_2, &sync.c_3};
            // A suit whose text does not parse adds no cards. For a spectator hand_codes stays
            // empty.
            for (int j = 0; j < 4; ++j)
                if (auto codes = hokm::parse_suit_ranks_text(*suits[j], j, hokm))
                    hand_codes.insert(hand_codes.end(), codes->begin(), codes->end());
        }
        hokm_badge_show(hokm);
        crown_show(hakem_);
        canvas_.stop_go()->set_active(false);

        if (sync.status == 1) {
            if (interval > 0) co_await engine::wait(static_cast<double>(interval) / 1000.0);
            if (me_play) {
                // cardTurn is the index of the last card object in use: 12 when the user's
                // thirteen take 0 to 12, -1 when none is taken.
                cardTurn = 12;
                card_Texture_Suit_Rank_Set(hand_codes, 0);
                card_Rank_Set_N_A();
                dast_Man_Tafkik_Sort();
                for (int i = 0; i < 13; ++i) {
                    card[static_cast<std::size_t>(i)]->set_layer(engine::Layer::hand);
                    card[static_cast<std::size_t>(i)]->set_active(true);
                }
                chidan_Dast_Man_Moratab(true);
                set_dast_play();
            } else {
                cardTurn = -1;
            }
        } else {
            const std::vector<int> zamin = hokm::parse_zamin_text(sync.c_zamin, hokm).value_or(std::vector<int>{});
            cardTurn = static_cast<int>(hand_codes.size()) - 1;
            // Steps back one seat per card on the table to find who led, and returns the user's
            // own card to his hand so that the replay can throw it. With seat 2 to play and two
            // cards down, it passes seat 1 and ends at seat 0, whose card is the first.
            for (auto it = zamin.rbegin(); it != zamin.rend(); ++it) {
                userTurn = user_Turn_Minus_Minus(userTurn);
                if (userTurn == 0 && me_play) {
                    hand_codes.push_back(*it);
                    ++cardTurn;
                }
            }
            dast_barande_chidan(trick_0, trick_1, cardTurn + 1);
            // Objects are shared out as hand, won tricks, then the current trick. Eight cards in
            // hand and five tricks won take 0 to 27, so the next card thrown by another seat is
            // object 28.
            cardTurn += 4 * (trick_0 + trick_1);
            if (me_play) {
                card_Texture_Suit_Rank_Set(hand_codes, 0);
                // The hand stays locked and without colliders during the replay; set_dast_play is
                // called only after the last wait.
                for (std::size_t i = 0; i < hand_codes.size() && i < 13; ++i) {
                    card[i]->set_layer(engine::Layer::hand);
                    card[i]->hold_still();
                    card[i]->set_collider(false);
                    card[i]->state = card_Status::lock_;
                }
                card_Rank_Set_N_A();
                dast_Man_Tafkik_Sort2();
                chidan_Dast_Man_Moratab(true);
                for (std::size_t i = 0; i < hand_codes.size() && i < 13; ++i) card[i]->set_active(true);
            }
            // Replay the trick on the table, a card a second.
            for (std::size_t k = 0; k < zamin.size(); ++k) {
                if (k > 0) co_await engine::wait(1);
                const int wire = hokm::ordering_code(zamin[k], hokm);
                if (userTurn == 0 && me_play) {
                    // A negative result means the card is not in the hand; nothing is thrown then,
                    // but the turn still moves on.
                    const int own = hand_card(hokm::suit_of(wire), hokm::rank_of(wire));
                    if (own >= 0) {
                        drag& c = *card[static_cast<std::size_t>(own)];
                        // Suit and rank are noted before the card is thrown and taken from the
                        // hand.
                        card_last_use_me_khkh = {own, c.suit, c.rank, khkh ? 1 : 0};
                        card_game_other(wire, 0, own);
                        take_from_hand(own);
                    }
                } else {
                    // Another seat's card, or any card a spectator sees, takes the next unused
                    // object.
                    ++cardTurn;
                    card_game_other(wire, userTurn, cardTurn);
                }
                userTurn = user_Turn_Plass_Plass(userTurn);
            }
            // A second per card comes off the time left: 9000 ms and three cards leave a wait of 6
            // s.
            interval -= 1000 * static_cast<std::int64_t>(zamin.size());
            if (interval > 0) co_await engine::wait(static_cast<double>(interval) / 1000.0);
            set_dast_play();
        }
    }
    turn_show(userTurn);
    // Reached only after the waits and the replay, whichever branch ran.
    m.dictionary_add(table, sync.counter_t + 1);
}

}  // namespace kestrelo

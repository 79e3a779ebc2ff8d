#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_flow.h"
#include "hokm/cards.h"
#include "table_fixture.h"

namespace kestrelo::testing {

// A seated table with the dealing choreography replaced by fakes that do at once what the real
// one does when its animations end: the ace deal makes `hakem_seat` hakem and spreads the deck, the
// cut deals the first five, the deal waits for the user's cards and then completes. Messages go
// through the core's game-play queue, as the core hands them over.
struct FlowFixture : TableFixture {
    int hakem_seat = 0;
    std::vector<std::string> chat;  // chat lines and system lines, in order
    std::vector<int> ace_deck;
    std::vector<int> cuts;

    explicit FlowFixture(const QString& me = "u_me") : TableFixture(me) {
        mysocket& c = core();
        c.connected = true;  // a session that is up, as at any table
        c.input = input_enum::data;
        c.table_id = "t1";
        c.host = "u_a";
        c.coin = 1000;
        table.rules.dast_count = 1;
        table.users = {{"Ali", 4, "u_a"}, {"Ava", 5, "u_me"}, {"Bahar", 6, "u_b"}, {"Cyrus", 7, "u_c"},
                       {"Dara", 3, "u_d"}};
        auto& h = table.hooks;
        h.chat_line = [this](const QString& t, bool) { chat.push_back(t.toStdString()); };
        h.chat_system = [this](chat_message_action k, const QString& id, const QString& name) {
            chat.push_back(std::to_string(static_cast<int>(k)) + ":" + id.toStdString() + ":" + name.toStdString());
        };
        // Table level 0: a winner gains 30 and 100 chips, a loser gives 10, the entry fee is 50.
        c.hz.set("Beginners,Nokhostin,Mobtadi,30,10,100,50");
        auto& s = table.steps;
        s.card_Set_Sequn_Pos_Rot_And_Texture_For_Ace = [this](const std::vector<int>& d) { ace_deck = d; };
        s.ace_deal_start = [this] {
            table.set_hakem(hakem_seat);
            table.hamal = hokm__main::user_Turn_Minus_Minus(hakem_seat);
            table.userTurn = hokm__main::user_Turn_Plass_Plass(hakem_seat, 2);
            table.hooks.crown_init(hakem_seat, true);
            table.cope_Forward_Residam();
        };
        s.ace_Ghabl_Cope = [this](bool) { table.cope_Forward_Residam(); };
        s.cope_RightDown_5Of10 = [this](int i) {
            cuts.push_back(i);
            table.cardTurn = table.cardParent = 5;
            table.userTurn = hokm__main::user_Turn_Plass_Plass(table.hakem());
            table.card_set_tartib_for_pakhsh();
            // The first five have landed at the hakem: the gate opens, the timer follows.
            table.routines().start([](FlowFixture* f) -> engine::Routine {
                co_await engine::wait(0.5);
                f->core().game_play_in_use = false;
                co_await engine::wait(2.7);
                f->table.timer_start();
            }(this));
        };
        s.pakhsh_Right1 = [this](int) {
            // A seated user's deal pauses until his cards are in.
            if (table.me_playing() && core().next_animation != animation_list::card) {
                // As the real deal's pause: the gate opens, the clock stays as it is.
                table.game_play_await();
                return;
            }
            table.card_counter = 1;
            table.cardTurn = table.me_playing() ? 12 : -1;
            table.card_last_use_me_khkh = {-1, 0, 0, 0};
            if (table.me_playing()) {
                for (int i = 0; i < 13; ++i) {
                    card(i).set_layer(engine::Layer::hand);
                    card(i).set_active(true);
                }
                table.dast_Man_Tafkik_Sort();
                table.chidan_Dast_Man_Moratab(true);
            }
            table.userTurn = table.hakem();
            table.turn_show(table.userTurn);
            table.routines().start(table.game_play_free(0));
            table.set_dast_play();
        };
    }

    static net::receive_Base message(const std::string& part, const nlohmann::json& data,
                                     std::optional<std::string> sender = std::nullopt) {
        net::receive_Base m;
        m.part = part;
        m.table_id = "t1";
        m.sender = std::move(sender);
        m.data = data.dump();
        return m;
    }
    // Queued as the core queues game messages; frames run until the table took it and opened
    // the gate again (or `seconds` passed).
    void deliver(const net::receive_Base& m, double seconds = 12) {
        core().list_game_play.push_back(m);
        for (double t = 0; t < seconds; t += 1.0 / 30) {
            loop.tick(1.0 / 30);
            if (core().list_game_play.empty() && !core().game_play_in_use) break;
        }
    }
    std::int64_t now() { return core().time_get(); }
    table_hud& hud() { return table.flow().hud(); }

    // Requests sent, parsed, with the given part.
    std::vector<nlohmann::ordered_json> sent(const std::string& part) {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& r : core().transport->requestList) {
            auto j = nlohmann::ordered_json::parse(r.message_json, nullptr, false);
            if (j.is_object() && j.value("part", "") == part) out.push_back(j);
        }
        return out;
    }
    static std::vector<std::string> keys(const nlohmann::ordered_json& j) {
        std::vector<std::string> k;
        for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
        return k;
    }

    // The server order u_a, u_me, u_b, u_c: the user sits at seat 0, u_b at 1, u_c at 2, u_a at 3.
    void start_game(const std::vector<std::string>& players = {"u_a", "u_me", "u_b", "u_c"}) {
        core().next_animation = animation_list::play;  // as on entering a waiting table
        deliver(message("play", {{"players", players},
                                 {"cards", "0203040506"},
                                 {"type", "r"},
                                 {"time", static_cast<double>(now())},
                                 {"play_counter", 4},
                                 {"tv", 0}}));
    }
    // A game started and the user's turn to lead with a hand of thirteen (hearts trump), laid out
    // and playable; his clock is left as it is.
    void my_turn() {
        start_game();
        core().next_animation = animation_list::card;
        table.hokm = 1;
        table.card_Texture_Suit_Rank_Set({29, 28, 27, 26, 25, 24, 23, 14, 13, 12, 44, 43, 59}, 0);
        for (int i = 0; i < 13; ++i) {
            card(i).set_layer(engine::Layer::hand);
            card(i).set_active(true);
        }
        table.dast_Man_Tafkik_Sort();
        table.chidan_Dast_Man_Moratab(true);
        table.card_counter = 1;
        table.userTurn = 0;
        table.set_dast_play();
    }
    // The local object holding natural code `code` in the hand, or -1.
    int object_of(int code) {
        for (const auto& list : table.dast_Man)
            for (int o : list)
                if (card(o).natural_code() == code) return o;
        return -1;
    }
};

}  // namespace kestrelo::testing

// Table rooms over real loopback UDP in virtual time: who may do what at a table (every refusal
// leaves the room as it was and broadcasts nothing), the five ways a game starts with their seats
// and entry fees, a member's way back after a reconnect, and the host passing when he leaves.
#include "hokm/ace_deal.h"
#include "hokm/card_text.h"
#include "room_fixture.h"

namespace service {
namespace {

using namespace room_testing;

// Builds one table with a host, a spectator and four ready players, then sends it two lists of
// requests that must be refused: one while the table waits for a game, one while a game runs. Each
// row pairs an actor with a request and the expected reply code, and the room's fingerprint must
// be the same before and after. As no row may change the room, the rows of a list do not depend on
// their order.
TEST_F(RoomTest, EveryHostOnlyOrSeatedOnlyRequestFromAWrongRoleIsRefusedAndChangesNothing) {
    Person host = person("Host"), spectator = person("Sima"), outsider = person("Omid");
    std::vector<Person> players;
    for (const char* n : {"Ava", "Bahram", "Cyrus", "Dara"}) players.push_back(person(n));
    create(host);
    join(spectator);
    for (Person& p : players) join(p);
    for (Person& p : players) ready(p);

    const auto with_table = [&](net::Request& r) { r.str("table_id", table_id); };
    const auto mute = [&](net::Request& r) { r.str("table_id", table_id).num("val", 1); };
    // The id is copied into the inner lambda, which is stored in a Case and runs after hand_to has
    // returned; the parameter itself is only a reference.
    const auto hand_to = [&](const std::string& id) {
        return [&, id](net::Request& r) { r.str("table_id", table_id).str("new_host", id); };
    };
    // A complete start request naming the four ready players. The host gets through with the same
    // choice further down, so the refusals come from who asks or when, not from a malformed
    // request.
    const auto cre = [&](net::Request& r) {
        r.str("table_id", table_id).str("game", "hokm").str("type", "cre");
        std::vector<std::string> ids;
        for (const Person& p : players) ids.push_back(p.id);
        r.raw("p", net::dump_compact(net::OrderedJson(ids)));
    };
    // The actors point at the Person objects above, so the players vector must not grow once the
    // lists are built.
    struct Case {
        const char* what;
        Person* actor;
        const char* part;
        std::function<void(net::Request&)> members;
        const char* code;
    };
    // A table waiting for its game.
    const std::vector<Case> waiting = {
        {"a member starts", &spectator, "play", cre, "play1"},
        {"an outsider starts", &outsider, "play", cre, "play1"},
        {"a member removes", &players[0], "del_t", with_table, "del_t1"},
        {"an outsider removes", &outsider, "del_t", with_table, "del_t1"},
        {"a member hands over", &spectator, "h_transfer", hand_to(players[0].id), "h_transfer1"},
        {"an outsider hands over", &outsider, "h_transfer", hand_to(outsider.id), "h_transfer1"},
        {"the host hands to an outsider", &host, "h_transfer", hand_to(outsider.id), "h_transfer2"},
        {"the host hands to himself", &host, "h_transfer", hand_to(host.id), "h_transfer2"},
        {"a member mutes the players", &players[1], "mute_p", mute, "mute_p_h_c"},
        {"an outsider mutes the spectators", &outsider, "mute_s", mute, "mute_s_h_c"},
        {"an outsider gets ready", &outsider, "ready", mute, "ready_p"},
        {"a ready member gets ready again", &players[2], "ready", mute, "ready_p"},
        {"a member asks to end a game that does not run", &players[0], "req_end_g",
         [&](net::Request& r) { r.num("play_counter", 0).str("table_id", table_id); }, "none"},
    };
    // The fingerprint is taken afresh for each row, so a failure is pinned on the request that
    // changed the room, and EXPECT lets the remaining rows still run.
    const auto run = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const Fingerprint before = fingerprint();
            EXPECT_EQ(ask(*c.actor, c.part, c.members), c.code) << c.what;
            EXPECT_EQ(fingerprint(), before) << c.what;
        }
    };
    run(waiting);

    // A game running: the four ready players are seated, the spectator and the host watch.
    ASSERT_EQ(play(host, "cre", {&players[0], &players[1], &players[2], &players[3]}), "play");
    ASSERT_TRUE(fingerprint().playing);
    // A table's first game has number 1, so 1 names the running game and 2 names one that does not
    // exist.
    const auto end_request = [&](int number) {
        return [&, number](net::Request& r) { r.num("play_counter", number).str("table_id", table_id); };
    };
    // The code can depend on role and state together: removing the table gives the host del_t2
    // while a game runs, but a member del_t1 as before. A second start gives the host play1, which
    // non-hosts got while the table waited.
    const std::vector<Case> playing = {
        {"the host starts again", &host, "play", cre, "play1"},
        {"the host removes", &host, "del_t", with_table, "del_t2"},
        {"a member removes", &spectator, "del_t", with_table, "del_t1"},
        {"a seated player leaves", &players[3], "left_t", with_table, "left_t1"},
        {"a seated player gets ready", &players[0], "ready", mute, "ready_p"},
        {"the spectator gets ready", &spectator, "ready", mute, "ready_p"},
        {"the spectator asks to end it", &spectator, "req_end_g", end_request(1), "none"},
        {"the host, who does not play, asks to end it", &host, "req_end_g", end_request(1), "none"},
        {"an outsider asks to end it", &outsider, "req_end_g", end_request(1), "none"},
        {"a player names another game", &players[0], "req_end_g", end_request(2), "none"},
        {"a player names another table", &players[0], "req_end_g",
         [&](net::Request& r) { r.num("play_counter", 1).str("table_id", "AAAAAAAAAAAAAAAAAAAAAAAA"); }, "none"},
    };
    run(playing);
    // Joining while it runs: a spectator's entry, the game's state without anyone's cards.
    const std::int64_t cc = send(outsider, "table_join", [&](net::Request& r) { r.str("table_id", table_id); });
    // Waits for the message that answers this cc. A timeout can still leave other messages in the
    // list, which the check of the part catches.
    const auto entry = outsider.client->exchange_until([&](const net::receive_Base& m) { return answers(outsider, cc, m); });
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry.back().part, "y_j_play");
    const net::Json snap = *net::parse_object(*entry.back().data);
    EXPECT_EQ(snap["players"].size(), 4u);
    EXPECT_EQ(snap["play_counter"], 1);
    for (const char* suit : {"c_0", "c_1", "c_2", "c_3"}) EXPECT_EQ(snap[suit], "") << suit;
    // The user list is JSON text inside the JSON, hence the second parse. The seven are the host,
    // the spectator, the four players and the outsider who has just joined.
    EXPECT_EQ(net::parse_object(snap["users"].get<std::string>())->at("Items").size(), 7u);
    // Seated, the same request is heard by everyone.
    EXPECT_EQ(ask(players[0], "req_end_g", end_request(1)), "req_end_g");
}

// Plays four games in a row at one table with the ace card rule, started by cre, cr, r and hr.
// Each must be ended before the next, because the host cannot start while one runs. The fifth way,
// c, is refused here.
TEST_F(RoomTest, TheFiveWaysToStartSeatTheRightPlayersAndTakeTheTablesFee) {
    Person host = person("Host");
    std::vector<Person> p;
    for (const char* n : {"Ava", "Bahram", "Cyrus", "Dara", "Elham"}) p.push_back(person(n));
    create(host);
    for (Person& x : p) join(x);

    // Three ready: no way starts.
    for (int i = 0; i < 3; ++i) ready(p[static_cast<std::size_t>(i)]);
    // The number of ready players is judged before the table's rule: c gets play2 here, and play4
    // once a fourth is ready.
    for (const char* type : {"cre", "cr", "r", "hr", "c"}) EXPECT_EQ(play(host, type, {&p[0], &p[1], &p[2]}), "play2") << type;

    // Four ready, partners by the ace card: the four ready ones in their order, each pays once.
    ready(p[3]);
    const std::int64_t before = chips(p[0]);
    EXPECT_EQ(play(host, "c", {&p[0], &p[1], &p[2], &p[3]}), "play4") << "chosen partners need the rule without the ace card";
    EXPECT_EQ(play(host, "cre", {&p[0], &p[1], &p[2], &host}), "play3") << "the named ones are not the ready ones";
    EXPECT_EQ(play(host, "cre", {&p[0], &p[1], &p[2], &p[3]}), "play");
    auto game = last_game();
    ASSERT_TRUE(game);
    EXPECT_EQ(ids_of(game->players), (std::set<std::string>{p[0].id, p[1].id, p[2].id, p[3].id}));
    EXPECT_EQ(game->entry_fee, fee());
    EXPECT_EQ(game->stake_level, 1);
    // Exactly one fee is gone, although two refused starts came before the accepted one.
    EXPECT_EQ(chips(p[0]), before - fee());
    EXPECT_EQ(chips(p[4]), 10'000) << "who does not play pays nothing";
    EXPECT_TRUE(fingerprint().ready.empty()) << "the ready list starts again";
    EXPECT_EQ(fingerprint().play_counter, 1);
    end_by_agreement({&p[0], &p[1], &p[2], &p[3]});
    EXPECT_EQ(chips(p[0]), before) << "a game ended by agreement costs nothing";

    // Five ready: the ace card's ways with a choice.
    const auto five_ready = [&] {
        // Everyone must get ready anew before each game, because a start empties the ready list.
        for (Person& x : p) ready(x);
    };
    five_ready();
    EXPECT_EQ(play(host, "cre", {&p[0], &p[1], &p[2], &p[3]}), "play3") << "five are ready, not four";
    EXPECT_EQ(play(host, "hr"), "play3") << "the host is not ready";
    EXPECT_EQ(play(host, "cr", {&p[4], &p[2], &p[0], &p[1]}), "play");
    game = last_game();
    EXPECT_EQ(ids_of(game->players), (std::set<std::string>{p[4].id, p[2].id, p[0].id, p[1].id}));
    EXPECT_EQ(fingerprint().play_counter, 2);
    end_by_agreement({&p[4], &p[2], &p[0], &p[1]});

    five_ready();
    EXPECT_EQ(play(host, "r"), "play");
    game = last_game();
    const std::set<std::string> chosen = ids_of(game->players);
    EXPECT_EQ(chosen.size(), 4u);
    std::vector<Person*> seated;
    // The draw is not known beforehand, so the seated are looked up among the five. The host is
    // not in p; had he been drawn, only three would be found.
    for (Person& x : p)
        if (chosen.count(x.id)) seated.push_back(&x);
    EXPECT_EQ(seated.size(), 4u) << "four of the ready ones";
    end_by_agreement(seated);

    five_ready();
    ready(host);
    EXPECT_EQ(play(host, "hr"), "play");
    game = last_game();
    EXPECT_TRUE(ids_of(game->players).count(host.id)) << "the host plays";
    seated.clear();
    for (Person* x : {&host, &p[0], &p[1], &p[2], &p[3], &p[4]})
        if (ids_of(game->players).count(x->id)) seated.push_back(x);
    ASSERT_EQ(seated.size(), 4u);
    end_by_agreement(seated);
    // Four starts went through; the refused ones in between did not move the counter.
    EXPECT_EQ(fingerprint().play_counter, 4);
    EXPECT_EQ(svc->with_rooms([](Rooms& r) { return r.table_count(); }), 1u) << "the table outlives its games";
}

// The counterpart of the table with the ace card: with that rule off, cre and r get play4 although
// four are ready, and c starts the game.
TEST_F(RoomTest, ChosenPartnersSitWhereTheHostPutThem) {
    Person host = person("Host");
    std::vector<Person> p;
    for (const char* n : {"Ava", "Bahram", "Cyrus", "Dara"}) p.push_back(person(n));
    create(host, /*ace_rule=*/false);
    for (Person& x : p) join(x);
    for (Person& x : p) ready(x);
    EXPECT_EQ(play(host, "cre", {&p[0], &p[1], &p[2], &p[3]}), "play4");
    EXPECT_EQ(play(host, "r"), "play4");
    // The order differs from the one in which they joined and got ready, so the check below passes
    // only if the named order is kept: Cyrus in seat 0, Ava in 1, Dara in 2, Bahram in 3.
    EXPECT_EQ(play(host, "c", {&p[2], &p[0], &p[3], &p[1]}), "play");
    const auto game = last_game();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->players, p[2].id + "," + p[0].id + "," + p[3].id + "," + p[1].id)
        << "seats 0 and 2 are partners, as placed";
}

// Follows one table from its creation until it is gone. The steps build on each other: the lists
// in the snapshot are what the earlier requests left behind.
TEST_F(RoomTest, AMemberComesBackToHisTableAndTheHostPassesWhenHeLeaves) {
    Person host = person("Host"), ava = person("Ava", 2), bahram = person("Bahram");
    create(host);
    join(ava);
    join(bahram);
    EXPECT_EQ(ask(ava, "ready", [&](net::Request& r) { r.str("table_id", table_id).num("val", 1); }), "ready_l")
        << "a beginner plays at the beginners' stake only";
    ready(bahram);
    EXPECT_EQ(ask(host, "mute_s", [&](net::Request& r) { r.str("table_id", table_id).num("val", 1); }), "mute_s");

    // A reconnect: the sync brings the waiting table back with its lists.
    bahram.client->send("sync");
    const auto got = bahram.client->exchange_until([](const net::receive_Base& m) { return m.part == "sync_tbl_w"; });
    ASSERT_FALSE(got.empty());
    ASSERT_EQ(got.back().part, "sync_tbl_w");
    const net::Json snap = *net::parse_object(*got.back().data);
    EXPECT_EQ(snap["host_id"], host.id);
    EXPECT_EQ(snap["ready"], net::Json::array({bahram.id}));
    EXPECT_EQ(snap["mute_s"], 1);
    // A client follows the table's stream from counter_t + 1 on, so a wrong value here would make
    // it skip messages or wait for one that does not come.
    EXPECT_EQ(snap["counter_t"], fingerprint().counter);
    const auto users = net::parse_object(snap["users"].get<std::string>());
    ASSERT_TRUE(users);
    EXPECT_EQ((*users)["Items"].size(), 3u);
    const auto msgs = net::parse_object(snap["msgs"].get<std::string>());
    ASSERT_TRUE(msgs);
    std::vector<std::string> parts;
    for (const auto& e : (*msgs)["Items"]) parts.push_back(e["part"]);
    // Two joins, Bahram's ready and the host's mute, in the order they happened; Ava's refused
    // ready left no entry.
    EXPECT_EQ(parts, (std::vector<std::string>{"u_j", "u_j", "ready", "mute_s"}));

    // The host leaves: one of the others hosts now, and the table stays.
    EXPECT_EQ(ask(host, "left_t", [&](net::Request& r) { r.str("table_id", table_id); }), "left_t");
    const Fingerprint after = fingerprint();
    // Either of the two may take over; the test does not fix which.
    EXPECT_TRUE(after.host == ava.user || after.host == bahram.user);
    EXPECT_EQ(after.members.size(), 2u);
    // The push went out while the host's request was served, so there is nothing more to serve.
    // The wait passes over whatever reached Ava earlier.
    const auto heard = ava.client->exchange_until([](const net::receive_Base& m) { return m.part == "left_t_o"; }, 2000ms,
                                                  /*serve=*/false);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().sender, host.id);
    EXPECT_EQ(net::parse_object(*heard.back().data)->value("host", ""), std::to_string(after.host));
    // The last ones go: so does the table.
    for (Person* p : {&ava, &bahram}) ask(*p, "left_t", [&](net::Request& r) { r.str("table_id", table_id); });
    EXPECT_EQ(svc->with_rooms([](Rooms& r) { return r.table_count(); }), 0u);
    // The rooms and the hub each count tables, and the table must be gone from both.
    EXPECT_EQ(svc->with_hub([](Hub& h) { return h.table_count(); }), 0u);
}

TEST(RoomStart, RandomWaysDrawFromTheReadyList) {
    const std::vector<UserId> ready = {11, 12, 13, 14, 15};
    std::size_t next = 0;
    // Stands in for chance: it counts up across all calls and wraps at n, so each draw stays below
    // n and the run is repeatable.
    const auto pick = [&](std::size_t n) { return next++ % n; };
    const StartChoice r = choose_players("r", {}, ready, 99, true, pick);
    EXPECT_TRUE(r.refusal.empty());
    EXPECT_TRUE(r.shuffled);
    EXPECT_EQ(std::set<UserId>(r.players.begin(), r.players.end()).size(), 4u);
    for (UserId u : r.players) EXPECT_TRUE(std::count(ready.begin(), ready.end(), u));
    const StartChoice hr = choose_players("hr", {}, ready, 13, true, pick);
    ASSERT_EQ(hr.players.size(), 4u);
    // The host takes the first place. He is also in the ready list, so the next check makes sure
    // he is not drawn a second time.
    EXPECT_EQ(hr.players[0], 13u);
    EXPECT_EQ(std::count(hr.players.begin(), hr.players.end(), 13u), 1);
    // Four entries but only three different players, so the number of names alone does not make a
    // valid choice.
    EXPECT_EQ(choose_players("cr", {11, 11, 12, 13}, ready, 99, true, pick).refusal, "play3") << "a player twice";
    EXPECT_EQ(choose_players("x", {}, ready, 99, true, pick).refusal, "play4");
}

}  // namespace
}  // namespace service

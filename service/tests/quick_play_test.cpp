// Quick play over real loopback UDP in virtual time: the queue and its count, bots filling the
// seats, the table's entry, refusals, and the free-game list; and the storage under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "hokm/ace_deal.h"
#include "hokm/card_text.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/core_replies.h"
#include "net/json_helper.h"
#include "scripted_client.h"
#include "service/game/bot_roster.h"
#include "service/game/quick_play.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

// One seat as listed in a table entry's users text. The id is a string there, so tests convert it
// before asking the storage.
struct Member {
    std::string name;
    int level = 0;
    std::string id;
};
NET_RECORD(Member, name, level, id)

struct Player {
    UserId user = 0;
    std::unique_ptr<ScriptedClient> client;
};

// The qplay answers in a batch of messages.
std::vector<net::Json> answers(const std::vector<net::receive_Base>& got) {
    std::vector<net::Json> out;
    for (const auto& m : got)
        if (m.part == "qplay") out.push_back(*net::parse_object(*m.data));
    return out;
}

// An answer without res becomes -1. Comparing the whole list checks the number of answers and
// their order along with the codes.
std::vector<int> codes(const std::vector<net::Json>& a) {
    std::vector<int> out;
    for (const auto& j : a) out.push_back(j.value("res", -1));
    return out;
}

// Runs a service whose clock moves only when a test moves it, so waits of many seconds are checked
// to the millisecond. A test calls start first, then join for each player. Requests go through
// served, while messages the service sends unasked are collected with pushed or drain.
class QuickPlayTest : public ::testing::Test {
protected:
    // Must come before join, which uses both svc and started. The tweak runs after the defaults
    // and before the service is built, so it can override any of them.
    void start(const std::function<void(Config&)>& tweak = {}) {
        config.data_dir = dir.path();
        config.clock = clock;
        config.manual_io = true;
        config.log = [](std::string_view) {};
        if (tweak) tweak(config);
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    // The steps build on each other: the user must exist before a device secret is tied to it, the
    // secret is needed for appup, and the client is made from the appup reply before its
    // handshake. The default 1000 chips are enough for the entry fee.
    Player join(const std::string& name, std::int64_t chips = 1000, int level = 4) {
        Player p;
        p.user = svc->provision_user({.name = name, .level = level, .chips = chips});
        const std::string secret = net::Aes256gcm::NewKey(220);
        svc->provision_device(p.user, secret);
        const Bootstrap b;
        auto reply = appup(started, std::to_string(p.user), b, secret);
        EXPECT_TRUE(reply && reply->res == 0);
        p.client = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        p.client->set_my_id(std::to_string(p.user));
        p.client->handshake();
        return p;
    }

    // Returns the request's cc, which served needs to recognise the answer.
    static std::int64_t ask(Player& p, const std::string& game = "hokm") {
        return p.client->send_built([&](std::int64_t cc) {
            return net::Request().num("cc", cc).str("game", game).str("part", "qplay");
        });
    }
    static std::int64_t cancel(Player& p) {
        return p.client->send_built([](std::int64_t cc) {
            return net::Request().num("cc", cc).str("game", "hokm").str("part", "qplay_cancel");
        });
    }
    // The request is served, and everything up to the answer carrying its cc is taken.
    static std::vector<net::Json> served(Player& p, std::int64_t cc) {
        // Counts pushed before that answer are returned as well, since the filter goes by part and
        // not by cc.
        return answers(p.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; }));
    }
    // Pushes already on their way (nothing to serve): up to the first qplay answer.
    static std::vector<net::Json> pushed(Player& p, std::chrono::milliseconds wait = 2000ms) {
        // Returns an empty list when the wait runs out, which is how tests check that nothing was
        // sent; they pass a short wait for that.
        return answers(p.client->exchange_until([](const net::receive_Base& m) { return m.part == "qplay"; }, wait,
                                                /*serve=*/false));
    }
    // Everything already on its way.
    static std::vector<net::Json> drain(Player& p) { return answers(p.client->exchange(-1, false, 300ms)); }
    void keep_alive(Player& p) {
        // Waits for the answer so that the service has handled the keep-alive before the test
        // moves the clock on.
        const std::int64_t cc = p.client->send("my_cc");
        p.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; });
    }
    void advance(std::int64_t ms) {
        // The clock moves first so that the tick sees the new time and runs what has fallen due by
        // then.
        clock->advance(ms);
        svc->tick();
    }
    int sync_qplay(Player& p) {
        // Gives 1 for a player still searching and 0 for one who is not. The -1 means no sync
        // reply came, as happens for a seated player, who is sent sync_tbl_p instead.
        p.client->send("sync");
        for (const auto& m : p.client->exchange_until([](const net::receive_Base& m) { return m.part == "sync"; }))
            if (m.part == "sync") return net::parse_record<net::Sync>(*m.data)->qplay;
        return -1;
    }
    // Quick play uses the first stake row, the same one the free-game list shows.
    int fee() const { return config.game.stake_table.front().entry_fee; }

    // Declared before svc and so destroyed after it, which keeps the directory in place until the
    // service has gone.
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    std::unique_ptr<Service> svc;
    Started started;
};

TEST_F(QuickPlayTest, BotsJoinOneByOneAfterTheWaitAndTheTableOpensWithItsSnapshot) {
    start();
    Player ava = join("Ava", 1000, 4);
    auto got = served(ava, ask(ava));
    ASSERT_EQ(codes(got), (std::vector<int>{1}));
    got = pushed(ava);
    // Code 6 carries the number of people and bots now waiting, the player included.
    ASSERT_EQ(codes(got), (std::vector<int>{6}));
    EXPECT_EQ(got[0]["count"], 1);
    EXPECT_EQ(sync_qplay(ava), 1) << "a reconnecting client resumes its search";

    // Nobody comes: the keep-alive holds the place until the bots arrive.
    advance(4000);
    keep_alive(ava);
    advance(4000);
    keep_alive(ava);
    // 4000 + 4000 + 1999 = 9999 ms since the request, one short of the ten-second wait.
    advance(1999);
    EXPECT_TRUE(pushed(ava, 300ms).empty()) << "no bot before the wait is over";
    advance(1);
    got = pushed(ava);
    ASSERT_EQ(codes(got), (std::vector<int>{6}));
    EXPECT_EQ(got[0]["count"], 2);
    // After the first bot at 10 s the others follow 1.5 s apart, at 11.5 s and 13 s.
    advance(1500);
    got = pushed(ava);
    ASSERT_EQ(codes(got), (std::vector<int>{6}));
    EXPECT_EQ(got[0]["count"], 3);
    keep_alive(ava);
    advance(1500);
    got = pushed(ava);
    // The fourth seat brings code 7, the table entry, directly. No count of 4 is sent first.
    ASSERT_EQ(codes(got), (std::vector<int>{7}));
    const net::Json& e = got[0];

    // The entry: a whole table message the client opens the table with.
    EXPECT_EQ(e["game"], "hokm");
    EXPECT_EQ(e["host_id"], "0");
    const std::string table_id = e["table_id"];
    EXPECT_EQ(table_id.size(), 24u);
    // The key travels as base64 text and must decode to 32 bytes. The decoded form is used further
    // down to open the table's stream.
    const auto key = net::base64_decode(e["key"].get<std::string>());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(e["counter_t"], 0);
    // The entry's own time: the cutter's clock stands still through the ace deal and the spread.
    EXPECT_EQ(e["time"], clock->now_ms());
    const auto ace_cards = hokm::parse_deck_text(e["cards"].get<std::string>());
    ASSERT_TRUE(ace_cards);
    EXPECT_EQ(e["mute_s"], 1);
    EXPECT_EQ(e["ready"], net::Json::array());
    for (const char* empty : {"bans", "msgs", "title", "desc"}) EXPECT_EQ(e[empty], "") << empty;
    EXPECT_EQ(e["_6655"], false);
    EXPECT_EQ(e["r"], true);
    EXPECT_EQ(e["koot_d6"], false);
    EXPECT_EQ(e["min_level"], 2);
    EXPECT_EQ(e["join_state"], 2);
    EXPECT_EQ(e["level"], 0);
    EXPECT_EQ(e["dast_count"], 1);
    EXPECT_EQ(e["timeg"], 15);

    // The users field is JSON held inside a string and needs a parse of its own, while players is
    // a plain array of id strings.
    const auto users = net::jsonHelper::FromJson<Member>(e["users"].get<std::string>());
    ASSERT_EQ(users.size(), 4u);
    ASSERT_EQ(e["players"].size(), 4u);
    int humans = 0;
    std::set<std::string> names;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(users[i].id, e["players"][i]) << "players are the users, in seat order";
        const auto u = svc->storage().find_user(std::stoll(users[i].id));
        ASSERT_TRUE(u);
        EXPECT_EQ(users[i].name, u->name);
        EXPECT_EQ(users[i].level, u->level);
        if (u->id == ava.user) {
            ++humans;
            EXPECT_FALSE(u->bot);
        } else {
            EXPECT_TRUE(u->bot);
            EXPECT_GE(u->level, 1);
            EXPECT_LE(u->level, 15);
            // Bots are never charged, yet each holds at least the fee, so its balance looks like
            // that of someone who could pay.
            EXPECT_GE(u->chips, fee());
            names.insert(u->name);
        }
    }
    EXPECT_EQ(humans, 1);
    EXPECT_EQ(names.size(), 3u) << "bots go by names of their own";

    // The ace deal's cards decide the hakem and his partner, the last card being the second ace.
    const auto cards = hokm::parse_deck_text(e["cards"].get<std::string>());
    ASSERT_TRUE(cards);
    // Two of the four aces can lie behind the second one, so at most 52 - 2 = 50 cards are dealt.
    ASSERT_LE(cards->size(), 50u);
    // Works the deal out again from the cards alone, as a client does. As many throws as cards
    // means the text holds no card beyond the deciding one.
    const hokm::AceDeal deal = hokm::ace_deal(*cards, 0, true);
    EXPECT_TRUE(deal.decided);
    EXPECT_EQ(deal.throws.size(), cards->size());

    // The entry fee went with the game's row, once; bots paid nothing and are no ranked players.
    EXPECT_EQ(svc->storage().find_user(ava.user)->chips, 1000 - fee());
    // The data directory is new, so the first game has id 1.
    const auto game = svc->storage().find_game(1);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->table_id, table_id);
    EXPECT_EQ(game->entry_fee, fee());
    // The game's positions are the entry's order after the ace deal's exchange, as every client works it out.
    std::array<std::string, 4> order;
    for (std::size_t i = 0; i < 4; ++i) order[i] = e["players"][i];
    // The exchange names two seats to swap, or nothing when the seats stay as they are. For
    // example, swapping seats 1 and 2 turns a,b,c,d into a,c,b,d. The stored row has the order
    // after the swap and the entry the order before it.
    if (const auto x = hokm::partner_exchange(deal)) std::swap(order[x->first], order[x->second]);
    EXPECT_EQ(game->players, order[0] + "," + order[1] + "," + order[2] + "," + order[3]);
    for (const auto& u : svc->storage().humans_by_score(100)) EXPECT_FALSE(u.bot) << u.name;
    // Ava is the only person in the database, so a second row here would be a bot.
    EXPECT_EQ(svc->storage().humans_by_score(100).size(), 1u);

    // The table's stream opens with the key the entry carries.
    EXPECT_FALSE(svc->with_quick_play([&](QuickPlay& q) { return q.queued(ava.user); }));
    // Seated, a reconnecting player is brought back to his table instead.
    ava.client->send("sync");
    const auto back = ava.client->exchange_until([](const net::receive_Base& m) { return m.part == "sync_tbl_p"; });
    ASSERT_FALSE(back.empty());
    ASSERT_EQ(back.back().part, "sync_tbl_p");
    const auto snap = *net::parse_object(*back.back().data);
    EXPECT_EQ(snap["qplay"], 0);
    EXPECT_EQ(snap["table_id"], table_id);
    // A player who comes back must get the same key as in the entry, or he could not open what the
    // others at the table can.
    EXPECT_EQ(snap["key"], e["key"]);
    EXPECT_EQ(snap["status"], 99) << "the cut is awaited";
    // The client needs the key and the starting counter before the broadcast below, which it
    // receives under the table's id.
    ava.client->enter_table(table_id, *key, e["counter_t"]);
    svc->with_hub([&](Hub& hub) { return hub.broadcast(table_id, {{"part", "note"}}); });
    const auto on_table = ava.client->exchange_until([](const net::receive_Base& m) { return m.part == "note"; }, 2000ms,
                                                     /*serve=*/false);
    ASSERT_FALSE(on_table.empty());
    EXPECT_EQ(on_table.back().part, "note");
    EXPECT_EQ(on_table.back().id, table_id);
}

// Two people are joined by two bots, then four people fill a table by themselves while the clock
// stands still.
TEST_F(QuickPlayTest, PlayersQueuedTogetherShareATableAndFourNeverWaitForABot) {
    start();
    Player a = join("Ava"), b = join("Bahram");
    served(a, ask(a));
    EXPECT_EQ(pushed(a)[0]["count"], 1);
    EXPECT_EQ(codes(served(b, ask(b))), (std::vector<int>{1}));
    EXPECT_EQ(pushed(a)[0]["count"], 2) << "everyone queued hears the count";
    EXPECT_EQ(pushed(b)[0]["count"], 2);
    // No keep-alives are needed here: two bots are enough, so the table opens at 10 000 + 1 500 =
    // 11 500 ms, inside the 12 seconds of silence allowed.
    advance(10'000);
    EXPECT_EQ(pushed(a)[0]["count"], 3);
    EXPECT_EQ(pushed(b)[0]["count"], 3);
    advance(1'500);
    const auto ea = pushed(a), eb = pushed(b);
    ASSERT_EQ(codes(ea), (std::vector<int>{7}));
    ASSERT_EQ(codes(eb), (std::vector<int>{7}));
    EXPECT_EQ(ea[0]["table_id"], eb[0]["table_id"]);
    EXPECT_EQ(ea[0]["key"], eb[0]["key"]);
    const std::string table = ea[0]["table_id"];
    // Membership goes by session id, so this shows that both connections, and not just both users,
    // were put on the table.
    EXPECT_TRUE(svc->with_hub([&](Hub& h) { return h.is_member(table, a.client->transport().sid) &&
                                                    h.is_member(table, b.client->transport().sid); }));

    // Four people: the table opens with the fourth request, no bot in sight.
    Player c = join("Cyrus"), d = join("Dina"), f = join("Farid"), g = join("Gita");
    // Ava and Bahram have left the queue for their table, so these three start a new one.
    for (Player* p : {&c, &d, &f}) served(*p, ask(*p));
    const auto last = served(g, ask(g));
    ASSERT_EQ(codes(last), (std::vector<int>{1}));
    const auto entry = pushed(g);
    // The fourth player gets 1 for his request and then the entry at once, with no count between
    // them.
    ASSERT_EQ(codes(entry), (std::vector<int>{7}));
    for (const auto& id : entry[0]["players"]) EXPECT_FALSE(svc->storage().find_user(std::stoll(id.get<std::string>()))->bot);
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.table_count(); }), 2u);
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.queue_size(); }), 0u);
    // The second request is refused because he is seated. Code 3 also answers a cancel and an
    // unsupported game, so the code alone does not tell these cases apart.
    EXPECT_EQ(codes(served(g, ask(g))), (std::vector<int>{3})) << "already at a table";
}

TEST_F(QuickPlayTest, CancelAndSilenceTakePlayersOutAndTheOthersHearTheCount) {
    // A ten-minute wait keeps bots out, so every change in the count below comes from a player
    // leaving.
    start([](Config& c) { c.game.qplay_bot_wait_ms = 600'000; });
    Player a = join("Ava"), b = join("Bahram"), c = join("Cyrus");
    for (Player* p : {&a, &b, &c}) served(*p, ask(*p));
    // Several counts may be waiting for each player, as Ava hears 1, 2 and 3, so everything is
    // drained and only the latest is compared.
    for (Player* p : {&a, &b, &c}) EXPECT_EQ(drain(*p).back()["count"], 3);

    EXPECT_EQ(codes(served(c, cancel(c))), (std::vector<int>{3}));
    EXPECT_EQ(pushed(a)[0]["count"], 2);
    EXPECT_EQ(pushed(b)[0]["count"], 2);
    EXPECT_EQ(codes(served(c, cancel(c))), (std::vector<int>{3})) << "a second cancel changes nothing";
    // The second cancel removed nobody, so the others are not told the count again.
    EXPECT_TRUE(pushed(a, 300ms).empty());

    // Bahram keeps his place; Ava stops sending the keep-alive and is dropped after 12 s.
    for (int i = 0; i < 3; ++i) {
        // Three steps of 4000 ms bring Ava to exactly 12 000 ms of silence, at which she still
        // holds her place. The single millisecond after the loop drops her.
        advance(4000);
        keep_alive(b);
    }
    EXPECT_TRUE(pushed(a, 300ms).empty());
    advance(1);
    const auto dropped = pushed(a);
    // Code 5 tells the player that the queue has dropped him. Those who remain get a 6 with the
    // new count.
    ASSERT_EQ(codes(dropped), (std::vector<int>{5}));
    EXPECT_EQ(pushed(b)[0]["count"], 1);
    EXPECT_FALSE(svc->with_quick_play([&](QuickPlay& q) { return q.queued(a.user); }));

    // A late keep-alive tells a dropped player where he stands.
    const std::int64_t cc = a.client->send("my_cc");
    const auto late = served(a, cc);
    ASSERT_EQ(codes(late), (std::vector<int>{5}));
    EXPECT_EQ(sync_qplay(a), 0);
    EXPECT_EQ(sync_qplay(b), 1);
}

TEST_F(QuickPlayTest, RefusalsLeaveTheQueueAlone) {
    start();
    Player poor = join("Poor", 10), rich = join("Rich");
    // Ten chips do not cover the entry fee, which gives code 4. The balance is checked on asking,
    // before the player takes a place.
    EXPECT_EQ(codes(served(poor, ask(poor))), (std::vector<int>{4}));
    EXPECT_EQ(codes(served(rich, ask(rich, "dotbox"))), (std::vector<int>{3})) << "no quick play for other kinds";
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.queue_size(); }), 0u);
    EXPECT_EQ(svc->storage().find_user(poor.user)->chips, 10);
}

TEST_F(QuickPlayTest, SwitchedOffAnswersEight) {
    start([](Config& c) { c.game.qplay_open = false; });
    Player p = join("Ava");
    // Ava has chips and asks for a supported game, so the 8 can come only from the switch.
    EXPECT_EQ(codes(served(p, ask(p))), (std::vector<int>{8}));
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.queue_size(); }), 0u);
}

TEST_F(QuickPlayTest, FreeGamesInEachLanguageFollowStakeRowZero) {
    start();
    Player p = join("Ava");
    // Only the number of hands differs from kind to kind. The scores, the chips won and the fee
    // come from this one row for all of them.
    const StakeRow& row = config.game.stake_table.front();
    struct Case {
        int lang;
        std::string first_title;
    };
    const auto& kinds = config.game.free_games;
    // Languages 1 to 3 have titles of their own; 0 and 99 stand for values outside that range,
    // which fall back to English.
    for (const Case& c : {Case{1, kinds[0].title_en}, Case{2, kinds[0].title_fa}, Case{3, kinds[0].title_far},
                          Case{0, kinds[0].title_en}, Case{99, kinds[0].title_en}}) {
        const std::int64_t cc = p.client->send_built([&](std::int64_t n) {
            return net::Request().num("cc", n).str("part", "fglist").num("lang", c.lang);
        });
        const auto got = p.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; });
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.back().part, "fglist");
        const auto j = *net::parse_object(*got.back().data);
        ASSERT_EQ(j["titles"].size(), kinds.size()) << c.lang;
        EXPECT_EQ(j["titles"][0], c.first_title) << c.lang;
        // The numbers of all kinds lie in one flat list, five to a kind, so the second kind starts
        // at index 5.
        ASSERT_EQ(j["items"].size(), 5 * kinds.size());
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            // The order here is the order on the wire; a client finds each number by its position
            // only.
            const std::vector<int> five = {kinds[i].hands, row.win_score, row.lose_score, row.win_chips, row.entry_fee};
            for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(j["items"][5 * i + k], five[k]) << i << "/" << k;
        }
    }
    EXPECT_EQ(kinds[0].hands, 1);
    EXPECT_EQ(kinds[1].hands, 3);
    EXPECT_EQ(kinds[2].hands, 7);
}

TEST(GameStorage, EntryFeesAndTheGameRowCommitTogetherAndAGameEndsOnce) {
    TempDir dir;
    auto db = Storage::open(dir.path());
    const UserId a = db->create_user({.name = "a", .chips = 100}, 0);
    const UserId b = db->create_user({.name = "b", .chips = 40}, 0);
    const UserId bot = db->create_bot("Sara", 7, 5, 0);
    // The seats and the players who pay are separate lists: the bot sits at the table but is not
    // charged. The seed is 42 and the fee 50.
    NewGame g{"table", 42, {a, bot, b, 9}, {a, b}, 0, 50, 1000};

    // b cannot pay: nobody pays and no game is written.
    GameStart s = db->start_game(g);
    EXPECT_EQ(s.game_id, 0);
    EXPECT_EQ(s.short_of_chips, (std::vector<UserId>{b}));
    // The first player could have paid, but b has 40 of the 50 needed, so the whole start is
    // undone and a keeps 100.
    EXPECT_EQ(db->find_user(a)->chips, 100);
    EXPECT_FALSE(db->find_game(1));

    // Now only a pays, while b keeps his seat in the same game.
    g.paying = {a};
    s = db->start_game(g);
    ASSERT_NE(s.game_id, 0);
    EXPECT_EQ(db->find_user(a)->chips, 50);
    EXPECT_EQ(db->find_user(bot)->chips, 5) << "bots do not pay";
    auto row = db->find_game(s.game_id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->seed, 42u);
    EXPECT_EQ(row->players, std::to_string(a) + "," + std::to_string(bot) + "," + std::to_string(b) + ",9");
    EXPECT_EQ(row->ended_ms, 0);

    // Each change holds a user, the score and chips to add, and the level. For a that gives 50 +
    // 90 = 140 chips, a score of 10 and level 5, while the bot's row is passed over.
    const std::vector<StandingChange> won = {{a, 10, 90, 5}, {bot, 10, 90, 5}};
    EXPECT_TRUE(db->finish_game(s.game_id, won, "team 0", 2000));
    EXPECT_FALSE(db->finish_game(s.game_id, won, "team 0", 3000)) << "a game ends once";
    // A second payout would have made this 230, so the refused call changed nothing.
    EXPECT_EQ(db->find_user(a)->chips, 140);
    EXPECT_EQ(db->find_user(a)->score, 10);
    EXPECT_EQ(db->find_user(a)->level, 5);
    EXPECT_EQ(db->find_user(bot)->chips, 5) << "bots keep their standing";
    row = db->find_game(s.game_id);
    // The time of the first ending stays; the refused call came with 3000.
    EXPECT_EQ(row->ended_ms, 2000);
    EXPECT_EQ(row->result, "team 0");

    // A loss never takes chips below zero.
    EXPECT_TRUE(db->finish_game(db->start_game({"t2", 1, {a}, {a}, 0, 50, 3000}).game_id, {{a, -5, -500, 5}}, "x", 4000));
    // The fee takes 140 down to 90, and the loss of 500 then stops at 0 instead of reaching -410.
    EXPECT_EQ(db->find_user(a)->chips, 0);
}

// A service killed while games ran left them open with their entry fees taken: its next start ends
// them as if the players had agreed to stop (fees back, no score), all in one transaction, and says so.
TEST(GameStorage, GamesAStoppedServiceLeftOpenEndWithTheirFeesGivenBack) {
    TempDir dir;
    std::int64_t a = 0, b = 0, finished = 0;
    {
        // Opened in an inner block so that the database is closed before the service opens the
        // same directory.
        auto db = Storage::open(dir.path());
        a = db->create_user({.name = "a", .chips = 100}, 0);
        b = db->create_user({.name = "b", .chips = 100}, 0);
        const UserId bot = db->create_bot("Sara", 7, 5, 0);
        ASSERT_NE(db->start_game({"t1", 1, {a, bot, b, bot}, {a, b}, 0, 50, 1000}).game_id, 0);
        ASSERT_NE(db->start_game({"t2", 2, {bot, a, bot, bot}, {a}, 0, 30, 1000}).game_id, 0);
        finished = db->start_game({"t3", 3, {b, bot, bot, bot}, {b}, 0, 20, 1000}).game_id;
        ASSERT_TRUE(db->finish_game(finished, {{b, 10, 90, 2}}, "won", 2000));
        // The first player paid 50 and 30, leaving 20. The second paid 50 and 20 and won 90, so
        // 100 - 70 + 90 = 120.
        EXPECT_EQ(db->find_user(a)->chips, 20);
        EXPECT_EQ(db->find_user(b)->chips, 120);
    }  // killed: nothing else happens
    std::vector<std::string> lines;
    Config config;
    config.data_dir = dir.path();
    config.manual_io = true;
    // The callback writes to lines, which is declared before the service and so outlives it.
    config.log = [&](std::string_view l) { lines.emplace_back(l); };
    Service svc(config);
    // The open games are ended during start, so the balances can be checked right after it.
    svc.start();
    EXPECT_EQ(svc.storage().find_user(a)->chips, 100);
    // Only the 50 from the open game comes back: 120 + 50 = 170. The 20 paid for the finished game
    // stays spent.
    EXPECT_EQ(svc.storage().find_user(b)->chips, 170);
    EXPECT_EQ(svc.storage().find_user(b)->score, 10) << "the finished game stands";
    // In a new database the first two games have ids 1 and 2, and these are the ones left open.
    for (std::int64_t id : {1, 2}) {
        const auto row = svc.storage().find_game(id);
        ASSERT_TRUE(row);
        EXPECT_NE(row->ended_ms, 0);
        EXPECT_NE(row->result.find("\"by_request\":true"), std::string::npos) << row->result;
    }
    EXPECT_EQ(svc.storage().find_game(finished)->result, "won");
    // The three fees are 50 + 50 + 30 = 130 chips. The line must appear exactly once, so a
    // repeated pass would show.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l == "ended 2 games the last run left open, giving 3 entry fees back (130 chips)";
                            }),
              1);
    // Nothing is left open for another start.
    EXPECT_EQ(svc.storage().end_open_games("again", 5000).games, 0);
    svc.stop();
}

TEST(BotRoster, BotsAreMadeOnDemandWithNamesAndLevelsOfTheirOwnAndNeverTwiceBusy) {
    TempDir dir;
    auto db = Storage::open(dir.path());
    // Each bot the roster makes starts with 5000 chips.
    BotRoster roster(*db, 5000);
    std::set<UserId> ids;
    std::set<std::string> names;
    std::set<int> levels;
    for (int i = 0; i < 20; ++i) {
        // Nothing is released inside the loop, so every call has to make a new bot.
        const User b = roster.take(0);
        EXPECT_TRUE(ids.insert(b.id).second) << "a busy bot is not taken again";
        names.insert(b.name);
        levels.insert(b.level);
        EXPECT_TRUE(db->find_user(b.id)->bot);
        EXPECT_EQ(db->find_user(b.id)->chips, 5000);
    }
    EXPECT_EQ(names.size(), 20u);
    // Twenty bots must cover all fifteen levels, so choosing levels in a way that can miss one
    // would make this fail now and then.
    EXPECT_EQ(levels.size(), 15u) << "levels spread over 1..15";
    EXPECT_EQ(*levels.begin(), 1);
    EXPECT_EQ(*levels.rbegin(), 15);
    // This is now the only idle bot, so the next take has just one bot it can reuse.
    roster.release(*ids.begin());
    EXPECT_EQ(roster.take(0).id, *ids.begin()) << "an idle bot plays again before a new one is made";
    // Twenty bots exist and no person does, so the ranking must be empty.
    EXPECT_TRUE(db->humans_by_score(10).empty());
}

}  // namespace
}  // namespace service

// The lobby over real loopback UDP in virtual time: the table list's pages (one search never shows a
// table twice, whatever happens to the tables between pages), a table's creation and what it
// refuses, every answer to an entry in the order the checks are made, a private table's requests to
// its host, and who may edit the rules and the information.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/json_helper.h"
#include "scripted_client.h"
#include "service/lobby/lobby_tables.h"
#include "service/room/room.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

// One player with a client of his own. `id` is `user` written as text, the form in which messages
// name a sender. The client is held by pointer, so a Person can be moved into a vector.
struct Person {
    UserId user = 0;
    std::string id;
    std::unique_ptr<ScriptedClient> client;
};

// Requests go out through send(), which returns their number, and answer() waits for the reply
// with that number; ask() joins the two when only the reply's part matters. create() and join()
// also take the client into the table's stream. with_table() reaches past the network to read or
// set a table directly.
class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.data_dir = dir.path();
        config.clock = clock;
        // The tests drive the service themselves, through the clients' exchanges, tick() and
        // poll_for().
        config.manual_io = true;
        config.log = [](std::string_view) {};
        // Small pages make ten tables span three of them: 4, 4 and 2.
        config.game.tables_page_rows = 4;
        // A host and one joiner fill a table, which the entry test needs for its "full" case.
        config.limits.max_table_members = 2;
        // Bots need no waiting time and act in steps of 100 ms, so a quick-play game gets going
        // after a little virtual time.
        config.game.qplay_bot_wait_ms = 0;
        config.game.qplay_bot_step_ms = 100;
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    // Takes a player from account to finished handshake. A guest is simply an account without an
    // email address. The default level 5 passes the default rules, and tests choose 1 where the
    // level should be too low.
    Person person(const std::string& name, int level = 5, bool guest = false) {
        Person p;
        p.user = svc->provision_user(
            {.name = name, .email = guest ? std::string() : name + "@example.com", .level = level, .chips = 10'000});
        p.id = std::to_string(p.user);
        const std::string secret = net::Aes256gcm::NewKey(220);
        // The device's secret has to be known to the service before appup, which uses the same
        // secret.
        svc->provision_device(p.user, secret);
        const Bootstrap b;
        auto reply = appup(started, p.id, b, secret);
        EXPECT_TRUE(reply && reply->res == 0);
        p.client = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        p.client->set_my_id(p.id);
        p.client->handshake();
        return p;
    }

    // Clients number their requests independently, so a message from another member can carry the
    // same number. A sender, when present, must therefore be this person.
    static bool answers(const Person& p, std::int64_t cc, const net::receive_Base& m) {
        return m.cc == cc && (!m.sender || *m.sender == p.id);
    }
    static std::optional<net::receive_Base> answer(Person& p, std::int64_t cc) {
        // The exchange may return other messages along with the answer, so the result is searched
        // again with the same test. No answer gives nullopt.
        for (const auto& m : p.client->exchange_until([&](const net::receive_Base& m) { return answers(p, cc, m); }))
            if (answers(p, cc, m)) return m;
        return std::nullopt;
    }
    // The number is known only while the request is built, so the members come in as a callback.
    // They are written after `cc` and before `part`.
    static std::int64_t send(Person& p, const std::string& part, const std::function<void(net::Request&)>& members) {
        return p.client->send_built([&](std::int64_t cc) {
            net::Request r;
            r.num("cc", cc);
            members(r);
            r.str("part", part);
            return r;
        });
    }
    static std::string ask(Person& p, const std::string& part, const std::function<void(net::Request&)>& members) {
        const auto m = answer(p, send(p, part, members));
        // "(nothing)" tells a missing answer apart from one whose part is empty.
        return m ? m->part.value_or("") : "(nothing)";
    }
    // Missing or unreadable data becomes an empty object, so lookups with a default still work on
    // it.
    static net::Json body(const net::receive_Base& m) { return net::parse_object(m.data.value_or("")).value_or(net::Json::object()); }

    // The person's new table under `rules`; empty when refused.
    std::string create(Person& host, const hokm::hokm_Rules_Info& rules, std::string* refusal = nullptr) {
        const auto m = answer(host, send(host, "table_get", [&](net::Request& r) {
            hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
        }));
        // A refusal arrives as a different part, such as table_get5, and that part is what
        // `refusal` receives.
        if (!m || m->part != "table_get") {
            if (refusal) *refusal = m ? m->part.value_or("") : "(nothing)";
            return {};
        }
        const net::Json j = body(*m);
        // A new table's stream starts at 0. Without the key from the answer the client could not
        // follow the table's messages.
        host.client->enter_table(j["table_id"], *net::base64_decode(j["key"].get<std::string>()), 0);
        return j["table_id"];
    }
    // The answer's part; an entry is followed into the table's stream.
    std::string join(Person& p, const std::string& table_id) {
        const auto m = answer(p, send(p, "table_join", [&](net::Request& r) { r.str("table_id", table_id); }));
        if (!m) return "(nothing)";
        // These two parts mean the player is in, at a waiting table or one in play. Any other part
        // is a refusal and is returned as it came.
        if (m->part == "y_j_waiting" || m->part == "y_j_play") {
            const net::Json j = body(*m);
            // The table may have been sending for a while, so the stream is picked up at the
            // counter given in the answer and not at 0.
            p.client->enter_table(table_id, *net::base64_decode(j["key"].get<std::string>()), j["counter_t"]);
        }
        return m->part.value_or("");
    }
    std::string leave(Person& p, const std::string& table_id) {
        return ask(p, "left_t", [&](net::Request& r) { r.str("table_id", table_id); });
    }
    // One page: its table ids in order, and the whole answer.
    struct Page {
        std::vector<std::string> ids;
        int notices = 0;
        std::int64_t next = 0;
        // `reset` is 1 on the page that starts a new search. `too_old` comes from the answer's
        // `_v`.
        int reset = 0, too_old = 0;
    };
    Page page(Person& p, std::int64_t number, std::optional<int> version = std::nullopt) {
        const auto m = answer(p, send(p, "tables", [&](net::Request& r) {
            // Without a version the member is left out of the request altogether.
            if (version) r.num("_v", *version);
            r.str("game", "hokm").num("set_number", number);
        }));
        Page out;
        if (!m) return out;
        const net::Json j = body(*m);
        out.next = j.value("set_number", 0);
        out.reset = j.value("reset", 0);
        out.too_old = j.value("_v", 0);
        // The rows are JSON text inside the JSON body, so they need a second parse.
        const net::Json rows = net::parse_object(j.value("data", "")).value_or(net::Json::object());
        for (const auto& row : rows.value("Items", net::Json::array())) {
            // A row without a table id is the lobby's notice, and is counted apart so that `ids`
            // holds only tables.
            if (row.contains("table_id"))
                out.ids.push_back(row["table_id"]);
            else
                ++out.notices;
        }
        return out;
    }
    // `f` runs inside with_rooms and is skipped when no table has this id, so checks placed in it
    // count only for a table known to exist.
    template <class F>
    void with_table(const std::string& id, F&& f) {
        svc->with_rooms([&](Rooms& rooms) {
            if (RoomTable* t = rooms.table(id)) f(*t);
            return 0;
        });
    }

    // Members are destroyed in reverse order, so the service is gone before its config, its clock
    // and finally the directory holding its data.
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    std::unique_ptr<Service> svc;
    Started started;
};

TEST_F(LobbyTest, PagesOfOneSearchNeverRepeatATableWhileTablesComeAndGo) {
    std::vector<Person> hosts;
    std::vector<std::string> tables;
    // Each table needs a host of its own, because a member of one table cannot create another.
    for (int i = 0; i < 10; ++i) {
        hosts.push_back(person("Host" + std::to_string(i)));
        hokm::hokm_Rules_Info rules;
        rules.title = "T" + std::to_string(i);
        tables.push_back(create(hosts.back(), rules));
        clock->advance(1000);  // newest first: each a second younger
    }
    Person seeker = person("Seeker");
    // Asking for page 1 starts a search, and the later pages must continue from the list as it
    // stood at this moment.
    const Page first = page(seeker, 1);
    EXPECT_EQ(first.reset, 1);
    EXPECT_EQ(first.ids, (std::vector<std::string>{tables[9], tables[8], tables[7], tables[6]}));
    EXPECT_EQ(first.next, 2);

    // Between pages: two listed tables go, one new one comes, and a listed one fills up.
    EXPECT_EQ(leave(hosts[5], tables[5]), "left_t");
    EXPECT_EQ(leave(hosts[0], tables[0]), "left_t");
    Person late = person("Late");
    // Being the newest, this table would head a fresh list and push the other rows down. Pages cut
    // from a live list would then show a table twice.
    const std::string newcomer = create(late, {});
    std::set<std::string> seen(first.ids.begin(), first.ids.end());
    std::vector<std::string> later;
    // Three pages held the ten tables, so page 4 lies past the end. It must still answer with the
    // next number, 5, and without a reset.
    for (std::int64_t n = first.next; n <= 4; ++n) {
        const Page p = page(seeker, n);
        EXPECT_EQ(p.reset, 0);
        EXPECT_EQ(p.next, n + 1);
        for (const auto& id : p.ids) {
            // insert() reports false for an id already there, and the set began with the first
            // page, so repeats across all pages are caught.
            EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
            later.push_back(id);
        }
    }
    // No gaps: every table of the search still standing, in order; none that came after it.
    EXPECT_EQ(later, (std::vector<std::string>{tables[4], tables[3], tables[2], tables[1]}));
    EXPECT_EQ(seen.count(newcomer), 0u);

    // A new search sees the list as it is now.
    const Page again = page(seeker, 1);
    EXPECT_EQ(again.reset, 1);
    EXPECT_EQ(again.ids.front(), newcomer);
}

TEST_F(LobbyTest, TheNoticeHeadsTheFirstPageAndAnOldClientHearsOnlyThatItIsTooOld) {
    // The old service is destroyed before the config changes and before its successor opens the
    // same data directory.
    svc.reset();
    config.game.lobby_notice_title = "Welcome";
    config.game.lobby_notice_text = "Play nicely";
    config.game.hokm_min_version = 21;
    svc = std::make_unique<Service>(config);
    started = svc->start();
    Person host = person("Host"), seeker = person("Seeker");
    create(host, {});
    // Version 20 is one below the minimum of 21. The answer carries the flag alone, although there
    // is a table to show.
    const Page old = page(seeker, 1, 20);
    EXPECT_EQ(old.too_old, 1);
    EXPECT_TRUE(old.ids.empty());
    // The minimum itself is accepted: 21 gets the notice and the host's one table.
    const Page current = page(seeker, 1, 21);
    EXPECT_EQ(current.too_old, 0);
    EXPECT_EQ(current.notices, 1);
    EXPECT_EQ(current.ids.size(), 1u);
    EXPECT_EQ(page(seeker, 2).notices, 0);
}

TEST_F(LobbyTest, CreationRefusesForgedValuesGuestsASecondTableAndTooManyInAWhile) {
    Person guest = person("Guest", 5, true), host = person("Host");
    std::string code;
    EXPECT_EQ(create(guest, {}, &code), "");
    EXPECT_EQ(code, "table_get9");

    struct Case {
        const char* what;
        std::function<void(hokm::hokm_Rules_Info&)> forge;
    };
    // Each case spoils one field of otherwise default rules, so nothing else can explain the
    // refusal. Many values lie one step outside the limits that are accepted further down, such as
    // 8 hands against 7, or 31 seconds against 30.
    const std::vector<Case> forged = {
        {"no hands", [](auto& r) { r.dast_count = 0; }},
        {"eight hands", [](auto& r) { r.dast_count = 8; }},
        {"nine seconds", [](auto& r) { r.timeg = 9; }},
        {"31 seconds", [](auto& r) { r.timeg = 31; }},
        {"minimum level 0", [](auto& r) { r.min_level = 0; }},
        {"minimum level 15", [](auto& r) { r.min_level = 15; }},
        {"join status 3", [](auto& r) { r.join_state = 3; }},
        {"a stake row past the table", [](auto& r) { r.level = 99; }},
        {"a negative stake row", [](auto& r) { r.level = -1; }},
        {"a title of 121 bytes", [](auto& r) { r.title = std::string(121, 'x'); }},
        {"a statement of 301 bytes", [](auto& r) { r.desc = std::string(301, 'x'); }},
        {"a tab in the title", [](auto& r) { r.title = "a\tb"; }},
    };
    for (const Case& c : forged) {
        hokm::hokm_Rules_Info rules;
        c.forge(rules);
        // Cleared so that a code left from the previous case cannot satisfy the check.
        code.clear();
        EXPECT_EQ(create(host, rules, &code), "") << c.what;
        EXPECT_EQ(code, "table_get5") << c.what;
    }
    // The refused requests left no table behind. They do not use up the creation limit either,
    // since five creations still succeed below.
    EXPECT_EQ(svc->with_rooms([](Rooms& r) { return r.table_count(); }), 0u);

    // At the edges, kept exactly as chosen.
    hokm::hokm_Rules_Info edge;
    edge.title = std::string(120, 'q') ;
    edge.desc = std::string(300, 'd');
    edge.dast_count = 7;
    edge.timeg = 30;
    edge.min_level = 14;
    edge.join_state = 2;
    // Rows count from 0, so the last valid one is the size of the stake table less one.
    edge.level = static_cast<int>(config.game.stake_table.size()) - 1;
    edge.r = false;
    edge.sna = edge.koot_d6 = edge._6655 = true;
    const std::string id = create(host, edge);
    ASSERT_FALSE(id.empty());
    // The whole struct is compared, so a field that was clamped or dropped on the way would show.
    with_table(id, [&](RoomTable& t) { EXPECT_EQ(t.rules, edge); });
    // And as the host's snapshot brings them back (a sync at his table).
    const std::int64_t sync = host.client->send("sync");
    const auto back = answer(host, sync);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->part, "sync_tbl_w");
    EXPECT_EQ(hokm::parse_rules(back->data.value_or("")), edge);
    EXPECT_EQ(create(host, {}, &code), "");
    EXPECT_EQ(code, "table_get5") << "a member of a table makes no other";

    // Five tables in ten minutes, then none until the window has passed.
    EXPECT_EQ(leave(host, id), "left_t");
    // With the table made at the edges these four make five. Leaving a table does not give the
    // creation back.
    for (int i = 0; i < 4; ++i) {
        const std::string t = create(host, {});
        ASSERT_FALSE(t.empty()) << i;
        EXPECT_EQ(leave(host, t), "left_t");
    }
    // The host has left his last table, so this refusal comes from the limit and not from a
    // membership.
    EXPECT_EQ(create(host, {}, &code), "");
    EXPECT_EQ(code, "table_get5");
    // A full window later, the earlier creations no longer count.
    clock->advance(config.game.tables_created_window_ms);
    EXPECT_FALSE(create(host, {}).empty());
}

TEST_F(LobbyTest, TheLowestRulesComeBackInAJoinersSnapshotAsChosen) {
    // The joiner's level 1 equals the table's minimum, so he is just let in.
    Person host = person("Host"), guest = person("Joiner", 1);
    hokm::hokm_Rules_Info low;
    low.level = 0;
    low.dast_count = 1;
    low.timeg = 10;
    low.min_level = 1;
    low.join_state = 0;
    low.r = low.sna = low.koot_d6 = low._6655 = false;
    // Quotes and a backslash must come through the escaping of rules carried as text inside a
    // message.
    low.title = "a \"q\" \\ b";
    const std::string id = create(host, low);
    ASSERT_FALSE(id.empty());
    // Sent directly and not through join(), which returns only the part, while this test needs the
    // snapshot in the answer.
    const auto entry = answer(guest, send(guest, "table_join", [&](net::Request& r) { r.str("table_id", id); }));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->part, "y_j_waiting");
    EXPECT_EQ(hokm::parse_rules(entry->data.value_or("")), low);
}

TEST_F(LobbyTest, AResentCreationGetsTheSameAnswerAndMakesNoSecondTable) {
    Person host = person("Host");
    hokm::hokm_Rules_Info rules;
    rules.title = "Once";
    std::int64_t cc = 0;
    std::string text;
    cc = host.client->send_built([&](std::int64_t c) {
        net::Request r;
        r.num("cc", c);
        hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
        r.str("part", "table_get");
        // The text is captured inside the builder because the number exists only there. Sending it
        // again repeats the request exactly.
        text = r.open();
        return r;
    });
    const auto first = answer(host, cc);
    ASSERT_TRUE(first && first->part == "table_get");
    // The same request again, as a client whose answer was lost sends it.
    host.client->transport().send_message(text, cc);
    svc->poll_for(2s);
    // Counts what reaches the client in raw form, so the repeated answer is seen as a further
    // arrival.
    const auto raw_before = host.client->raw.size();
    host.client->exchange(-1, false, 500ms);
    EXPECT_GT(host.client->raw.size(), raw_before) << "the stored answer is sent again";
    // The repeat was answered from what was stored and not carried out again, so there is still
    // one table.
    EXPECT_EQ(svc->with_rooms([](Rooms& r) { return r.table_count(); }), 1u);
}

TEST_F(LobbyTest, EntryIsCheckedInAFixedOrderAndPrivateTablesAskTheirHost) {
    Person host = person("Host"), low = person("Low", 1), player = person("Player"), other = person("Other");
    const std::string id = create(host, {});
    ASSERT_FALSE(id.empty());
    // A running quick-play game keeps `player` busy: bots fill his table.
    ASSERT_EQ(ask(player, "qplay", [](net::Request& r) { r.str("game", "hokm"); }), "qplay");
    // Ten rounds of 200 ms give the bots two seconds of virtual time, with a tick in each round to
    // act on it.
    for (int i = 0; i < 10; ++i) {
        clock->advance(200);
        svc->tick();
    }
    ASSERT_TRUE(svc->with_rooms([&](Rooms& r) { return r.plays_a_game(player.user); }));

    struct Case {
        const char* what;
        Person* who;
        std::function<void(RoomTable&)> set;
        const char* code;
    };
    // Returns a setter that a case applies to the table just before the attempt. It also clears
    // the bans, so one case's ban does not reach the next. The numbers are captured by copy
    // because the setter outlives this call.
    const auto rules = [](int join_state, int min_level) {
        return [=](RoomTable& t) {
            t.rules.join_state = join_state;
            t.rules.min_level = min_level;
            t.bans.clear();
        };
    };
    const auto banned_too = [&](int join_state, int min_level) {
        return [=, &low](RoomTable& t) {
            // This has to run first: it clears the bans, and would wipe out the one added below.
            rules(join_state, min_level)(t);
            t.bans.push_back({low.user, "Low", 1});
        };
    };
    // Where two checks could refuse, the code shows which comes first: Low, at level 1 and banned
    // from a closed table with minimum 5, hears only of the ban. The order of the rows matters,
    // because the fifth lets Low in and so fills the table for the last two.
    const std::vector<Case> cases = {
        {"banned before closed and before the level", &low, banned_too(2, 5), "table_join4"},
        {"closed before the level", &low, rules(2, 5), "table_join2"},
        {"below the minimum level", &low, rules(0, 5), "table_join3"},
        {"below the minimum level of a private table", &low, rules(1, 5), "table_join3"},
        {"exactly at the minimum level", &low, rules(0, 1), "y_j_waiting"},
        {"playing elsewhere before full", &player, rules(1, 1), "table_join5"},
        {"full before private", &other, rules(1, 1), "table_join8"},
    };
    for (const Case& c : cases) {
        with_table(id, c.set);
        EXPECT_EQ(join(*c.who, id), c.code) << c.what;
    }
    EXPECT_EQ(join(other, "AAAAAAAAAAAAAAAAAAAAAAAA"), "table_join1");
    // Frees the seat again. With the table still full, the private request below would get
    // table_join8.
    EXPECT_EQ(leave(low, id), "left_t");

    // Private: the host hears of it once; a second request waits for the first to run out.
    with_table(id, rules(1, 1));
    const std::int64_t cc = send(other, "table_join", [&](net::Request& r) { r.str("table_id", id); });
    // A private table answers the asker at once that his request is registered, before the host
    // has decided anything.
    const auto registered = answer(other, cc);
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->part, "table_join6");
    const auto heard = host.client->exchange(-1, false, 500ms);
    // The host may receive other messages in the same exchange, so the request is looked up by its
    // part.
    const auto req = std::find_if(heard.begin(), heard.end(), [](const auto& m) { return m.part == "table_join_req"; });
    ASSERT_NE(req, heard.end());
    EXPECT_EQ(req->sender, other.id);
    EXPECT_EQ(body(*req).value("name", ""), "Other");
    with_table(id, [&](RoomTable& t) { EXPECT_EQ(t.join_requests.count(other.id), 1u); });

    // Moves 200 seconds into the request's life. The 100 left in `ttl` below means that a request
    // lasts 300 seconds in all.
    clock->advance(200'000);
    const auto again = answer(other, send(other, "table_join", [&](net::Request& r) { r.str("table_id", id); }));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->part, "table_join7");
    EXPECT_EQ(body(*again).value("ttl", 0), 100);
    EXPECT_TRUE(host.client->exchange(-1, false, 300ms).empty()) << "the host is not asked twice";
    // Together with the 200 seconds before, this uses up the 300, so the next attempt is
    // registered as a new request.
    clock->advance(100'000);
    EXPECT_EQ(join(other, id), "table_join6");
}

TEST_F(LobbyTest, OnlyTheHostEditsRulesAndInformationAndARuleChangeEmptiesTheReadyList) {
    Person host = person("Host"), member = person("Member");
    const std::string id = create(host, {});
    ASSERT_EQ(join(member, id), "y_j_waiting");
    // The ready list needs an entry, or its emptying by a rule change could not be seen.
    ASSERT_EQ(ask(member, "ready", [&](net::Request& r) { r.str("table_id", id).num("val", 1); }), "ready");

    hokm::hokm_Rules_Info wanted;
    wanted.level = 1;
    wanted.dast_count = 5;
    wanted.timeg = 22;
    wanted.sna = true;
    wanted.r = false;
    // Makes a request builder for the given rules. They are copied into it, while the table's id
    // is taken by reference and must outlive it.
    const auto rules_req = [&](const hokm::hokm_Rules_Info& r) {
        return [&, r](net::Request& q) {
            hokm::write_request_members(hokm::RulesForm::rules, r, q);
            q.str("table_id", id);
        };
    };
    hokm::hokm_Rules_Info info;
    info.title = "New \"name\"";
    info.desc = "back\\slash";
    info.min_level = 3;
    info.join_state = 1;
    const auto info_req = [&](const hokm::hokm_Rules_Info& r) {
        return [&, r](net::Request& q) {
            hokm::write_request_members(hokm::RulesForm::t_info, r, q);
            q.str("table_id", id);
        };
    };
    hokm::hokm_Rules_Info bad = wanted;
    // The longest time accepted is 30 seconds; the other fields stay valid, so only this one can
    // be refused.
    bad.timeg = 40;
    // A forged title with a control character (the form drops line breaks itself).
    const auto bad_info = [&](net::Request& q) {
        // The level and join status are within range, which leaves the tab as the only ground for
        // refusal.
        q.str("title", "tab\there").str("desc", "").num("min_level", 2).num("join_state", 0).str("table_id", id);
    };

    // A member with valid rules and the host with invalid ones get the same code, so the code
    // alone does not tell who may edit from what may be set.
    EXPECT_EQ(ask(member, "rules", rules_req(wanted)), "rules1");
    EXPECT_EQ(ask(host, "rules", rules_req(bad)), "rules1");
    EXPECT_EQ(ask(member, "t_info", info_req(info)), "t_info1");
    EXPECT_EQ(ask(host, "t_info", bad_info), "t_info1");
    // After the four refusals the table still has its default rules, and the member is still
    // ready.
    with_table(id, [&](RoomTable& t) {
        EXPECT_EQ(t.rules, hokm::hokm_Rules_Info{});
        EXPECT_EQ(t.ready.size(), 1u);
    });

    const std::int64_t cc = send(host, "rules", rules_req(wanted));
    const auto changed = answer(host, cc);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->part, "rules");
    const auto parsed = hokm::parse_rules(changed->data.value_or(""));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dast_count, 5);
    EXPECT_EQ(parsed->timeg, 22);
    EXPECT_FALSE(parsed->r);
    // An accepted change clears the list, so the member who was ready under the old rules has to
    // say so again.
    with_table(id, [&](RoomTable& t) { EXPECT_TRUE(t.ready.empty()); });

    const auto told = answer(host, send(host, "t_info", info_req(info)));
    ASSERT_TRUE(told);
    EXPECT_EQ(told->part, "t_info");
    // The answer carries the complete rules and not only the edited part, which lets the checks
    // below look at both.
    const auto shown = hokm::parse_rules(told->data.value_or(""));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, info.title);
    EXPECT_EQ(shown->desc, info.desc);
    EXPECT_EQ(shown->min_level, 3);
    EXPECT_EQ(shown->join_state, 1);
    EXPECT_EQ(shown->dast_count, 5) << "the information edit keeps the rules";
}

}  // namespace
}  // namespace service

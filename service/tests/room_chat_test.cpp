// The chat of a table room over real loopback UDP in virtual time: who may say, delete, ban, unban
// and answer join requests (every refusal leaves the room as it was and broadcasts nothing), a
// message's text exactly as typed live and in a joiner's replay, deletions that leave no trace of
// the text, and join requests accepted, expired, banned and refused.
#include "room_fixture.h"

namespace service {
namespace {

using namespace room_testing;

// An answer without readable data gives an empty object, so the value() checks fall back to their
// defaults and fail plainly.
net::Json body(const net::receive_Base& m) { return net::parse_object(m.data.value_or("")).value_or(net::Json::object()); }

// The helpers differ in how they recognise a message: reply() goes by the request's cc, for the
// one who asked, and next() by the part, for those who merely hear of it. chat_print() looks at
// the room inside the service, so a test can see changes that no client was told about.
class RoomChatTest : public RoomTest {
protected:
    // Everything a refusal must leave alone, the chat's state included.
    struct ChatPrint {
        Fingerprint room;
        std::string msgs, bans;
        std::vector<std::string> requests;
        std::size_t authors = 0;
        bool operator==(const ChatPrint&) const = default;
    };
    ChatPrint chat_print() {
        // fingerprint() goes through with_rooms itself, so it is taken before that call and not
        // inside it.
        ChatPrint p{fingerprint(), {}, {}, {}, 0};
        svc->with_rooms([&](Rooms& rooms) {
            if (const RoomTable* t = rooms.table(table_id)) {
                p.msgs = t->msgs_text();
                p.bans = t->bans_text();
                for (const auto& [who, when] : t->join_requests) p.requests.push_back(who);
                p.authors = t->chat_authors.size();
            }
            return 0;
        });
        return p;
    }

    // The first answer to the request, whole.
    static std::optional<net::receive_Base> reply(Person& p, std::int64_t cc) {
        const auto got = p.client->exchange_until([&](const net::receive_Base& m) { return answers(p, cc, m); });
        for (const auto& m : got)
            if (answers(p, cc, m)) return m;
        return std::nullopt;
    }
    // The next message of `part` that reaches `p`.
    // `serve`: a request of someone else's is still on its way to the service.
    static std::optional<net::receive_Base> next(Person& p, const std::string& part, bool serve = false) {
        const auto got =
            p.client->exchange_until([&](const net::receive_Base& m) { return m.part == part; }, 5000ms, serve);
        for (const auto& m : got)
            if (m.part == part) return m;
        return std::nullopt;
    }
    static std::int64_t say(Person& p, const std::string& table, const std::string& text) {
        return send(p, "chat", [&](net::Request& r) { r.str("table_id", table).str("data", text); });
    }
    // Ava's message number, as the service gave it.
    std::int64_t said(Person& p, const std::string& text) {
        // The counter of the author's own copy is the message's number, which del_msg and hdel
        // name later. Without an answer it is 0, and the expectation has already failed.
        const auto m = reply(p, say(p, table_id, text));
        EXPECT_TRUE(m && m->part == "chat" && body(*m).value("result", -1) == 1) << text;
        return m ? m->counter : 0;
    }
    void ask_to_join(const Person& p) {
        // Calls the room directly instead of sending from the person's client. The request is
        // stamped with the virtual time, so advancing the clock is enough to let it expire.
        svc->with_rooms([&](Rooms& rooms) {
            const auto user = svc->storage().find_user(p.user);
            EXPECT_TRUE(rooms.ask_host(*rooms.table(table_id), *user, clock->now_ms()));
            return 0;
        });
    }
    std::function<void(net::Request&)> naming(const std::string& key, const std::string& user) {
        // table_id is read when the request is built, not here, so the lambda names whatever table
        // the fixture points to at that moment; key and user are copies. The key differs by
        // request: table_id for some, t_id for others.
        return [this, key, user](net::Request& r) { r.str(key.c_str(), table_id).str("user", user); };
    }
    // msgs is a JSON document carried inside a string, so callers have to parse it once more.
    std::string msgs_of(const net::receive_Base& entry) { return body(entry).value("msgs", std::string()); }
};

TEST_F(RoomChatTest, EveryChatRightIsCheckedAndARefusalChangesNothing) {
    Person host = person("Host"), spectator = person("Sima"), outsider = person("Omid"), rana = person("Rana");
    std::vector<Person> players;
    for (const char* n : {"Ava", "Bahram", "Cyrus", "Dara"}) players.push_back(person(n));
    create(host);
    join(spectator);
    for (Person& p : players) join(p);
    // A real message of Ava's, so the refusals to delete it are about rights and not about a
    // missing number.
    const std::int64_t avas = said(players[0], "hello");
    ASSERT_GT(avas, 0);
    // The spectators are muted and Rana's request is pending before the first case. Without the
    // mute Sima would be heard, and without the request the cases that accept or ban Rana would be
    // refused for having nothing to act on.
    ASSERT_EQ(ask(host, "mute_s", [&](net::Request& r) { r.str("table_id", table_id).num("val", 1); }), "mute_s");
    ask_to_join(rana);
    next(host, "table_join_req");

    const auto chat = [&](const std::string& text) {
        return [&, text](net::Request& r) { r.str("table_id", table_id).str("data", text); };
    };
    // A counter alone asks for a deletion, a user alone for a ban, and both for the two in one
    // step. With neither the request asks for nothing, which is refused as well.
    const auto hdel = [&](std::optional<std::int64_t> counter, std::optional<std::string> user) {
        return [&, counter, user](net::Request& r) {
            r.str("table_id", table_id);
            if (counter) r.num("counter", *counter);
            if (user) r.str("user", *user);
        };
    };
    const auto del_msg = [&](std::int64_t counter) {
        return [&, counter](net::Request& r) { r.str("table_id", table_id).num("counter", counter); };
    };
    // code is the part of the expected answer, often the request's name with a digit for the
    // reason. The result is looked at just for chat, whose refusals come back under the same part
    // as its successes.
    struct Case {
        const char* what;
        Person* actor;
        const char* part;
        std::function<void(net::Request&)> members;
        const char* code;
        int result = -1;  // a chat answer's result
    };
    // Since each case must leave the room as it found it, their order is free and one setup serves
    // them. The length limit is met from just outside: 301 characters where 300 are allowed.
    const std::vector<Case> waiting = {
        {"a muted spectator says something", &spectator, "chat", chat("hi"), "chat", 3},
        {"the host says nothing", &host, "chat", chat(""), "chat", 0},
        {"the host says too much", &host, "chat", chat(std::string(301, 'x')), "chat", 0},
        {"the host says a control character", &host, "chat", chat("a\x01" "b"), "chat", 0},
        {"an outsider says something", &outsider, "chat", chat("hi"), "chat", 0},
        {"a member deletes another's message", &spectator, "del_msg", del_msg(avas), "none"},
        {"a member deletes a message that is not there", &players[0], "del_msg", del_msg(999), "none"},
        {"a member deletes for the host", &players[1], "hdel", hdel(avas, std::nullopt), "hdel1"},
        {"a member bans", &players[1], "hdel", hdel(std::nullopt, spectator.id), "hdel1"},
        {"the host deletes a message that is not there", &host, "hdel", hdel(999, std::nullopt), "hdel1"},
        {"the host bans himself", &host, "hdel", hdel(std::nullopt, host.id), "hdel1"},
        {"the host bans an outsider", &host, "hdel", hdel(std::nullopt, outsider.id), "hdel1"},
        {"the host asks nothing", &host, "hdel", hdel(std::nullopt, std::nullopt), "hdel1"},
        {"a member bans a requester", &players[0], "req_ban", naming("table_id", rana.id), "req_ban1"},
        {"the host bans a requester who is a member", &host, "req_ban", naming("table_id", players[0].id), "req_ban2"},
        {"a member unbans", &players[0], "unban_t", naming("t_id", outsider.id), "unban_t1"},
        {"a member asks for the bans", &players[0], "bans_t_get",
         [&](net::Request& r) { r.str("t_id", table_id); }, "none"},
        {"a member accepts a request", &players[0], "host_accept_t_r_j", naming("table_id", rana.id),
         "accepted_t_r_j1"},
        {"an outsider accepts a request", &outsider, "host_accept_t_r_j", naming("table_id", rana.id),
         "accepted_t_r_j2"},
        {"the host accepts who never asked", &host, "host_accept_t_r_j", naming("table_id", outsider.id),
         "accepted_t_r_j1"},
    };
    const auto run = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // Taken anew for each case, so one that does change something is blamed alone and
            // doesn't make the later ones fail.
            const ChatPrint before = chat_print();
            const auto m = reply(*c.actor, send(*c.actor, c.part, c.members));
            ASSERT_TRUE(m) << c.what;
            EXPECT_EQ(m->part, c.code) << c.what;
            if (c.result >= 0) EXPECT_EQ(body(*m).value("result", -1), c.result) << c.what;
            // The print includes the last counter of the table's stream, so a broadcast sent along
            // with a refusal is caught too.
            EXPECT_EQ(chat_print(), before) << c.what;
        }
    };
    run(waiting);

    // A game running: the players are muted, the spectators still; a seated player is not banned.
    ASSERT_EQ(ask(host, "mute_p", [&](net::Request& r) { r.str("table_id", table_id).num("val", 1); }), "mute_p");
    for (Person& p : players) ready(p);
    ASSERT_EQ(play(host, "cre", {&players[0], &players[1], &players[2], &players[3]}), "play");
    // The ban of a seated player comes with the number of a real message. Refusing the ban has to
    // leave that message in place too: the request is carried out whole or not at all.
    const std::vector<Case> playing = {
        {"a muted player says something", &players[2], "chat", chat("hi"), "chat", 3},
        {"a muted spectator says something", &spectator, "chat", chat("hi"), "chat", 3},
        {"the host bans a seated player", &host, "hdel", hdel(avas, players[0].id), "hdel1"},
    };
    run(playing);
    // Unmuted, the same player is heard; 300 characters of two bytes each are not too many.
    ASSERT_EQ(ask(host, "mute_p", [&](net::Request& r) { r.str("table_id", table_id).num("val", 0); }), "mute_p");
    std::string long_text;
    // Each turn adds one character of two bytes, 600 bytes in the end. Accepting these while 301
    // single-byte characters were refused shows that the limit counts characters.
    for (int i = 0; i < 300; ++i) long_text += "\xc3\xa9";
    EXPECT_GT(said(players[2], long_text), 0);
}

TEST_F(RoomChatTest, TextTravelsAsTypedAndADeletedMessageLeavesNoTraceInTheReplay) {
    Person host = person("Host"), ava = person("Ava"), bahram = person("Bahram"), cyrus = person("Cyrus"),
           dara = person("Dara");
    create(host);
    for (Person* p : {&ava, &bahram, &cyrus}) join(*p);
    // Holds what an extra round of escaping or cleaning would damage: quotes, backslashes, a real
    // line break, a four-byte character and tags.
    const std::string typed = "He said \"hi\" \\ a\\b\nline two \xf0\x9f\x8e\x89 <color=red>red</color> <b>";
    const std::int64_t cc = say(ava, table_id, typed);
    for (Person* p : {&host, &ava, &bahram, &cyrus}) {
        // The host comes first and with serve set, since Ava's request is still on its way to the
        // service; by the time the others look, it has been handled.
        const auto m = next(*p, "chat", p == &host);
        ASSERT_TRUE(m) << p->id;
        EXPECT_EQ(m->sender, ava.id);
        EXPECT_EQ(body(*m)["data"], typed) << p->id;
        EXPECT_EQ(body(*m)["result"], 1);
        EXPECT_EQ(m->cc, cc) << "the author's copy marks his entry delivered";
    }
    // The text has a backslash followed by an n, not a line break; a replay that unescaped once
    // too often would turn it into one.
    const std::int64_t kept = said(cyrus, "stays \\n as typed");
    // say() returned the cc, which is not the message's number, so the number is looked up by
    // author. Ava has written once, which makes the match unique.
    const std::int64_t avas_number = [&] {
        std::int64_t n = 0;
        svc->with_rooms([&](Rooms& rooms) {
            for (const auto& [number, author] : rooms.table(table_id)->chat_authors)
                if (author == ava.user) n = number;
            return 0;
        });
        return n;
    }();
    ASSERT_GT(avas_number, 0);

    // Ava deletes hers for everybody.
    ASSERT_EQ(ask(ava, "del_msg", [&](net::Request& r) { r.str("table_id", table_id).num("counter", avas_number); }),
              "del_msg");
    const auto del = next(host, "del_msg");
    ASSERT_TRUE(del);
    EXPECT_EQ(body(*del)["msg_counter"], avas_number);
    EXPECT_EQ(del->sender, ava.id);

    // The host deletes Bahram's and bans him in the same step.
    const std::int64_t bahrams = said(bahram, "secret of bahram");
    for (Person* p : {&host, &ava, &cyrus}) next(*p, "chat");
    const std::int64_t hcc = send(host, "hdel", [&](net::Request& r) {
        r.str("table_id", table_id).num("counter", bahrams).str("user", bahram.id);
    });
    const auto to_host = reply(host, hcc);
    ASSERT_TRUE(to_host);
    EXPECT_EQ(to_host->part, "hdel");
    EXPECT_EQ(body(*to_host)["ban"], bahram.id);
    EXPECT_EQ(body(*to_host)["del"], bahram.id);
    for (Person* p : {&ava, &cyrus}) {
        const auto m = next(*p, "hdel_o");
        ASSERT_TRUE(m) << p->id;
        EXPECT_EQ(m->counter, to_host->counter) << "one counter, a copy for each";
        EXPECT_EQ(body(*m)["del"], bahram.id);
        EXPECT_EQ(body(*m)["msg_counter"], bahrams);
        EXPECT_FALSE(body(*m).contains("cc"));
    }
    EXPECT_TRUE(next(bahram, "y_del_t")) << "the banned member is told on his own stream";
    EXPECT_EQ(chat_print().room.members, (std::vector<UserId>{host.user, ava.user, cyrus.user}));

    // A joiner's replay: the texts left, exactly as typed; of the deleted ones not a word.
    const std::int64_t jcc = send(dara, "table_join", [&](net::Request& r) { r.str("table_id", table_id); });
    const auto entry = reply(dara, jcc);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->part, "y_j_waiting");
    const std::string msgs = msgs_of(*entry);
    // Searching the raw text covers every member of every entry, the deletion notices included,
    // which a check of the msg fields alone would miss.
    EXPECT_EQ(msgs.find("secret"), std::string::npos) << msgs;
    EXPECT_EQ(msgs.find("line two"), std::string::npos) << msgs;
    const net::Json items = net::parse_object(msgs)->at("Items");
    std::vector<std::string> parts;
    for (const auto& e : items) {
        parts.push_back(e.value("part", ""));
        if (e.value("part", "") == "chat") {
            EXPECT_EQ(e["counter"], kept);
            EXPECT_EQ(e["msg"], "stays \\n as typed");
        }
    }
    // In stream order: Ava, Bahram and Cyrus join, Cyrus's message, the notices of the two
    // deletions, and Dara's own join. The deleted messages are gone from their places, and the
    // host, who created the table, has no join entry.
    EXPECT_EQ(parts, (std::vector<std::string>{"u_j", "u_j", "u_j", "chat", "del_msg_o", "hdel_o", "u_j"}));
    EXPECT_EQ(net::parse_object(body(*entry)["bans"].get<std::string>())->at("Items").at(0)["id"], bahram.id);
    // The banned one cannot come back.
    EXPECT_EQ(ask(bahram, "table_join", [&](net::Request& r) { r.str("table_id", table_id); }), "table_join4");
    // A member back after a reconnect replays the same.
    ava.client->send("sync");
    const auto back = ava.client->exchange_until([](const net::receive_Base& m) { return m.part == "sync_tbl_w"; });
    ASSERT_FALSE(back.empty());
    ASSERT_EQ(back.back().part, "sync_tbl_w");
    const net::Json again = net::parse_object(msgs_of(back.back()))->at("Items");
    // Ava's replay may have grown since Dara's, so it has to be at least as long, and the entries
    // both have are compared one by one.
    ASSERT_GE(again.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(again[i], items[i]) << i;
}

TEST_F(RoomChatTest, JoinRequestsGoToTheHostAloneAndAreAcceptedExpiredOrBanned) {
    Person host = person("Host"), ava = person("Ava"), rana = person("Rana", 7), sami = person("Sami"),
           tara = person("Tara");
    create(host);
    join(ava);
    // Recorded before the request, because a message for the host alone must not use up a number
    // of the table's stream.
    const std::int64_t counter_before = chat_print().room.counter;
    ask_to_join(rana);
    const auto asked = next(host, "table_join_req");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->sender, rana.id);
    EXPECT_EQ(asked->table_id, table_id);
    EXPECT_EQ(body(*asked)["name"], "Rana");
    EXPECT_EQ(body(*asked)["level"], 7);
    EXPECT_EQ(chat_print().room.counter, counter_before) << "nothing on the table's stream";

    // Accepted: he is told to open the table, the members hear of him with the host's cc.
    const std::int64_t acc = send(host, "host_accept_t_r_j", [&](net::Request& r) {
        r.str("table_id", table_id).str("user", rana.id).str("game", "hokm");
    });
    const auto heard = reply(host, acc);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->part, "accepted_t_r_j");
    EXPECT_EQ(body(*heard)["user"], rana.id);
    EXPECT_EQ(body(*heard)["name"], "Rana");
    const auto at_ava = next(ava, "accepted_t_r_j");
    ASSERT_TRUE(at_ava);
    EXPECT_EQ(at_ava->counter, heard->counter);
    const auto opened = next(rana, "y_accepted_t_r_j_w");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->table_id, table_id);
    EXPECT_EQ(body(*opened)["game"], "hokm");
    // The accept alone made Rana a member; no table_join was sent. The request is used up with it.
    EXPECT_EQ(chat_print().room.members, (std::vector<UserId>{host.user, ava.user, rana.user}));
    EXPECT_TRUE(chat_print().requests.empty());

    // Unanswered for five minutes, a request is gone.
    ask_to_join(sami);
    next(host, "table_join_req");
    // One second past the limit. The answer is then the same accepted_t_r_j1 as for someone who
    // never asked.
    clock->advance(Rooms::kJoinRequestTtlMs + 1000);
    EXPECT_EQ(ask(host, "host_accept_t_r_j", naming("table_id", sami.id)), "accepted_t_r_j1");
    EXPECT_EQ(chat_print().room.members.size(), 3u);

    // Banned from his request: on the list, and no longer waiting.
    ask_to_join(sami);
    next(host, "table_join_req");
    EXPECT_EQ(ask(host, "req_ban", naming("table_id", sami.id)), "req_ban");
    EXPECT_EQ(ask(host, "host_accept_t_r_j", naming("table_id", sami.id)), "accepted_t_r_j1");
    const auto bans = [&] {
        const auto m = reply(host, send(host, "bans_t_get", [&](net::Request& r) { r.str("t_id", table_id); }));
        EXPECT_TRUE(m && m->part == "bans_t_get");
        return m ? net::parse_object(body(*m)["bans"].get<std::string>())->at("Items") : net::Json::array();
    };
    ASSERT_EQ(bans().size(), 1u);
    EXPECT_EQ(bans().at(0)["name"], "Sami");
    EXPECT_EQ(ask(host, "unban_t", naming("t_id", sami.id)), "unban_t");
    EXPECT_TRUE(bans().empty());

    // At another table meanwhile: the host may try again later.
    std::string mine = table_id;
    // create() overwrites table_id with Tara's table. The first one was saved in mine, and the
    // swap puts it back so that the requests below concern the host's table again.
    create(tara);
    std::swap(mine, table_id);
    ask_to_join(tara);
    next(host, "table_join_req");
    EXPECT_EQ(ask(host, "host_accept_t_r_j", naming("table_id", tara.id)), "accepted_t_r_j4");
    EXPECT_EQ(chat_print().requests, (std::vector<std::string>{tara.id}));
}

// The host counts as a member, so with a limit of 2 Ava's join fills the table.
class FullRoomChatTest : public RoomChatTest {
protected:
    void configure() override { config.limits.max_table_members = 2; }
};

TEST_F(FullRoomChatTest, AFullTableRefusesTheAcceptAndKeepsTheRequest) {
    Person host = person("Host"), ava = person("Ava"), rana = person("Rana");
    create(host);
    join(ava);
    ask_to_join(rana);
    next(host, "table_join_req");
    EXPECT_EQ(ask(host, "host_accept_t_r_j", naming("table_id", rana.id)), "accepted_t_r_j5");
    EXPECT_EQ(chat_print().requests, (std::vector<std::string>{rana.id}));
}

}  // namespace
}  // namespace service

namespace service {
namespace {

// A window of 8 counters is small enough for ten messages to push an older counter out of it.
class SmallWindowChatTest : public RoomChatTest {
protected:
    void configure() override { config.limits.replay_window = 8; }
};

// A failed message resent with its old counter, once the session's counters moved on, is taken for
// a replay and never answered; a resend with a fresh counter is.
TEST_F(SmallWindowChatTest, AResendIsAnsweredOnlyWithAFreshCounterOnceTheWindowMovedOn) {
    Person host = person("Host"), ava = person("Ava");
    create(host);
    join(ava);
    const std::int64_t old_cc = ava.client->transport().get_cc();  // the send that never got through
    // Ten requests, each with its own counter, carry the session more than 8 past old_cc.
    for (int i = 0; i < 10; ++i)
        ask(ava, "chat", [&](net::Request& r) { r.str("table_id", table_id).str("data", "filler " + std::to_string(i)); });
    const auto chat = [&](std::int64_t cc) {
        return net::Request().num("cc", cc).str("table_id", table_id).str("part", "chat").str("data", "at last").open();
    };
    // Goes through the transport itself with the old number, because send_built hands out a fresh
    // counter.
    ava.client->transport().send_message(chat(old_cc), old_cc);
    // No answer is expected, so the exchange gets a short limit of 1500 ms, and the check after it
    // looks through whatever else arrived.
    const auto stale = ava.client->exchange_until(
        [&](const net::receive_Base& m) { return m.cc == old_cc; }, 1500ms);
    EXPECT_TRUE(std::none_of(stale.begin(), stale.end(), [&](const net::receive_Base& m) { return m.cc == old_cc; }));
    // The same text again, so the counter is what decides. The answer also shows that the session
    // still works after the ignored message.
    const auto m = reply(ava, send(ava, "chat", [&](net::Request& r) { r.str("table_id", table_id).str("data", "at last"); }));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->part, "chat");
    EXPECT_EQ(body(*m)["result"], 1);
}

}  // namespace
}  // namespace service

// The UDP side against a recording sink, in virtual time: handshake, dedupe, streams, "lost",
// tables, limits, and what bad input does (nothing).
#include <gtest/gtest.h>
#include <malloc.h>

#include <random>

#include "net/aes256gcm.h"
#include "net/chunk_header.h"
#include "net/core_replies.h"
#include "net/record.h"
#include "service/tests/recording_sink.h"
#include "service/tests/temp_dir.h"
#include "service/wire/hub.h"

namespace service {
namespace {

using testing::RecordingSink;
using testing::TempDir;

// Text that does not parse is recorded as a failure and read as an empty object, so the test
// carries on to its other checks instead of reading an empty optional.
net::Json json(const std::string& text) {
    auto j = net::parse_object(text);
    EXPECT_TRUE(j) << text;
    return j ? *j : net::Json::object();
}

// One hub over a temporary database, a clock that moves only when a test advances it, and a sink
// that records what is sent. The member order matters: the hub is declared last and so destroyed
// first, while the storage, sink, limits and clock it refers to still exist, and the directory
// outlives the storage opened in it. `limits` is built from `log`, which must come before it.
class HubTest : public ::testing::Test {
protected:
    struct Client {
        UserId user = 0;
        std::string sid;
        net::Bytes key;
        Endpoint addr;
        // The next request counter. It starts at 100 so that a reply numbered by its request (100,
        // 101) cannot be mistaken for one numbered by the personal stream, which starts at 1.
        std::int64_t cc = 100;
    };

    void SetUp() override {
        config.data_dir = dir.path();
        config.limits.session_idle_ms = 120'000;
        rebuild();
    }

    // Also how a test applies changed limits, and how it plays a restart: the new hub reads the
    // same directory. The old hub goes first because it refers to the old storage. Handlers and
    // hooks added to the old hub are gone and its stats start again from zero, so tests register
    // theirs after this call; the hits in `limits` and the logged lines carry over.
    void rebuild() {
        hub.reset();
        storage = Storage::open(dir.path());
        hub = std::make_unique<Hub>(config, clock, *storage, limits, log, sink);
        add_core_handlers(*hub);
    }

    // Takes a new user through the bootstrap to an adopted session: the device is registered with
    // the hash of a secret, and the bootstrap proves that secret and names the next one. No
    // datagram has been exchanged yet, so most tests call handshake() next. Clients used side by
    // side need different ports, because the sink sorts what it records by address.
    Client connect(const std::string& name = "Ava", std::uint16_t port = 40000) {
        Client c;
        c.user = storage->create_user({.name = name, .level = 4, .score = 321, .chips = 1500, .theme = "0050121003"},
                                      clock.now_ms());
        storage->add_device(c.user, hash_secret(name + "-secret"), "", "", clock.now_ms(), 16);
        // 18 random bytes become 24 base64 characters, the length of a stream tag.
        c.sid = net::Aes256gcm::NewKey(18);
        c.key = net::Aes256gcm::NewKey1();
        c.addr = Endpoint::v4(0x7f000001, port);
        BootstrapRequest r;
        r.user = c.user;
        r.proof = hash_secret(name + "-secret");
        r.next = hash_secret(name + "-next");
        r.sid = c.sid;
        r.key = c.key;
        r.now_ms = clock.now_ms();
        auto b = storage->bootstrap(r);
        EXPECT_EQ(b.outcome, BootstrapResult::Outcome::accepted);
        hub->adopt(b.session, b.replaced);
        return c;
    }

    // Seals any text as this client would, with a fresh nonce on each call, so the same text
    // sealed twice gives different bytes. Tests use it directly for what request() cannot build,
    // such as "lost" requests and malformed text.
    std::string seal(const Client& c, std::string_view text) {
        return net::Aes256gcm::encrypt(text, c.key, net::Aes256gcm::NewIv(), c.sid);
    }

    // {"cc":N,"part":P<extra>,"t":T} as the transport completes it; time requests carry no t.
    std::string request(Client& c, const std::string& part, const std::string& extra = "") {
        // The counter is spent when the request is built, not when it is delivered. A test can
        // therefore build requests in one order and deliver them in another, and afterwards c.cc -
        // 1 is the counter of the last one built.
        const std::int64_t cc = c.cc++;
        std::string text = "{\"cc\":" + std::to_string(cc) + ",\"part\":\"" + part + "\"" + extra;
        if (part != "time") text += ",\"t\":" + std::to_string(clock.now_ms());
        return seal(c, text + "}");
    }

    std::vector<std::string> deliver(const Client& c, const std::string& datagram) {
        return deliver_from(c, datagram, c.addr);
    }
    // Returns the opened texts of what went to the client's own address, whatever `from` is.
    // Taking them empties the record for that address, so each call sees only what is new; a split
    // reply comes back as one text per piece.
    std::vector<std::string> deliver_from(const Client& c, const std::string& datagram, const Endpoint& from) {
        hub->on_datagram(datagram, from);
        return RecordingSink::open(sink.take(c.addr), c.key);
    }

    // Time and sync, as the client starts every connection.
    void handshake(Client& c) {
        // A failed ASSERT here ends only this helper, not the test that called it, so the test
        // goes on with a session that is not ready.
        ASSERT_EQ(deliver(c, request(c, "time")).size(), 1u);
        ASSERT_FALSE(deliver(c, request(c, "sync")).empty());  // pieces when the limit is small
    }

    TempDir dir;
    ManualClock clock;
    Config config;
    std::unique_ptr<Storage> storage;
    std::vector<std::string> lines;
    LogFn log = [this](std::string_view l) { lines.emplace_back(l); };
    LimitLog limits{log};
    RecordingSink sink;
    std::unique_ptr<Hub> hub;
};

// Follows the two numberings side by side. The time and sync replies take their request's counter,
// 100 and 101; after the sync the personal stream counts from 1, while cc goes on with 102.
TEST_F(HubTest, HandshakeRepliesCarryTheirRequestsCounterThenTheStreamRestartsAtOne) {
    Client c = connect();
    const auto time_reply = deliver(c, request(c, "time"));
    ASSERT_EQ(time_reply.size(), 1u);
    auto t = json(time_reply[0]);
    EXPECT_EQ(t["part"], "time");
    EXPECT_EQ(t["cc"], 100);
    EXPECT_EQ(t["counter"], 100);
    EXPECT_EQ(t["time"], clock.now_ms());
    EXPECT_FALSE(t.contains("sender"));

    const auto sync_reply = deliver(c, request(c, "sync"));
    ASSERT_EQ(sync_reply.size(), 1u);
    auto s = json(sync_reply[0]);
    EXPECT_EQ(s["part"], "sync");
    EXPECT_EQ(s["cc"], 101);
    EXPECT_EQ(s["counter"], 101);
    auto sync = net::parse_record<net::Sync>(sync_reply[0]);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->name, "Ava");
    EXPECT_EQ(sync->hokm_level, 4);
    EXPECT_EQ(sync->hokm_score, 321);
    EXPECT_EQ(sync->coin, 1500);
    EXPECT_EQ(sync->udp_resend_time, 3);
    EXPECT_EQ(sync->udp_client_send_rate, 1);
    EXPECT_EQ(sync->theme_h, "0050121003");
    EXPECT_EQ(sync->qplay, 0);

    auto keep_alive = deliver(c, request(c, "i_am_be"));
    ASSERT_EQ(keep_alive.size(), 1u);
    EXPECT_EQ(json(keep_alive[0])["counter"], 1);
    EXPECT_EQ(json(keep_alive[0])["cc"], 102);
    // Pushes and replies share one stream: the keep-alive's reply was message 1, so this push is
    // message 2.
    ASSERT_TRUE(hub->push(c.sid, {{"part", "news"}}));
    auto pushed = RecordingSink::open(sink.take(c.addr), c.key);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(json(pushed[0])["counter"], 2);
    EXPECT_FALSE(json(pushed[0]).contains("cc")) << "a push answers no request";

    // A reconnect handshakes again and the stream restarts once more.
    handshake(c);
    EXPECT_EQ(json(deliver(c, request(c, "i_am_be"))[0])["counter"], 1);
}

// Compares sealed bytes, not opened text. Sealing again would use a new nonce and change the
// bytes, so equality shows that the stored reply itself was sent.
TEST_F(HubTest, AResentRequestIsProcessedOnceAndGetsTheSameBytesBack) {
    Client c = connect();
    handshake(c);
    int calls = 0;
    hub->handle("bump", [&](RequestContext& ctx) {
        ++calls;
        ctx.reply({{"part", "bump"}, {"n", calls}});
    });
    const std::string d = request(c, "bump");
    hub->on_datagram(d, c.addr);
    const auto first = sink.take(c.addr);
    ASSERT_EQ(first.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        hub->on_datagram(d, c.addr);
        EXPECT_EQ(sink.take(c.addr), first) << "resend " << i;
    }
    // The client reseals nothing on resend, but a copy with a new nonce is the same request too.
    const std::string plain = net::open_with_key(d, c.key).opened->text;
    // Only the counter inside identifies a request, so the resealed copy finds the same stored
    // reply.
    hub->on_datagram(seal(c, plain), c.addr);
    EXPECT_EQ(sink.take(c.addr), first);
    EXPECT_EQ(calls, 1);
    // Three identical resends and the resealed copy.
    EXPECT_EQ(hub->stats().resent_replies, 4u);

    // Replayed from elsewhere, the stored reply still goes only to the session's own address.
    const Endpoint elsewhere = Endpoint::v4(0x7f000009, 5555);
    // The datagram still opens with the session's key, but as a repeat it must not move the
    // session to the address it came from.
    hub->on_datagram(d, elsewhere);
    EXPECT_TRUE(sink.take(elsewhere).empty());
    EXPECT_EQ(sink.take(c.addr), first);
}

// The window is 16 counters wide. The old request has counter 102 and twenty more bring the
// highest to 122, so the old one lies 20 behind and is refused by distance alone. The handler has
// run 1 + 20 = 21 times, and the late copy must not make it 22.
TEST_F(HubTest, CountersTooFarBehindAreNeverTakenAgain) {
    config.limits.replay_window = 16;
    rebuild();
    Client c = connect();
    handshake(c);
    int calls = 0;
    hub->handle("bump", [&](RequestContext& ctx) {
        ++calls;
        ctx.reply({{"part", "bump"}});
    });
    const std::string old = request(c, "bump");
    ASSERT_EQ(deliver(c, old).size(), 1u);
    for (int i = 0; i < 20; ++i) deliver(c, request(c, "bump"));
    EXPECT_EQ(calls, 21);
    EXPECT_TRUE(deliver(c, old).empty());
    EXPECT_EQ(calls, 21);
    EXPECT_GE(hub->stats().dropped_replay, 1u);
}

TEST_F(HubTest, LostRequestsAreAnsweredFromHistoryInAllThreeForms) {
    // Six pushes against a history of four push message 1 out, and 300-byte datagrams make a body
    // of 700 characters take at least three pieces.
    config.limits.history_messages = 4;
    config.limits.chunk_datagram_bytes = 300;
    rebuild();
    Client c = connect();
    handshake(c);
    std::vector<std::vector<std::string>> pushes;
    for (int i = 1; i <= 6; ++i) {
        // Message 5 is long and goes out in pieces.
        const std::string body = i == 5 ? std::string(700, 'z') : "m" + std::to_string(i);
        ASSERT_TRUE(hub->push(c.sid, {{"part", "note"}, {"body", body}}));
        // pushes[i - 1] holds the sealed datagrams of message i, to compare byte for byte with
        // what a "lost" request brings back.
        pushes.push_back(sink.take(c.addr));
    }
    ASSERT_GE(pushes[4].size(), 3u);

    // Whole messages, as they went out.
    EXPECT_EQ(deliver(c, seal(c, R"({"counter":4,"part":"lost"})")).size(), 1u);
    hub->on_datagram(seal(c, R"({"counter":6,"part":"lost"})"), c.addr);
    EXPECT_EQ(sink.take(c.addr), pushes[5]);
    hub->on_datagram(seal(c, R"({"counter":5,"part":"lost"})"), c.addr);
    EXPECT_EQ(sink.take(c.addr), pushes[4]) << "all pieces of a split message";
    // One piece.
    hub->on_datagram(seal(c, R"({"counter":"5/2","part":"lost"})"), c.addr);
    // Pieces are numbered from 1, so "5/2" is the element at index 1.
    EXPECT_EQ(sink.take(c.addr), std::vector<std::string>{pushes[4][1]});
    EXPECT_TRUE(deliver(c, seal(c, R"({"counter":"4/2","part":"lost"})")).empty()) << "message 4 has no pieces";
    // Gone from history: a stand-in in its place that makes the client resynchronise.
    const auto stand_in = deliver(c, seal(c, R"({"counter":1,"part":"lost"})"));
    ASSERT_EQ(stand_in.size(), 1u);
    EXPECT_EQ(json(stand_in[0])["part"], "server_msg");
    EXPECT_EQ(json(stand_in[0])["status"], 4);
    EXPECT_EQ(json(stand_in[0])["counter"], 1);
    // Not sent yet: nothing.
    EXPECT_TRUE(deliver(c, seal(c, R"({"counter":7,"part":"lost"})")).empty());
    // Only the request for message 1 counts: message 7 has not been sent yet, and message 4 is
    // still held though it has no piece 2.
    EXPECT_EQ(hub->stats().lost_resync, 1u);
}

// A reconnect renumbers the personal stream from 1. Nothing numbered on the old stream may reach
// the client after its sync: the old replies go, and a request that overtook the sync waits for it.
TEST_F(HubTest, ASyncEndsTheOldStreamsRepliesAndRequestsWaitForIt) {
    Client c = connect();
    handshake(c);
    int calls = 0;
    hub->handle("bump", [&](RequestContext& ctx) { ctx.reply({{"part", "bump"}, {"n", ++calls}}); });
    for (int i = 0; i < 4; ++i) deliver(c, request(c, "bump"));
    // The four bumps before it were messages 1 to 4 of the stream the first sync started, so its
    // reply is message 5.
    const std::string before_reconnect = request(c, "bump");
    ASSERT_EQ(json(deliver(c, before_reconnect).at(0))["counter"], 5);

    // The reconnect: time, then a request sent after the sync that overtakes it on the way.
    ASSERT_EQ(deliver(c, request(c, "time")).size(), 1u);
    // Both are built in sending order, so the sync has the lower counter, and then delivered the
    // other way round.
    const std::string sync = request(c, "sync");
    const std::string overtaking = request(c, "bump");
    // The request is dropped without its counter being taken. That is what lets the very same
    // datagram be handled as new after the sync; had the counter been marked as seen, the resend
    // would be refused as a replay.
    EXPECT_TRUE(deliver(c, overtaking).empty()) << "answered on the stream the sync ends";
    EXPECT_EQ(calls, 5);
    ASSERT_EQ(deliver(c, sync).size(), 1u);
    // After the sync: the old request's resend finds no reply to send, the overtaking one is new.
    EXPECT_TRUE(deliver(c, before_reconnect).empty()) << "an old reply would pass for new message 5";
    const auto answered = deliver(c, overtaking);
    // Message 1 of the new stream, and the sixth run of the handler: five before the reconnect,
    // none while the handshake was open, one now.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(json(answered[0])["counter"], 1);
    EXPECT_EQ(calls, 6);
    // The sync's own reply is still there for its resends.
    EXPECT_EQ(deliver(c, sync).size(), 1u);
}

// A seated player's sync reply (his table's snapshot) is split and numbered by the sync's counter,
// outside the stream: its pieces are asked for like any other's.
TEST_F(HubTest, PiecesOfASplitSyncReplyAreAnswered) {
    // With datagrams of 256 bytes, a snapshot of 600 characters needs at least three pieces.
    config.limits.chunk_datagram_bytes = 256;
    rebuild();
    // Added after rebuild(), which replaces the hub and any hooks the old one had.
    hub->add_sync_hook([](Session&, net::OrderedJson& fields) { fields["snapshot"] = std::string(600, 's'); });
    Client c = connect();
    ASSERT_EQ(deliver(c, request(c, "time")).size(), 1u);
    // Read before request() moves it on. The sync is the second request, so this is 101 and the
    // pieces are asked for as "101/1", "101/2" and so on.
    const std::int64_t sync_cc = c.cc;
    const auto pieces = deliver(c, request(c, "sync"));
    ASSERT_GE(pieces.size(), 3u);
    for (std::size_t i = 1; i <= pieces.size(); ++i) {
        const auto again =
            deliver(c, seal(c, R"({"counter":")" + std::to_string(sync_cc) + "/" + std::to_string(i) + R"(","part":"lost"})"));
        ASSERT_EQ(again.size(), 1u) << "piece " << i;
        EXPECT_EQ(again[0], pieces[i - 1]) << "piece " << i;
    }
}

// Covers a table stream from creation to removal, with an outsider who has a working session but
// no seat, to show that membership decides who is sent and who is answered.
TEST_F(HubTest, TableStreamsBroadcastWithTheirOwnTagKeyAndCounters) {
    Client a = connect("Ava", 40001), b = connect("Bo", 40002), outsider = connect("Cy", 40003);
    for (Client* c : {&a, &b, &outsider}) handshake(*c);
    auto table = hub->create_table();
    ASSERT_TRUE(table);
    // As long as a session id, so both kinds of tag fill the same first 24 characters of a
    // datagram. The 32-byte key is the size AES-256 takes.
    EXPECT_EQ(table->id.size(), 24u);
    EXPECT_EQ(table->key.size(), 32u);
    ASSERT_TRUE(hub->add_member(table->id, a.sid));
    ASSERT_TRUE(hub->add_member(table->id, b.sid));
    EXPECT_EQ(hub->broadcast(table->id, {{"part", "chat"}, {"table_id", table->id}}), 1);
    EXPECT_EQ(hub->broadcast(table->id, {{"part", "chat"}, {"table_id", table->id}}), 2);
    for (Client* c : {&a, &b}) {
        const auto got = sink.take(c->addr);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].substr(0, 24), table->id);
        EXPECT_FALSE(net::open_with_key(got[0], c->key)) << "not the personal key";
        const auto texts = RecordingSink::open(got, table->key);
        EXPECT_EQ(json(texts[1])["counter"], 2);
    }
    EXPECT_TRUE(sink.take(outsider.addr).empty());

    // "lost" and "my_t_c" answer members only.
    auto lost = [&](Client& c) {
        hub->on_datagram(seal(c, R"({"counter":1,"id":")" + table->id + R"(","part":"lost"})"), c.addr);
        return sink.take(c.addr);
    };
    const auto again = RecordingSink::open(lost(a), table->key);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(json(again[0])["counter"], 1);
    EXPECT_TRUE(lost(outsider).empty());
    // Answered on the personal stream, so deliver() can open it. at() and value() throw when there
    // is no reply or it does not parse, which fails the test.
    auto my_t_c = [&](Client& c) {
        auto r = deliver(c, request(c, "my_t_c", ",\"counter\":1,\"t_id\":\"" + table->id + "\""));
        return net::parse_record<net::my_t_c>(r.at(0)).value();
    };
    EXPECT_EQ(my_t_c(a).l_c, 2);
    EXPECT_EQ(my_t_c(a).t_id, table->id);
    // An outsider's request is still answered, as each request is, but with 0 in place of the
    // table's last counter.
    EXPECT_EQ(my_t_c(outsider).l_c, 0);

    EXPECT_TRUE(hub->remove_member(table->id, b.sid));
    hub->broadcast(table->id, {{"part", "chat"}});
    // The earlier take emptied b's record, so anything found here would come from the broadcast
    // after he left.
    EXPECT_TRUE(sink.take(b.addr).empty());
    EXPECT_EQ(sink.take(a.addr).size(), 1u);
    EXPECT_TRUE(hub->remove_table(table->id));
    EXPECT_EQ(hub->broadcast(table->id, {{"part", "chat"}}), 0);
}

TEST_F(HubTest, APerMemberBroadcastGivesEachMemberHisOwnCopyAgainWhenHeAsksForTheGap) {
    Client a = connect("Ava", 40001), b = connect("Bo", 40002), c = connect("Cy", 40003);
    for (Client* x : {&a, &b, &c}) handshake(*x);
    auto table = hub->create_table();
    ASSERT_TRUE(table);
    for (Client* x : {&a, &b, &c}) ASSERT_TRUE(hub->add_member(table->id, x->sid));
    // An ordinary message first, so the per-member one is number 2 and the gap requests below have
    // to pick the right one of two.
    ASSERT_EQ(hub->broadcast(table->id, {{"part", "chat"}}), 1);
    // Writes the reader into "for", so a copy that reaches the wrong member shows at once. User 0
    // is none of the three and gets the form for others.
    const auto copy_for = [&](UserId user) {
        return net::OrderedJson{{"part", user == a.user ? "hdel" : "hdel_o"}, {"for", user}};
    };
    ASSERT_EQ(hub->broadcast_each(table->id, copy_for), 2);
    const auto read = [&](const std::vector<std::string>& got) {
        const auto texts = RecordingSink::open(got, table->key);
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? net::Json::object() : json(texts.back());
    };
    for (Client* x : {&a, &b, &c}) {
        auto got = sink.take(x->addr);
        ASSERT_EQ(got.size(), 2u);
        // Drops message 1, the shared chat, and leaves the member's own copy of message 2.
        got.erase(got.begin());
        const net::Json live = read(got);
        EXPECT_EQ(live["counter"], 2);
        EXPECT_EQ(live["for"], x->user);
        EXPECT_EQ(live["part"], x == &a ? "hdel" : "hdel_o");
        // The gap request for that counter brings back the same copy, his own.
        hub->on_datagram(seal(*x, R"({"counter":2,"id":")" + table->id + R"(","part":"lost"})"), x->addr);
        EXPECT_EQ(read(sink.take(x->addr)), live);
    }
    // Someone at the table later, asking for it, gets the copy for anyone else.
    Client d = connect("Dee", 40004);
    // He joined after the broadcast, so no copy was sealed for his user and the history falls back
    // on the one made for user 0.
    handshake(d);
    ASSERT_TRUE(hub->add_member(table->id, d.sid));
    hub->on_datagram(seal(d, R"({"counter":2,"id":")" + table->id + R"(","part":"lost"})"), d.addr);
    const net::Json late = read(sink.take(d.addr));
    EXPECT_EQ(late["part"], "hdel_o");
    EXPECT_EQ(late["for"], 0);
}

TEST_F(HubTest, BadDatagramsAreDroppedWithoutAReply) {
    Client c = connect();
    handshake(c);
    const std::string good = request(c, "i_am_be");
    std::string bad_tag = good;
    // The first 24 characters are the stream tag, position 30 lies in the nonce, and the body
    // starts at 72. This changes one body character to another valid base64 letter, so decoding
    // succeeds and only the authentication check can refuse it.
    bad_tag[80] = bad_tag[80] == 'A' ? 'B' : 'A';
    std::string bad_nonce = good;
    bad_nonce[30] = '*';
    std::string other_sid = good;
    // A well-formed tag that belongs to no session, so the datagram passes the size check and
    // stops at the stream lookup.
    other_sid.replace(0, 24, net::Aes256gcm::NewKey(18));
    struct Case {
        const char* what;
        std::string datagram;
        // A pointer to the counter that must go up, so one loop can check each case against its
        // own drop reason.
        std::uint64_t HubStats::*counter;
    };
    // Ordered by how far a datagram gets: size, stream tag, envelope, then the decrypted text. A
    // case that stops at another stage moves a different counter and fails.
    const std::vector<Case> cases = {
        {"empty", "", &HubStats::dropped_size},
        {"exactly 72 characters", good.substr(0, 72), &HubStats::dropped_size},
        {"longer than the cap", std::string(config.limits.max_datagram_bytes + 1, 'A'), &HubStats::dropped_size},
        {"unknown stream tag", other_sid, &HubStats::dropped_stream},
        {"nonce not base64", bad_nonce, &HubStats::dropped_envelope},
        {"tag does not verify", bad_tag, &HubStats::dropped_envelope},
        {"body not base64", good.substr(0, 72) + "!!!!", &HubStats::dropped_envelope},
        {"valid cipher, invalid JSON", seal(c, "{\"cc\":5,"), &HubStats::dropped_request},
        {"valid JSON, no request", seal(c, R"({"hello":1})"), &HubStats::dropped_request},
        {"a chunk header", seal(c, R"(#1,1,2#{"cc":5,"part":"time"})"), &HubStats::dropped_request},
        {"chunk header out of range", seal(c, "#99999999999999999999,0,999#x"), &HubStats::dropped_request},
    };
    for (const auto& k : cases) {
        // A copy, not a reference: the stats are compared with their values before this datagram.
        const HubStats before = hub->stats();
        EXPECT_TRUE(deliver(c, k.datagram).empty()) << k.what;
        EXPECT_EQ(hub->stats().*k.counter, before.*k.counter + 1) << k.what;
        EXPECT_EQ(hub->stats().processed, before.processed) << k.what;
    }
    // Looks at the whole record, so a reply to an address other than the client's would show up
    // too.
    EXPECT_TRUE(sink.sent.empty());
    // This datagram was built at the start but not delivered unaltered until now. The damaged
    // copies must not have used up its counter.
    EXPECT_EQ(deliver(c, good).size(), 1u) << "the session is unharmed";

    // Drops are not logged one by one; a summary comes once a minute.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("dropped") != l.npos; }));
    clock.advance(61'000);
    hub->housekeeping();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                                // Each case adds exactly one drop, so the summary has to begin
                                // with the number of cases, 11.
                                return l.rfind("dropped " + std::to_string(cases.size()) + " datagrams", 0) == 0;
                            }),
              1);
}

TEST_F(HubTest, RandomAndMutatedDatagramsLeaveItRunningWithBoundedState) {
    // Far fewer sources than the 1000 addresses used below, so the source cap is reached. The rate
    // is set high so that the limiter does not drop the traffic before it gets to the parsing
    // code.
    config.limits.max_sources = 64;
    config.limits.datagrams_per_second = 1'000'000;
    rebuild();
    Client c = connect();
    handshake(c);
    // A fixed seed makes each run use the same sequence, so a failure can be repeated.
    std::mt19937_64 rng(42);
    // Sealed once and reused: unaltered parts of them still pass the early checks, and the
    // mutations then reach deeper code than random bytes would.
    const std::vector<std::string> seeds = {request(c, "i_am_be"), request(c, "sync"), seal(c, R"({"counter":1,"part":"lost"})"),
                                            seal(c, R"({"counter":"1/1","part":"lost"})")};
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            std::string d;
            switch (rng() % 4) {
                case 0: {  // random bytes, sometimes behind the session's tag
                    d.resize(rng() % 300);
                    for (char& ch : d) ch = static_cast<char>(rng());
                    // With the real tag in front, random bytes get past the stream lookup and
                    // reach the envelope check.
                    if (d.size() > 24 && rng() % 2) d.replace(0, 24, c.sid);
                    break;
                }
                case 1: {  // a valid datagram with a few bytes changed, cut or grown
                    d = seeds[rng() % seeds.size()];
                    // Changes one to four bytes, possibly the same one twice. In a third of the
                    // cases the length then becomes anything from 0 to 39 more than before, padded
                    // with 'A'.
                    for (int k = 0, m = 1 + static_cast<int>(rng() % 4); k < m; ++k)
                        d[rng() % d.size()] = static_cast<char>(rng());
                    if (rng() % 3 == 0) d.resize(rng() % (d.size() + 40), 'A');
                    break;
                }
                case 2: {  // valid cipher around random text
                    std::string plain(rng() % 200, ' ');
                    // Codes 32 to 126, the printable ASCII characters.
                    for (char& ch : plain) ch = static_cast<char>(32 + rng() % 95);
                    d = seal(c, plain);
                    break;
                }
                default: {  // valid requests with wild counters
                    // From -50000 to 149999, so negative counters, repeats and large jumps all
                    // occur.
                    const std::int64_t cc = static_cast<std::int64_t>(rng() % 200000) - 50000;
                    d = seal(c, "{\"cc\":" + std::to_string(cc) + R"(,"part":"i_am_be","t":1})");
                }
            }
            hub->on_datagram(d, Endpoint::v4(0x7f000000 + static_cast<std::uint32_t>(rng() % 1000), 40000));
            // The sink keeps each datagram it is given; without this its record would grow and
            // spoil the memory comparison below.
            sink.sent.clear();
        }
    };
    // The first run lets the stores and tables fill up to their limits. The second is as long, so
    // state that grew with traffic would show as heap growth; 1 MiB is allowed for noise.
    run(20000);
    const std::size_t heap_after_first = mallinfo2().uordblks;
    run(20000);
    const std::size_t heap_after_second = mallinfo2().uordblks;
    EXPECT_LT(heap_after_second, heap_after_first + (1u << 20)) << "memory does not grow with traffic";
    EXPECT_EQ(hub->session_count(), 1u);
    Session* s = hub->session(c.sid);
    ASSERT_NE(s, nullptr);
    EXPECT_LE(s->history.size(), config.limits.history_messages);
    EXPECT_LE(s->replies.bytes(), config.limits.reply_bytes);
    EXPECT_GE(limits.hits(Limit::sources), 1u);
    // Still serving the real client.
    sink.sent.clear();
    // The wild counters may have moved the window far ahead of the client's own count, so he
    // continues just after the highest one taken. The remainder wraps the counter: after kCycle
    // itself comes 1.
    c.cc = s->window.high() % ReplayWindow::kCycle + 1;
    EXPECT_EQ(deliver(c, request(c, "i_am_be")).size(), 1u);
}

// The clock stands still during each loop, so all eight datagrams fall in the same instant: five
// are answered and three dropped. A second later the allowance is full again and the same happens,
// which gives 10 answers and 6 hits but a single log line.
TEST_F(HubTest, RatePerSourceAddressRecoversWithVirtualTime) {
    config.limits.datagrams_per_second = 5;
    rebuild();
    Client c = connect();
    int answered = 0;
    // Time requests are answered without a finished handshake, so no part of the allowance is
    // spent before the count starts.
    for (int i = 0; i < 8; ++i) answered += static_cast<int>(deliver(c, request(c, "time")).size());
    EXPECT_EQ(answered, 5);
    EXPECT_EQ(hub->stats().dropped_rate, 3u);
    clock.advance(1000);
    for (int i = 0; i < 8; ++i) answered += static_cast<int>(deliver(c, request(c, "time")).size());
    EXPECT_EQ(answered, 10);
    const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("limit reached: datagrams per second per source address") != std::string::npos;
    });
    EXPECT_EQ(logged, 1) << "logged once when hit";
    EXPECT_EQ(limits.hits(Limit::source_rate), 6u);
}

TEST_F(HubTest, LongRepliesAreSplitWithTheRequestsCcOnEveryPiece) {
    // A reply with 1000 characters of data cannot fit in fewer than four datagrams of 256 bytes.
    config.limits.chunk_datagram_bytes = 256;
    rebuild();
    Client c = connect();
    handshake(c);
    hub->handle("big", [](RequestContext& ctx) { ctx.reply({{"part", "big"}, {"data", std::string(1000, 'q')}}); });
    const auto pieces = deliver(c, request(c, "big"));
    ASSERT_GE(pieces.size(), 4u);
    std::string whole;
    for (const auto& p : pieces) {
        auto h = net::parse_chunk_header(p);
        ASSERT_EQ(h.kind, net::ChunkParse::Kind::piece);
        // The reply is the first message after the sync, so each piece carries counter 1, and also
        // the cc of the request, by which the client can match a single piece.
        EXPECT_EQ(h.piece.counter, 1);
        ASSERT_TRUE(h.piece.cc);
        EXPECT_EQ(*h.piece.cc, c.cc - 1);
        // The payloads are plain slices of the JSON text. Joined in the order sent they must parse
        // as one object, which has the counter and cc inside as well.
        whole += h.piece.payload;
    }
    auto j = json(whole);
    EXPECT_EQ(j["counter"], 1);
    EXPECT_EQ(j["cc"], c.cc - 1);
    EXPECT_EQ(j["data"].get<std::string>().size(), 1000u);
}

// Room for two sessions, so the third client pushes out the one quiet the longest. No housekeeping
// runs in this test, so the evicted session's counters have to reach storage without the periodic
// save.
TEST_F(HubTest, AnEvictedSessionReturnsFromStorageWithItsReplayWindow) {
    config.limits.max_sessions = 2;
    rebuild();
    Client a = connect("Ava", 40001);
    handshake(a);
    const std::string old = request(a, "i_am_be");
    ASSERT_EQ(deliver(a, old).size(), 1u);
    Client b = connect("Bo", 40002), d = connect("Di", 40003);  // Ava was least recently active
    EXPECT_EQ(hub->session_count(), 2u);
    EXPECT_EQ(hub->session(a.sid), nullptr);
    EXPECT_EQ(limits.hits(Limit::sessions), 1u);

    // The datagram's tag brings the session back from storage, and the restored window refuses its
    // counter. There is no reply to resend either, because the stored replies went with the
    // eviction.
    EXPECT_TRUE(deliver(a, old).empty()) << "a replay after reloading is not taken again";
    EXPECT_NE(hub->session(a.sid), nullptr);
    // A new counter is served straight away: coming back from storage needs no new handshake.
    EXPECT_EQ(deliver(a, request(a, "i_am_be")).size(), 1u);
    (void)b;
    (void)d;
}

TEST_F(HubTest, IdleSessionsDropTheirResendStoresButNotTheirWindow) {
    Client c = connect();
    handshake(c);
    int calls = 0;
    hub->handle("bump", [&](RequestContext& ctx) {
        ++calls;
        ctx.reply({{"part", "bump"}});
    });
    const std::string d = request(c, "bump");
    deliver(c, d);
    // One second past the idle limit, since a session is trimmed only when it has been quiet for
    // longer than that.
    clock.advance(config.limits.session_idle_ms + 1000);
    hub->housekeeping();
    EXPECT_EQ(hub->session(c.sid)->replies.bytes(), 0u);
    // The reply is gone, but the counter is still marked as seen. The resend is neither answered
    // nor handled a second time.
    EXPECT_TRUE(deliver(c, d).empty());
    EXPECT_EQ(calls, 1);
}

TEST_F(HubTest, CountersAreSavedAndSurviveARestart) {
    Client c = connect();
    handshake(c);
    const std::string d = request(c, "i_am_be");
    deliver(c, d);
    // Longer than the ten seconds between saves, so this housekeeping call writes the counters.
    clock.advance(11'000);
    hub->housekeeping();
    rebuild();  // a new process over the same database
    // The new hub knows the session only from storage, so refusing this datagram shows that its
    // counter was saved.
    EXPECT_TRUE(deliver(c, d).empty());
    EXPECT_EQ(deliver(c, request(c, "i_am_be")).size(), 1u);
}

TEST_F(HubTest, SessionsUnusedForTheirLifetimeAreDeleted) {
    Client idle = connect("Ava", 40001), busy = connect("Bo", 40002);
    handshake(idle);
    handshake(busy);
    // Daily steps, with one client active on each day, take the other past the session lifetime.
    // Housekeeping runs after the day's request, so the busy session's last activity is fresh when
    // expiry is judged.
    for (int day = 0; day < 31; ++day) {
        clock.advance(86'400'000);
        deliver(busy, request(busy, "i_am_be"));
        hub->housekeeping();
    }
    EXPECT_EQ(hub->session(idle.sid), nullptr);
    // Gone from storage as well as from memory; otherwise the next datagram would load the session
    // again.
    EXPECT_FALSE(storage->find_session(idle.sid));
    EXPECT_TRUE(deliver(idle, request(idle, "time")).empty());
    EXPECT_EQ(deliver(busy, request(busy, "time")).size(), 1u);
}

TEST_F(HubTest, ANewBootstrapRetiresTheOldSession) {
    Client first = connect();
    handshake(first);
    // The same user, address and request counter as before; only the session id and key are new.
    Client second = first;
    second.sid = net::Aes256gcm::NewKey(18);
    second.key = net::Aes256gcm::NewKey1();
    BootstrapRequest r;
    r.user = first.user;
    // The secret that connect() named as the next one. Each bootstrap proves the secret agreed in
    // the one before it.
    r.proof = hash_secret("Ava-next");
    r.next = hash_secret("Ava-third");
    r.sid = second.sid;
    r.key = second.key;
    r.now_ms = clock.now_ms();
    auto b = storage->bootstrap(r);
    ASSERT_EQ(b.outcome, BootstrapResult::Outcome::accepted);
    // `replaced` carries the id of the first session, which the hub then stops serving.
    hub->adopt(b.session, b.replaced);
    EXPECT_TRUE(deliver(first, request(first, "time")).empty());
    EXPECT_EQ(deliver(second, request(second, "time")).size(), 1u);
}

TEST_F(HubTest, EveryRequestGetsExactlyOneReply) {
    Client c = connect();
    handshake(c);
    hub->handle("twice", [](RequestContext& ctx) {
        // The first reply wins; the second call in the same handler sends nothing.
        ctx.reply({{"part", "a"}});
        ctx.reply({{"part", "b"}});
    });
    hub->handle("silent", [](RequestContext&) {});
    struct Case {
        const char* part;
        const char* reply_part;
    };
    // The unknown part is sent twice on purpose. Both requests get their "none", but the log names
    // the part only once.
    for (const Case& k : {Case{"twice", "a"}, Case{"silent", "none"}, Case{"no_such_part", "none"},
                          Case{"no_such_part", "none"}}) {
        const auto r = deliver(c, request(c, k.part));
        ASSERT_EQ(r.size(), 1u) << k.part;
        EXPECT_EQ(json(r[0])["part"], k.reply_part) << k.part;
        EXPECT_EQ(json(r[0])["cc"], c.cc - 1) << k.part;
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("no_such_part") != std::string::npos; }),
              1);
}

TEST_F(HubTest, EveryDatagramGoesOutAsManyTimesAsConfigured) {
    config.game.send_copies = 2;
    rebuild();
    Client c = connect();
    // Goes to the hub directly rather than through deliver(), because the two sealed datagrams are
    // to be compared byte for byte.
    hub->on_datagram(request(c, "time"), c.addr);
    const auto sent = sink.take(c.addr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], sent[1]) << "the same bytes: a copy, not a second message";
}

TEST_F(HubTest, LostResendsStayWithinTheSessionsBudget) {
    config.limits.lost_per_second = 3;
    rebuild();
    Client c = connect();
    handshake(c);
    hub->push(c.sid, {{"part", "note"}});
    // Throws away the original push, so that only the answers to the "lost" requests are counted.
    sink.take(c.addr);
    int answered = 0;
    for (int i = 0; i < 10; ++i)
        answered += static_cast<int>(deliver(c, seal(c, R"({"counter":1,"part":"lost"})")).size());
    // Ten requests in the same instant against a budget of three: three are answered and the other
    // seven count as hits on the limit.
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(limits.hits(Limit::lost_rate), 7u);
}

// What a resend or a "lost" request can still ask for stays, and no more: a reply while its request
// may be resent, a stream's messages while they are recent or fewer than keep_last followed them.
TEST_F(HubTest, RepliesAndSentMessagesAreKeptWhileTheyCanStillBeAskedFor) {
    config.limits.keep_last_messages = 4;
    config.limits.resend_slack_ms = 1000;
    rebuild();
    // 12000 + 2000 + 1000 = 15000 ms.
    const std::int64_t keep = 4 * 3000 + 2000 + 1000;  // four resend intervals, a second's lateness, the slack
    Client c = connect();
    handshake(c);
    hub->handle("bump", [&](RequestContext& ctx) { ctx.reply({{"part", "bump"}}); });
    const std::string asked = request(c, "bump");
    hub->on_datagram(asked, c.addr);
    const auto first = sink.take(c.addr);
    ASSERT_EQ(first.size(), 1u);

    // A burst of pushes: every one of them is asked for while it is recent, however many there are.
    std::vector<std::vector<std::string>> pushes;
    // The reply above was message 1, so these are messages 2 to 11 and message n is pushes[n - 2].
    // There are more of them than the four that keep_last_messages guarantees.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(hub->push(c.sid, {{"part", "note"}, {"n", i}}));
        pushes.push_back(sink.take(c.addr));
    }
    // Exactly the keeping time: a stored message goes only when it is older than this, so the
    // reply and all the pushes must still be there.
    clock.advance(keep);
    hub->housekeeping();
    hub->on_datagram(asked, c.addr);
    EXPECT_EQ(sink.take(c.addr), first) << "the last moment a resend can come";
    hub->on_datagram(seal(c, R"({"counter":1,"part":"lost"})"), c.addr);
    EXPECT_EQ(sink.take(c.addr), first) << "message 1 is the reply";
    hub->on_datagram(seal(c, R"({"counter":2,"part":"lost"})"), c.addr);
    EXPECT_EQ(sink.take(c.addr), pushes[0]);

    // More than a second, because housekeeping skips its trimming when it last did it less than a
    // second ago.
    clock.advance(1001);
    hub->housekeeping();
    EXPECT_EQ(hub->session(c.sid)->replies.bytes(), 0u) << "no resend comes this late";
    EXPECT_TRUE(deliver(c, asked).empty());
    EXPECT_EQ(hub->session(c.sid)->history.size(), 4u) << "the last four stay, whatever their age";
    // The four that stay are the newest, messages 8 to 11.
    for (int n = 8; n <= 11; ++n) {
        hub->on_datagram(seal(c, R"({"counter":)" + std::to_string(n) + R"(,"part":"lost"})"), c.addr);
        EXPECT_EQ(sink.take(c.addr), pushes[static_cast<std::size_t>(n - 2)]) << n;
    }
    // Older ones: the client asks for them only if four later ones were all lost; it resynchronises.
    const auto stand_in = deliver(c, seal(c, R"({"counter":7,"part":"lost"})"));
    ASSERT_EQ(stand_in.size(), 1u);
    EXPECT_EQ(json(stand_in[0])["part"], "server_msg");

    // A late message keeps the four before it, old as they are, until it is old itself.
    ASSERT_TRUE(hub->push(c.sid, {{"part", "note"}}));
    sink.take(c.addr);
    hub->housekeeping();
    EXPECT_EQ(hub->session(c.sid)->history.size(), 5u);
    hub->on_datagram(seal(c, R"({"counter":8,"part":"lost"})"), c.addr);
    EXPECT_EQ(sink.take(c.addr), pushes[6]);
    // Now message 12 is past the keeping time as well, and the history is back to its last four.
    clock.advance(keep + 1);
    hub->housekeeping();
    EXPECT_EQ(hub->session(c.sid)->history.size(), 4u);
}

TEST_F(HubTest, TableStreamsKeepTheirRecentAndTheirLastMessages) {
    config.limits.keep_last_table_messages = 3;
    rebuild();
    Client c = connect();
    handshake(c);
    const auto t = hub->create_table();
    ASSERT_TRUE(t);
    ASSERT_TRUE(hub->add_member(t->id, c.sid));
    // Messages 1 to 8. Each broadcast must return its counter, so a result of 0 would mean that
    // the message was not sent.
    for (int i = 0; i < 8; ++i) ASSERT_GT(hub->broadcast(t->id, {{"part", "card"}, {"n", i}}), 0);
    sink.take(c.addr);
    const auto lost = [&](int n) {
        hub->on_datagram(seal(c, R"({"counter":)" + std::to_string(n) + R"(,"id":")" + t->id + R"(","part":"lost"})"),
                         c.addr);
        auto got = RecordingSink::open(sink.take(c.addr), t->key);
        return got.empty() ? std::string() : json(got[0])["part"].get<std::string>();
    };
    EXPECT_EQ(lost(1), "card") << "recent";
    clock.advance(30'000);
    hub->housekeeping();
    EXPECT_EQ(lost(5), "server_msg") << "old, and three followed it";
    EXPECT_EQ(lost(6), "card");
    EXPECT_EQ(lost(8), "card");
}

// Well-formed made-up session ids: storage is asked once about each, not once per datagram, and a
// session adopted under one of them is served at once.
TEST_F(HubTest, UnknownStreamTagsAreRememberedForAWhile) {
    Client c = connect();
    handshake(c);
    // The same client under an id that no session has. Its datagrams are well formed, so only a
    // lookup can tell that the stream is unknown.
    Client ghost = c;
    ghost.sid = net::Aes256gcm::NewKey(18);
    const std::string d = request(ghost, "i_am_be");
    const auto lookups = hub->stats().stream_lookups;
    // All of them are dropped, but only the first leads to a question to storage; the other 99 are
    // answered from memory.
    for (int i = 0; i < 100; ++i) hub->on_datagram(d, c.addr);
    EXPECT_EQ(hub->stats().stream_lookups, lookups + 1);
    EXPECT_EQ(hub->stats().dropped_stream, 100u);
    // Just past the time an unknown tag is remembered, so the next datagram asks storage once more
    // and the tag is remembered anew.
    clock.advance(config.limits.unknown_tag_ms + 1);
    hub->on_datagram(d, c.addr);
    EXPECT_EQ(hub->stats().stream_lookups, lookups + 2);

    // The tag becomes a session (a bootstrap under it): no waiting for the memory to fade.
    BootstrapRequest r;
    r.user = c.user;
    r.proof = hash_secret("Ava-next");
    r.next = hash_secret("Ava-third");
    r.sid = ghost.sid;
    r.key = ghost.key;
    r.now_ms = clock.now_ms();
    auto b = storage->bootstrap(r);
    ASSERT_EQ(b.outcome, BootstrapResult::Outcome::accepted);
    // The tag was remembered as unknown a moment ago and the clock has not moved since. Adopting
    // the session has to clear that memory, or the request below would be dropped unread.
    hub->adopt(b.session, b.replaced);
    EXPECT_EQ(deliver(ghost, request(ghost, "time")).size(), 1u);
}

}  // namespace
}  // namespace service

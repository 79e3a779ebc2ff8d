/*
 * Exercises Transport's request bookkeeping against a clock the tests set by hand, so no test
 * waits in real time. Requests go out through `client`, and what arrives is read back with
 * `server` or `received()`. Checker passes are then made by calling timerRequestCheck at chosen
 * values of `now`. The tests look at both sides: the datagrams sent, and the state left in
 * requestList, requestListDel, `stored_counters` and `log`.
 */
#include "net/transport.h"

#include <gtest/gtest.h>

#include "net/net_test_support.h"
#include "net/request.h"

namespace net {
namespace {

// Holds the pass loop shared by the timing tests; the transport, sockets, clock and hook recorders
// come from the base fixture.
class TransportTest : public testing::TransportFixture {
protected:
    // Runs checker passes at 500 ms past every second up to `until`, answering nothing. Returns
    // (pass time, datagrams sent) for every pass that sent something, and the abandon time.
    struct Run {
        std::vector<std::pair<std::int64_t, std::size_t>> sends;
        std::optional<std::int64_t> abandoned_at;
    };
    // Counts a pass's datagrams as the difference in sent_count around it, so the first copies
    // sent before the run are not included. The loop ends after the pass that yields a lost
    // record, and `now` has by then moved one second beyond abandoned_at.
    Run run_passes(std::int64_t until) {
        Run run;
        for (now = 500; now <= until && !run.abandoned_at; now += 1000) {
            const std::size_t before = client.sent_count();
            if (auto lost = transport.timerRequestCheck(order)) run.abandoned_at = now;
            if (client.sent_count() > before) run.sends.emplace_back(now, client.sent_count() - before);
        }
        return run;
    }
};

// With R = 3000 and a send at 0, the passes at 3500, 6500 and 9500 are the first ones beyond 3000,
// 6000 and 9000, so each resends. The pass at 12500 is the first beyond 4 R = 12000 and abandons
// instead of sending a fourth time. R = 2000 gives 2500, 4500 and 6500 in the same way, then 8500
// as the first pass beyond 8000.
TEST_F(TransportTest, ResendsEveryIntervalAndAbandonsAfterFour) {
    struct Case {
        const char* name;
        int resend_ms;
        int rate;
        bool time_request;
        // Copies of the first send alone: `rate` for an ordinary request, rate + 1 for a time
        // request. Resends use plain `rate`, hence 3 and then 2 in the last case.
        std::size_t first_copies;
        std::vector<std::pair<std::int64_t, std::size_t>> resends;
        std::int64_t abandoned_at;
    };
    const Case cases[] = {
        {"R 3000, one copy", 3000, 1, false, 1, {{3500, 1}, {6500, 1}, {9500, 1}}, 12500},
        {"R 2000, two copies", 2000, 2, false, 2, {{2500, 2}, {4500, 2}, {6500, 2}}, 8500},
        {"time request, R 2000, rate 2", 2000, 2, true, 3, {{2500, 2}, {4500, 2}, {6500, 2}}, 8500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one transport, so a record left by a failed case would add its own
        // resends to the next one's counts. The clock also has to return to 0 before the send,
        // because the expected times count from there.
        transport.requestList.clear();
        transport.udp_resend_time = c.resend_ms;
        transport.udp_send_client_2_server_rate = c.rate;
        now = 0;
        const std::size_t before = client.sent_count();
        const auto cc = transport.get_cc();
        if (c.time_request)
            transport.send_message_time(Request().num("cc", cc).str("part", "time").complete(), cc);
        else
            transport.send_message(Request().num("cc", cc).str("part", "tables").open(), cc);
        EXPECT_EQ(client.sent_count() - before, c.first_copies);

        const Run run = run_passes(20000);
        EXPECT_EQ(run.sends, c.resends);
        // Compares an optional with a plain number, so a run that never abandons fails here too.
        EXPECT_EQ(run.abandoned_at, c.abandoned_at);
        EXPECT_TRUE(transport.requestList.empty());
    }
}

// The key is held before any pass runs, so the first pass finds the match and drops the record
// without sending. The key is the decimal text of cc.
TEST_F(TransportTest, AnAcknowledgementBeforeTheFirstResendStopsResends) {
    const auto cc = transport.get_cc();
    transport.send_message(Request().num("cc", cc).str("part", "tables").open(), cc);
    now = 1200;
    transport.requestListDell_Add(std::to_string(cc));
    const Run run = run_passes(20000);
    EXPECT_TRUE(run.sends.empty());
    EXPECT_FALSE(run.abandoned_at.has_value());
    EXPECT_TRUE(transport.requestList.empty());
    EXPECT_TRUE(transport.requestListDel.empty());  // matched and removed together
}

// Contrasts the two kinds of send. The open request gains "t" from the clock and reports 42 to
// store_counter; the time request keeps its text, goes out as 1 + 1 copies and reports nothing, so
// 43 is missing from `stored_counters`. Both are tracked.
TEST_F(TransportTest, OpenRequestsGetTheSendTimeAndStoreTheirCounter) {
    transport.cc = 41;
    now = 1766462400123;
    const auto cc = transport.get_cc();
    transport.send_message(Request().num("cc", cc).str("part", "sync").open(), cc);
    transport.send_message_time(Request().num("cc", 43).str("part", "time").complete(), 43);

    EXPECT_EQ(received(), (std::vector<std::string>{R"({"cc":42,"part":"sync","t":1766462400123})",
                                                    R"({"cc":43,"part":"time"})", R"({"cc":43,"part":"time"})"}));
    EXPECT_EQ(stored_counters, std::vector<std::int64_t>{42});
    ASSERT_EQ(transport.requestList.size(), 2u);
    const msg& r = transport.requestList.front();
    EXPECT_EQ(r.cc, 42);
    EXPECT_EQ(r.id, "0");
    EXPECT_EQ(r.game, 1);
    EXPECT_EQ(r.time, now);
    // The count is already 1 after the first send, before any resend.
    EXPECT_EQ(r.resend_count, 1);
    EXPECT_EQ(r.message_json, R"({"cc":42,"part":"sync","t":1766462400123})");
    // The record holds the plain JSON and its sealed form side by side; opening the sealed one
    // must give the same text.
    EXPECT_EQ(opened(r.message), r.message_json);
}

// Sealing takes a fresh nonce each time, so equal datagram texts can only come from resending the
// bytes kept in the record.
TEST_F(TransportTest, ResendsReuseTheStoredDatagram) {
    transport.send_message(Request().num("cc", 5).str("part", "x").open(), 5);
    const auto first = server.pop();
    now = 3500;
    transport.timerRequestCheck(order);
    const auto again = server.pop();
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->text, again->text);  // same nonce: no second encryption
}

// Of three requested copies only the first is tried, which gives one log line rather than three.
// The record and the stored counter stay as after a successful send, so later passes can still
// resend it.
TEST_F(TransportTest, SendErrorsAreLoggedAndTheRequestIsStillTracked) {
    client.fail_sends(std::make_error_code(std::errc::network_unreachable));
    transport.udp_send_client_2_server_rate = 3;
    transport.send_message(Request().num("cc", 9).str("part", "x").open(), 9);
    ASSERT_EQ(log.size(), 1u);  // the first error ends the copies
    EXPECT_NE(log[0].find("udp send failed"), std::string::npos);
    EXPECT_EQ(transport.requestList.size(), 1u);
    EXPECT_EQ(stored_counters, std::vector<std::int64_t>{9});
}

// Record 6 counts as answered because its key is in requestListDel, and the "time" and "lost"
// records are not ordinary requests, which leaves 5 and 8 in list order. A JSON without "counter"
// yields 0. The key "99" matches no record but is cleared all the same.
TEST_F(TransportTest, DropPendingReturnsTheCleanUpsOfUnansweredRequests) {
    const auto add = [&](std::string id, std::int64_t cc, std::string json) {
        transport.requestList.emplace_back(1, std::move(id), cc, Bytes{}, 0, std::move(json));
    };
    add("0", 5, R"({"cc":5,"part":"tables","t":1})");
    add("0", 6, R"({"cc":6,"part":"qplay","t":1})");
    add("0", 7, R"({"cc":7,"part":"time"})");
    add("-1", 12, R"({"counter":12,"part":"lost"})");
    add("T", 3, R"({"counter":3,"id":"T","part":"lost"})");
    add("0", 8, R"({"cc":8,"counter":4,"t_id":"T","part":"my_t_c","t":1})");
    transport.requestListDel = {"6", "99"};

    EXPECT_EQ(transport.drop_pending(),
              (std::vector<Cleanup>{{1, "tables", 0, 5}, {1, "my_t_c", 4, 8}}));
    EXPECT_TRUE(transport.requestList.empty());
    EXPECT_TRUE(transport.requestListDel.empty());
}

// Starting from 5 gives 1006, not 6: the counter resumes 1000 ahead of the stored value. From
// 98500 it starts over at 1 instead, so the next value is 2. The last case covers the wrap in
// get_cc itself, where 99999 is followed by 1.
TEST_F(TransportTest, CounterStartsFromTheStoredValue) {
    transport.start_counter(5);
    EXPECT_EQ(transport.get_cc(), 1006);
    transport.start_counter(98500);
    EXPECT_EQ(transport.get_cc(), 2);
    transport.cc = 99999;
    EXPECT_EQ(transport.get_cc(), 1);
}

}  // namespace
}  // namespace net

/*
 * Feeds message texts and split pieces straight into StreamOrder and checks what comes out: the
 * hand-over order the handler records, the requests left in transport.requestList, and the
 * acknowledgement keys in requestListDel. A test first calls dictionary_add, which sets both E
 * (next expected counter) and L (next counter not yet asked for), then lets messages arrive. Time
 * is the fixture's now, moved by hand, and timerRequestCheck runs against the same StreamOrder, so
 * the tests also cover how lost requests end.
 */
#include "net/stream_order.h"

#include <gtest/gtest.h>

#include "net/net_test_support.h"
#include "net/request.h"

namespace net {
namespace {

constexpr std::string_view kMe = "u1";
// The table id is also the stream's key in counter_dic and reqLose_dic, and the id its lost
// requests carry.
constexpr std::string_view kTable = "TTTTTTTTTTTTTTTTTTTTTTTT";

// A client that sits at kTable with a resend time R of 3000 ms. The time steps in the tests depend
// on that value: a request is first looked at once it is older than 3 s and abandoned once older
// than 12 s.
class StreamOrderTest : public testing::TransportFixture {
protected:
    // The id is read at hand-over, so a message whose JSON has no id shows here under the stream
    // it was assigned to, such as "0" for the personal one.
    std::vector<std::pair<std::string, std::int64_t>> handled;  // (stream, counter) in hand-over order
    std::string table_id{kTable};

    StreamOrderTest() { transport.udp_resend_time = 3000; }

    // The ASSERT only leaves this helper, not the calling test, so a text that fails to parse
    // shows up as a failure here and the test runs on.
    void arrive(std::string_view text, Stream stream = Stream::personal, bool pieced = false) {
        auto rb = parse_record<receive_Base>(text);
        ASSERT_TRUE(rb.has_value()) << text;
        order.order(std::move(*rb), text, {stream, pieced}, {kMe, table_id},
                    [&](receive_Base& m) { handled.emplace_back(m.id, m.counter); });
    }
    // The text has no cc, id or sender, so there is nothing to acknowledge and the stream follows
    // from the datagram's tag alone.
    void arrive_counter(std::int64_t counter, Stream stream = Stream::personal) {
        arrive(Request().num("counter", counter).str("part", "x").complete(), stream);
    }

    // Takes "#counter,index,count[,ccN]#payload" with indexes from 1: "#5,2,3,cc40#b" is piece 2
    // of 3 of message 5, answering request 40. The result is empty until the last missing piece is
    // in.
    std::optional<std::string> piece(std::string_view text) {
        const auto parsed = parse_chunk_header(text);
        EXPECT_EQ(parsed.kind, ChunkParse::Kind::piece) << text;
        return order.reassemble(parsed.piece, Stream::personal);
    }

    std::vector<std::string> lost_requests() const {
        std::vector<std::string> out;
        for (const auto& r : transport.requestList) out.push_back(r.message_json);
        return out;
    }
};

TEST_F(StreamOrderTest, EightThenSevenAreHandledAsSevenThenEightInOneCall) {
    order.dictionary_add("0", 7);
    // E is 7, so 8 is one ahead: it is buffered and a lost request goes out for the gap, which is
    // 7 alone.
    arrive_counter(8);
    EXPECT_TRUE(handled.empty());
    ASSERT_EQ(transport.requestList.size(), 1u);
    const msg& lost = transport.requestList.front();
    EXPECT_EQ(lost.id, "-1");
    EXPECT_EQ(lost.cc, 7);
    EXPECT_EQ(lost.time, now - 3000);  // due on the checker's next pass
    EXPECT_EQ(opened(lost.message), R"({"counter":7,"part":"lost"})");

    // 7 is the expected counter, so it is handled at once and the buffered 8 follows in the same
    // call, which leaves E at 9.
    arrive_counter(7);
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, std::int64_t>>{{"0", 7}, {"0", 8}}));
    EXPECT_EQ(order.counter_dic["0"], 9);
    EXPECT_TRUE(order.zarfZakhireh.empty());

    now += 1000;  // the answered lost request goes without being sent
    // The request is now 4000 ms old, more than R, so the checker looks at it. Its counter 7 is
    // below the expected 9, which counts as answered, and that test comes before any resend.
    transport.timerRequestCheck(order);
    EXPECT_TRUE(transport.requestList.empty());
    EXPECT_EQ(client.sent_count(), 0u);
}

TEST_F(StreamOrderTest, ADuplicateIsIgnoredAndNotAcknowledgedAgain) {
    order.dictionary_add("0", 3);
    arrive(R"({"counter":3,"cc":30,"part":"tables"})");
    EXPECT_EQ(transport.requestListDel, std::vector<std::string>{"30"});
    // Without this clear a second acknowledgement would go unseen, because requestListDell_Add
    // skips a key that is already in the list.
    transport.requestListDel.clear();  // the checker matched it
    arrive(R"({"counter":3,"cc":30,"part":"tables"})");
    EXPECT_EQ(handled.size(), 1u);
    EXPECT_TRUE(transport.requestListDel.empty());
}

TEST_F(StreamOrderTest, OwnBroadcastWithoutCcIsDroppedAndItsReplyHandled) {
    order.dictionary_add(kTable, 4);
    // The server's broadcast of our own action has our sender id but no cc. It must not use up
    // counter 4, because the reply with the cc comes under the same counter and would then be
    // dropped as a duplicate.
    arrive(R"({"counter":4,"sender":"u1","part":"card"})", Stream::table);
    EXPECT_TRUE(handled.empty());
    arrive(R"({"counter":4,"sender":"u1","cc":12,"part":"card"})", Stream::table);
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, std::int64_t>>{{std::string(kTable), 4}}));
    EXPECT_EQ(transport.requestListDel, std::vector<std::string>{"12"});
    // Someone else's action on the table is handled but acknowledges nothing of ours.
    arrive(R"({"counter":5,"sender":"u2","cc":99,"part":"card"})", Stream::table);
    EXPECT_EQ(handled.size(), 2u);
    EXPECT_EQ(transport.requestListDel.size(), 1u);
}

TEST_F(StreamOrderTest, LateBroadcastsOfATableLeftAreDropped) {
    order.dictionary_add(kTable, 1);
    // With E at 1, counter 3 is buffered and 1 and 2 are asked for, so there is both a held
    // message and pending requests to forget.
    arrive_counter(3, Stream::table);
    EXPECT_EQ(order.zarfZakhireh.size(), 1u);
    order.dictionary_dell(std::string(kTable));
    EXPECT_TRUE(order.zarfZakhireh.empty());
    // Counter 1 was the expected one and table_id still names this table, so what keeps the
    // message out is that the stream has been forgotten.
    arrive_counter(1, Stream::table);
    EXPECT_TRUE(handled.empty());
    now += 4000;  // its lost requests are dropped unsent
    // expected() has no value for a forgotten stream, and the checker treats such a request as
    // answered.
    transport.timerRequestCheck(order);
    EXPECT_TRUE(transport.requestList.empty());
}

TEST_F(StreamOrderTest, MessagesFarAheadAreNeitherBufferedNorAskedFor) {
    struct Case {
        const char* name;
        bool chunked;
        Stream stream;
        std::int64_t counter;
        bool kept;
        // Requests for whole messages; those for single pieces carry a chunk_info and are not
        // counted.
        std::size_t lost_messages;
    };
    // E is 10 and kWindow is 50, so 60 is the last counter accepted. It leaves the gap 10 to 59,
    // which makes 50 requests; 61 must leave no trace.
    const Case cases[] = {
        {"first piece of E+50", true, Stream::personal, 60, true, 50},
        {"first piece of E+51", true, Stream::personal, 61, false, 0},
        {"personal message E+50", false, Stream::personal, 60, true, 50},
        {"personal message E+51", false, Stream::personal, 61, false, 0},
        {"table message E+50", false, Stream::table, 60, true, 50},
        {"table message E+51", false, Stream::table, 61, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        order.dictionary_add("0", 10);
        order.dictionary_add(kTable, 10);
        // The cases share one StreamOrder. The message 60 kept by one case would otherwise still
        // be in the buffer when the next expects it empty.
        order.zarfZakhireh.clear();
        order.chunk_dic.clear();
        transport.requestList.clear();
        if (c.chunked) {
            piece("#" + std::to_string(c.counter) + ",1,2#{\"counter\":");
            EXPECT_EQ(order.chunk_dic.contains(c.counter), c.kept);
        } else {
            arrive_counter(c.counter, c.stream);
            EXPECT_EQ(order.zarfZakhireh.size(), c.kept ? 1u : 0u);
        }
        std::size_t lost_messages = 0;
        for (const auto& r : transport.requestList) lost_messages += r.chunk_info ? 0 : 1;
        EXPECT_EQ(lost_messages, c.lost_messages);
        if (c.kept) {
            // Requests start with the oldest missing counter, and those for a table name the
            // stream by id while personal ones do not. In the piece case the message requests also
            // stand ahead of the one for piece 2.
            const std::string first_lost = c.stream == Stream::personal
                                               ? R"({"counter":10,"part":"lost"})"
                                               : R"({"counter":10,"id":")" + std::string(kTable) + R"(","part":"lost"})";
            EXPECT_EQ(transport.requestList.front().message_json, first_lost);
        }
    }
}

TEST_F(StreamOrderTest, TheEarlyBufferIsBoundedAcrossStreams) {
    order.dictionary_add("0", 1);
    for (int s = 0; s < 4; ++s) order.dictionary_add("S" + std::to_string(s), 1);
    // Four streams with 50 early messages each make 200, more than the 128 allowed. Counters 2 to
    // 51 all lie within the window of E = 1, so only the common limit can turn messages away. The
    // id in the JSON picks the stream here, although the tag is the personal one.
    for (int s = 0; s < 4; ++s)
        for (int n = 2; n <= 51; ++n)
            arrive(Request().num("counter", n).str("id", "S" + std::to_string(s)).str("part", "x").complete());
    EXPECT_EQ(order.zarfZakhireh.size(), StreamOrder::kMaxBuffered);
}

TEST_F(StreamOrderTest, OnePieceTwiceDoesNotCompleteATwoPieceMessageTheOtherDoes) {
    order.dictionary_add("0", 5);
    EXPECT_FALSE(piece("#5,2,2,cc40#\"part\":\"x\"}"));
    // Pieces are held by index, so the repeat of piece 2 does not raise the number held to two.
    EXPECT_FALSE(piece("#5,2,2,cc40#\"part\":\"x\"}"));
    // The text is joined in index order, not in order of arrival. The cc in the piece headers
    // acknowledges request 40 once, however many pieces carry it.
    const auto whole = piece("#5,1,2,cc40#{\"counter\":5,\"cc\":40,");
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, R"({"counter":5,"cc":40,"part":"x"})");
    EXPECT_TRUE(order.chunk_dic.empty());
    EXPECT_EQ(transport.requestListDel, std::vector<std::string>{"40"});

    // Reassembly only returns the text and leaves E at 5; the message still has to go through
    // order() to be handled.
    arrive(*whole, Stream::personal, /*pieced=*/true);
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(StreamOrderTest, LostPieceRequestsCoverEveryOtherPieceAndEndWhenItArrives) {
    order.dictionary_add("0", 5);
    // Message 5 is the expected one, so no whole message is missing, and the first piece to arrive
    // asks for the other two, 1 and 3.
    piece("#5,2,3,cc40#b");
    EXPECT_EQ(lost_requests(), (std::vector<std::string>{R"({"counter":"5/1","part":"lost"})",
                                                         R"({"counter":"5/3","part":"lost"})"}));
    EXPECT_EQ(transport.requestList.front().chunk_info, "5/1");
    // A piece request has no cc of its own; chunk_info is what matches it to its piece.
    EXPECT_EQ(transport.requestList.front().cc, 0);
    piece("#5,1,3,cc40#a");
    now += 3500;  // piece 1 is in, piece 3 still missing
    transport.timerRequestCheck(order);
    // A single 5/3 entry also shows that the arrival of piece 1 did not ask for piece 3 a second
    // time.
    EXPECT_EQ(lost_requests(), std::vector<std::string>{R"({"counter":"5/3","part":"lost"})"});
    EXPECT_EQ(received(), std::vector<std::string>{R"({"counter":"5/3","part":"lost"})"});

    EXPECT_EQ(piece("#5,3,3,cc40#c"), "abc");
    arrive(R"({"counter":5,"part":"x"})", Stream::personal, true);
    now += 3500;
    transport.timerRequestCheck(order);
    EXPECT_TRUE(transport.requestList.empty());
}

// A seated player's sync reply is split and numbered by the sync's counter; once whole, the sync
// renumbers the personal stream from 1 and its pieces' keys are gone. Its piece requests must still
// end, or the checker abandons one 12 s later and the reconnect splits the next sync reply again.
TEST_F(StreamOrderTest, PieceRequestsEndWithTheirMessageAcrossARenumberedStream) {
    struct Case {
        const char* name;
        std::vector<int> arrivals;  // piece indexes in arrival order (of a three-piece message)
        bool renumber;              // the whole message is a sync reply
    };
    const Case cases[] = {
        {"sync reply, pieces in order", {1, 2, 3}, true},
        {"sync reply, last piece first", {3, 1, 2}, true},
        {"ordinary message", {2, 3, 1}, false},
        {"first piece only, then a sync elsewhere renumbers", {2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport.requestList.clear();
        transport.requestListDel.clear();
        order.dictionary_add("0", 1005);
        // The empty first entry lets the piece indexes, which start at 1, pick their payload
        // directly.
        const char* payload[] = {"", R"({"counter":1005,"cc":1005,)", R"("part":"sync_tbl_p",)", R"("x":1})"};
        std::optional<std::string> whole;
        for (int i : c.arrivals) {
            whole = piece("#1005," + std::to_string(i) + ",3,cc1005#" + payload[i]);
            now += 40;  // a real round trip apart
        }
        // Each pass overwrites the result, so this looks at the last piece only, the one that can
        // complete the message.
        EXPECT_EQ(whole.has_value(), c.arrivals.size() == 3);
        if (whole) arrive(*whole, Stream::personal, /*pieced=*/true);
        // E falls from 1005 to 1, so a request for piece 1005/3 can no longer be ended by its
        // counter being below E. In the case with one piece, this call also drops the piece held.
        if (c.renumber) order.dictionary_add("0", 1);
        // Fourteen steps of 1 s go past the 12 s limit, so a request that never ended would be
        // returned by one of these passes.
        for (int pass = 0; pass < 14; ++pass) {  // past the 4 R at which a request is abandoned
            now += 1000;
            EXPECT_FALSE(transport.timerRequestCheck(order).has_value()) << "pass " << pass;
        }
        EXPECT_TRUE(transport.requestList.empty());
        EXPECT_TRUE(received().empty()) << "no piece was asked for";
    }
}

// A reply the server sent before it took the client's sync (held up on the way) arrives after the
// sync renumbered the stream: its old counter must not pass for a message of the new stream, or the
// client asks for "missing" messages the server never sent and, 12 s later, reconnects again.
TEST_F(StreamOrderTest, RepliesToRequestsFromBeforeAHandshakeAreOfTheOldStream) {
    struct Case {
        const char* name;
        std::int64_t sync_cc;
        std::string arrival;  // whole message, or a piece when it starts with '#'
        bool handled;
    };
    // Request counters wrap round, so a plain comparison cannot tell which is older: 99998 comes
    // before a sync numbered 3, and 2 comes after one numbered 99999.
    const Case cases[] = {
        {"reply to an older request", 2000, R"({"counter":5,"cc":1990,"part":"my_t_c"})", false},
        {"first piece of an older reply", 2000, "#5,1,2,cc1990#{\"counter\":5,", false},
        {"older across the wrap", 3, R"({"counter":5,"cc":99998,"part":"my_t_c"})", false},
        {"reply to a request sent after the sync", 2000, R"({"counter":1,"cc":2001,"part":"my_t_c"})", true},
        {"after the sync, across the wrap", 99999, R"({"counter":1,"cc":2,"part":"my_t_c"})", true},
        {"a push carries no cc", 2000, R"({"counter":1,"part":"news"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handled.clear();
        transport.requestList.clear();
        // The handshake's cc must outlast the dictionary_add that follows. Were it lost, the stale
        // counter 5 would look early against E = 1, be buffered and have 1 to 4 asked for.
        order.rebase_personal(c.sync_cc);
        order.dictionary_add("0", 1);  // the sync reply is in: the stream restarts at 1
        if (c.arrival.front() == '#')
            piece(c.arrival);
        else
            arrive(c.arrival);
        // piece() does not call the handler, so for the piece case the proof is the empty request
        // list below.
        EXPECT_EQ(handled.size(), c.handled ? 1u : 0u);
        EXPECT_TRUE(transport.requestList.empty()) << "nothing asked for";
        EXPECT_TRUE(order.zarfZakhireh.empty());
    }
}

TEST_F(StreamOrderTest, PiecesOfHandledMessagesAreDropped) {
    order.dictionary_add("0", 8);
    // Counter 7 is below E = 8, so the piece is not stored and its partner is not asked for.
    EXPECT_FALSE(piece("#7,1,2#{}"));
    EXPECT_TRUE(order.chunk_dic.empty());
    EXPECT_TRUE(transport.requestListDel.empty());
    // A one-piece message is whole at once.
    EXPECT_EQ(piece("#8,1,1#{\"a\":1}"), "{\"a\":1}");
}

TEST_F(StreamOrderTest, TableCounterReplyAsksForTheUnseenTail) {
    order.dictionary_add(kTable, 5);
    arrive_counter(7, Stream::table);  // buffers 7, asks for 5 and 6; L = 8
    transport.requestList.clear();
    now = 100000;

    struct Case {
        const char* name;
        std::int64_t l_c;
        std::vector<std::int64_t> asked;
    };
    // The cases build on each other. The first adds nothing because L is already 8, the second
    // moves L to 10, and the third therefore starts at 10 and stops at E + 50 = 55, however large
    // l_c is.
    const Case cases[] = {
        {"below L", 7, {}},
        {"two past L", 9, {8, 9}},
        {"huge: up to E + 50 only", 1000000000000, {}},
    };
    std::vector<std::int64_t> expected_huge;
    for (std::int64_t n = 10; n <= 55; ++n) expected_huge.push_back(n);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport.requestList.clear();
        order.my_table_counter_res(R"({"part":"my_t_c","l_c":)" + std::to_string(c.l_c) + R"(,"t_id":")" +
                                   std::string(kTable) + "\"}");
        std::vector<std::int64_t> asked;
        for (const auto& r : transport.requestList) {
            EXPECT_EQ(r.id, kTable);
            // The time lies 1000 ms ahead, so the checker leaves these requests alone for 4 s
            // instead of 3, and a message still on its way can end its request unsent.
            EXPECT_EQ(r.time, now + 1000);
            asked.push_back(r.cc);
        }
        EXPECT_EQ(asked, c.l_c > 1000 ? expected_huge : c.asked);
    }
    EXPECT_EQ(order.reqLose_dic[std::string(kTable)], 56);
}

TEST_F(StreamOrderTest, TableCounterRequestNamesTheExpectedCounter) {
    // The table has no expected counter yet, so there is nothing to ask about and nothing is sent.
    EXPECT_FALSE(order.my_table_counter_req(kTable));
    order.dictionary_add(kTable, 12);
    // The request takes the next cc, 71, and "t" is the clock's 5000, added when the message is
    // sent.
    transport.cc = 70;
    now = 5000;
    EXPECT_TRUE(order.my_table_counter_req(kTable));
    EXPECT_EQ(received(), std::vector<std::string>{R"({"cc":71,"counter":12,"t_id":")" + std::string(kTable) +
                                                   R"(","part":"my_t_c","t":5000})"});
}

}  // namespace
}  // namespace net

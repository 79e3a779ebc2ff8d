/*
 * Seals datagrams on the spot, passes them through read_frame, and checks how far each gets and
 * what it logs. The fixture supplies the personal key and stream id; the class here adds a table
 * id and key so both streams can be opened. Reads within a test share one StreamOrder, so a piece
 * stored by one read can be completed by the next.
 */
#include "net/inbound.h"

#include <gtest/gtest.h>

#include "net/net_test_support.h"

namespace net {
namespace {

using Kind = FrameResult::Kind;

class InboundTest : public testing::TransportFixture {
protected:
    Bytes key_table = Aes256gcm::NewKey1();
    std::string table_id = Aes256gcm::NewKey(18);

    std::string personal(std::string_view text) {
        return Aes256gcm::encrypt(text, transport.key, Aes256gcm::NewIv(), transport.sid);
    }
    FrameResult read(const std::string& datagram) {
        // Collects into the fixture's log, so its destructor also searches these lines for the
        // transport key.
        return read_frame(datagram, {transport.sid, transport.key, table_id, key_table}, order,
                          [&](std::string_view line) { log.emplace_back(line); });
    }
};

TEST_F(InboundTest, TakesEachDatagramAsFarAsTheGate) {
    struct Case {
        const char* name;
        std::string datagram;
        Kind kind;
        std::vector<std::string> log;
    };
    const std::string tampered = [&] {
        std::string d = personal(R"({"part":"x"})");
        // Swaps in a character that differs from whatever stood there, so the datagram is certain
        // to change.
        d[50] = d[50] == 'A' ? 'B' : 'A';
        return d;
    }();
    // A header parse error logs two lines; a header that is neither an error nor a piece logs
    // none, and nor do too_short and unknown_stream drops.
    const Case cases[] = {
        {"whole", personal(R"({"part":"tables","counter":1})"), Kind::message, {}},
        {"bad json", personal(R"({"part":)"), Kind::bad_json, {}},
        {"piece header error", personal("#1x,1,2#{}"), Kind::dropped,
         {std::string(kChunkErrorLine), "chunk counter is not a number: '1x'"}},
        {"piece header invalid", personal("#1,1,2,xx5#{}"), Kind::dropped, {}},
        {"tag does not verify", tampered, Kind::dropped, {"datagram tag does not verify"}},
        {"header only", transport.sid + std::string(48, 'A'), Kind::dropped, {}},
        {"another stream", Aes256gcm::encrypt("{}", key_table, Aes256gcm::NewIv(), Aes256gcm::NewKey(18)), Kind::dropped, {}},
    };
    for (const auto& c : cases) {
        log.clear();
        const auto r = read(c.datagram);
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST_F(InboundTest, PiecesComeOutAsOneMessageFromTheirStream) {
    // The header's second number is the piece's position, so this tail arrives first and waits;
    // the next read supplies the text that goes in front of it.
    EXPECT_EQ(read(personal(R"(#1,2,2,cc7#"part":"rank_1"})")).kind, Kind::incomplete);
    const auto r = read(personal(R"(#1,1,2,cc7#{"counter":1,"cc":7,)"));
    ASSERT_EQ(r.kind, Kind::message);
    EXPECT_EQ(r.frame->text, R"({"counter":1,"cc":7,"part":"rank_1"})");
    EXPECT_EQ(r.frame->message.part, "rank_1");
    EXPECT_TRUE(r.frame->arrival.pieced);
    EXPECT_EQ(r.frame->arrival.stream, Stream::personal);

    // An unpieced datagram under table_id and key_table skips reassembly, so pieced stays false.
    const auto t = read(Aes256gcm::encrypt(R"({"part":"card","counter":3})", key_table, Aes256gcm::NewIv(), table_id));
    ASSERT_EQ(t.kind, Kind::message);
    EXPECT_EQ(t.frame->arrival.stream, Stream::table);
    EXPECT_FALSE(t.frame->arrival.pieced);
}

}  // namespace
}  // namespace net

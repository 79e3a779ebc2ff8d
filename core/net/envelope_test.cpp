/*
 * Checks opening in two ways: stored vectors must decrypt to their plaintext, and datagrams sealed
 * here with fresh keys must reach the right stream or give the expected Drop. The fixture holds a
 * session key and a table key with their ids, and sealed() takes tag and key separately, so a case
 * can pair them rightly or cross them.
 */
#include "net/envelope.h"

#include <gtest/gtest.h>

#include "net/aes256gcm.h"
#include "net/test_vectors.h"

namespace net {
namespace {

using testing::envelope_vectors;
using testing::without_trailing_nuls;

TEST(Envelope, OpensEveryVectorOnTheSessionStreamAndDropsTheEmptyOne) {
    for (const auto& v : envelope_vectors()) {
        const auto r = open_inbound(v.datagram, {.sid = v.sid, .key = v.key});
        if (v.datagram.size() == kEnvelopeHeaderSize) {
            EXPECT_FALSE(r);
            EXPECT_EQ(r.drop, Drop::too_short);
            continue;
        }
        // ASSERT rather than EXPECT, since the lines below dereference r.opened.
        ASSERT_TRUE(r) << describe(r.drop);
        EXPECT_EQ(r.opened->stream, Stream::personal);
        EXPECT_EQ(r.opened->text, without_trailing_nuls(v.plaintext));
    }
}

// GoogleTest builds a new fixture for each test, so keys and ids are not shared between tests.
// Both ids must be 24 characters, the base64 length of 18 bytes, because open_inbound compares
// them with the first 24 characters of the datagram.
class InboundKeysTest : public ::testing::Test {
protected:
    Bytes key = Aes256gcm::NewKey1();
    Bytes key_table = Aes256gcm::NewKey1();
    std::string sid = Aes256gcm::NewKey(18);
    std::string table = Aes256gcm::NewKey(18);

    std::string sealed(const std::string& tag, const Bytes& k, std::string_view text = "{\"part\":\"x\"}") {
        return Aes256gcm::encrypt(text, k, Aes256gcm::NewIv(), tag);
    }
};

TEST_F(InboundKeysTest, ChoosesTheKeyByStreamTag) {
    struct Case {
        const char* name;
        std::string datagram;
        std::string table_id;
        std::optional<Stream> stream;
        Drop drop;
    };
    // The malformed rows are long enough to reach the check they aim at: the bad nonce row has 24
    // + 24 + 28 = 76 characters, past the limit of 72. The 73-character row also passes the length
    // check, but its body, a lone 'A', is not valid base64.
    const Case cases[] = {
        {"personal", sealed(sid, key), table, Stream::personal, {}},
        {"current table", sealed(table, key_table), table, Stream::table, {}},
        {"table while at no table", sealed(table, key_table), "", std::nullopt, Drop::unknown_stream},
        {"another table", sealed(Aes256gcm::NewKey(18), key_table), table, std::nullopt, Drop::unknown_stream},
        {"table tag sealed with session key", sealed(table, key), table, std::nullopt, Drop::bad_tag},
        {"73 characters reach decryption", sealed(sid, key).substr(0, 72) + "A", table, std::nullopt, Drop::bad_body},
        {"header only", sid + std::string(48, 'A'), table, std::nullopt, Drop::too_short},
        {"bad nonce", sid + std::string(24, '!') + std::string(28, 'A'), table, std::nullopt, Drop::bad_nonce},
        {"bad body", sealed(sid, key) + "*", table, std::nullopt, Drop::bad_body},
    };
    for (const auto& c : cases) {
        const auto r = open_inbound(c.datagram, {sid, key, c.table_id, key_table});
        EXPECT_EQ(r.opened.has_value(), c.stream.has_value()) << c.name;
        if (r && c.stream) {
            EXPECT_EQ(r.opened->stream, *c.stream) << c.name;
        }
        if (!r) {
            EXPECT_EQ(r.drop, c.drop) << c.name << ": " << describe(r.drop);
        }
    }
}

// The tag matches the table id, so the stream is known; the empty key then fails the size check in
// open_with_key before anything is decoded.
TEST_F(InboundKeysTest, TableStreamWithoutAKeyIsDropped) {
    const auto r = open_inbound(sealed(table, key_table), {sid, key, table, {}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.drop, Drop::no_key);
}

}  // namespace
}  // namespace net

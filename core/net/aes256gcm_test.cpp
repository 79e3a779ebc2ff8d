/*
 * Checks the cipher against shared envelope vectors, then its refusals, its random values and its
 * hex helpers. Decryption is given the datagram from offset 48, past the stream tag and nonce,
 * with the nonce passed separately. Two tests look at state that outlives a call: the cipher
 * context kept between messages, and the nonce pool, which has to survive threads and a fork
 * without repeating.
 */
#include "net/aes256gcm.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "net/test_vectors.h"

namespace net {
namespace {

using testing::envelope_vectors;
using testing::without_trailing_nuls;

TEST(Aes256gcm, SealsEveryVectorByteForByteAndOpensItBack) {
    for (const auto& v : envelope_vectors()) {
        SCOPED_TRACE(v.datagram.substr(0, 24));
        // Key and nonce are fixed by the vector, so the output is deterministic and can be
        // compared as a whole.
        EXPECT_EQ(Aes256gcm::encrypt(v.plaintext, v.key, v.iv, v.sid), v.datagram);
        const auto opened = Aes256gcm::decrypt(std::string_view(v.datagram).substr(48), v.key, v.iv);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, without_trailing_nuls(v.plaintext));
    }
}

TEST(Aes256gcm, RefusesWrongLengthsWithAnEmptyText) {
    const Bytes key = Aes256gcm::NewKey1(), iv = Aes256gcm::NewIv();
    const std::string sid(24, 'A');
    // Each call spoils one argument and keeps the others valid: a 31-byte key, then a 12-byte
    // nonce, then a 5-character stream tag.
    EXPECT_EQ(Aes256gcm::encrypt("{}", Bytes(31), iv, sid), "");
    EXPECT_EQ(Aes256gcm::encrypt("{}", key, Bytes(12), sid), "");
    EXPECT_EQ(Aes256gcm::encrypt("{}", key, iv, "short"), "");
}

TEST(Aes256gcm, FreshNoncesGiveDifferentDatagramsThatOpenToTheSameText) {
    const Bytes key = Aes256gcm::NewKey1();
    // 18 random bytes encode to exactly 24 characters without padding, the length encrypt()
    // demands.
    const std::string sid = Aes256gcm::NewKey(18);
    const Bytes iv1 = Aes256gcm::NewIv(), iv2 = Aes256gcm::NewIv();
    const auto a = Aes256gcm::encrypt("{\"cc\":5}", key, iv1, sid);
    const auto b = Aes256gcm::encrypt("{\"cc\":5}", key, iv2, sid);
    EXPECT_NE(a, b);
    EXPECT_EQ(Aes256gcm::decrypt(std::string_view(a).substr(48), key, iv1), "{\"cc\":5}");
    EXPECT_EQ(Aes256gcm::decrypt(std::string_view(b).substr(48), key, iv2), "{\"cc\":5}");
}

TEST(Aes256gcm, DecryptFailsOnATamperedTagBodyOrBadBase64) {
    const auto v = envelope_vectors().at(3);
    std::string body = v.datagram.substr(48);
    // Swaps in another letter of the base64 alphabet, so the text changes without gaining a
    // foreign character.
    const auto flip = [](std::string s, std::size_t at) {
        s[at] = s[at] == 'A' ? 'B' : 'A';
        return s;
    };
    EXPECT_FALSE(Aes256gcm::decrypt(flip(body, 3), v.key, v.iv).has_value());   // tag
    EXPECT_FALSE(Aes256gcm::decrypt(flip(body, 30), v.key, v.iv).has_value());  // ciphertext
    // One character short of the tag field, so it fails before any decryption.
    EXPECT_FALSE(Aes256gcm::decrypt(body.substr(0, 23), v.key, v.iv).has_value());
    EXPECT_FALSE(Aes256gcm::decrypt(body + "!", v.key, v.iv).has_value());
    // The text is intact here; the wrong key alone must make verification fail.
    EXPECT_FALSE(Aes256gcm::decrypt(body, Aes256gcm::NewKey1(), v.iv).has_value());
}

// The thread's cipher context is kept between messages: switching keys and directions, or a tag that
// did not verify, must leave every later message sealed and opened exactly as by a fresh context.
TEST(Aes256gcm, KeptContextSwitchesKeysAndRecoversFromABadTag) {
    const auto vectors = envelope_vectors();
    ASSERT_GE(vectors.size(), 2u);
    // The second round puts the first vector right after the last one, so that change of key is
    // covered too.
    for (int round = 0; round < 2; ++round)
        for (const auto& v : vectors) {
            SCOPED_TRACE(v.datagram.substr(0, 24));
            std::string bad(v.datagram.substr(48));
            // The text begins with the tag, so index 0 damages the tag and leaves the ciphertext
            // alone. The bad message goes first so that the sealing and opening below follow
            // directly on a failure.
            bad[0] = bad[0] == 'A' ? 'B' : 'A';
            EXPECT_FALSE(Aes256gcm::decrypt(bad, v.key, v.iv).has_value());
            EXPECT_EQ(Aes256gcm::encrypt(v.plaintext, v.key, v.iv, v.sid), v.datagram);
            const auto opened = Aes256gcm::decrypt(std::string_view(v.datagram).substr(48), v.key, v.iv);
            ASSERT_TRUE(opened.has_value());
            EXPECT_EQ(*opened, without_trailing_nuls(v.plaintext));
        }
}

// Nonces come from a pool: none may come twice, in a thread, across threads, or in a forked child.
TEST(Aes256gcm, NoncesNeverRepeatAcrossThreadsOrAFork) {
    std::set<Bytes> seen;
    // At 64 nonces a fill, 500 cross several refills. Run alone, the test also leaves 12 unspent
    // in the pool, which the forked child then inherits.
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(seen.insert(Aes256gcm::NewIv()).second);
    std::vector<Bytes> other;
    // The second thread fills a pool of its own. It is joined before its list is read, so the
    // vector needs no lock.
    std::thread([&] {
        for (int i = 0; i < 500; ++i) other.push_back(Aes256gcm::NewIv());
    }).join();
    for (const auto& n : other) EXPECT_TRUE(seen.insert(n).second);

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child draws one nonce, sends it through the pipe and leaves by _exit, which skips
        // the exit handlers and the rest of the test run.
        const Bytes n = Aes256gcm::NewIv();
        const bool ok = ::write(pipe_fds[1], n.data(), n.size()) == static_cast<ssize_t>(n.size());
        ::_exit(ok ? 0 : 1);
    }
    Bytes from_child(16);
    ASSERT_EQ(::read(pipe_fds[0], from_child.data(), from_child.size()), 16);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    // The parent's next nonce goes into the set first. It is the one a child still using the
    // copied pool would have sent, so a repeat shows up in the following insert.
    EXPECT_TRUE(seen.insert(Aes256gcm::NewIv()).second);
    EXPECT_TRUE(seen.insert(from_child).second) << "the child repeated a nonce of its parent's pool";
}

TEST(Aes256gcm, ConverPutsTheTagAfterTheCiphertext) {
    const Bytes tag(16, 0xAB), ct{1, 2, 3};
    const auto joined = Aes256gcm::conver(base64_encode(tag) + base64_encode(ct));
    ASSERT_TRUE(joined.has_value());
    // The tag came first in the text and ends up last: 3 ciphertext bytes followed by 16 tag
    // bytes.
    EXPECT_EQ(*joined, (Bytes{1, 2, 3, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB,
                              0xAB, 0xAB, 0xAB}));
}

TEST(Aes256gcm, RandomValuesHaveTheirSizes) {
    EXPECT_EQ(Aes256gcm::NewKey(18).size(), 24u);
    EXPECT_EQ(Aes256gcm::NewKey_(7).size(), 7u);
    EXPECT_EQ(Aes256gcm::NewKey1().size(), 32u);
    EXPECT_EQ(Aes256gcm::NewIv().size(), 16u);
    // Two independent 256-bit draws are equal only with negligible probability, so a match means
    // the generator is not being used.
    EXPECT_NE(Aes256gcm::NewKey1(), Aes256gcm::NewKey1());
}

TEST(Aes256gcm, HexConversions) {
    EXPECT_EQ(Aes256gcm::toHex(Bytes{0x00, 0x0f, 0xab, 0xff}), "000FABFF");
    // Digits of both cases are accepted, even mixed within one text.
    EXPECT_EQ(Aes256gcm::HexToByte("000fABff"), (Bytes{0x00, 0x0f, 0xab, 0xff}));
    EXPECT_FALSE(Aes256gcm::HexToByte("abc").has_value());
    EXPECT_FALSE(Aes256gcm::HexToByte("zz").has_value());
    EXPECT_EQ(Aes256gcm::toHex(std::string_view("Az\n")), "417a0a");
    EXPECT_EQ(Aes256gcm::toHex(std::string_view("\xd8\xb3")), "633");  // U+0633, three digits
}

}  // namespace
}  // namespace net

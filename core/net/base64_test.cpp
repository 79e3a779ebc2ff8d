/*
 * Checks that bytes survive encoding and decoding unchanged and that near misses of valid base64
 * are refused.
 */
#include "net/base64.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(Base64, RoundTripsEveryLengthModuloThree) {
    // Lengths 0, 1, 2, 3 and 16 cover each remainder modulo three.
    for (const Bytes& b : {Bytes{}, Bytes{0xff}, Bytes{1, 2}, Bytes{1, 2, 3}, Bytes(16, 0x5a)}) {
        const auto text = base64_encode(b);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(base64_decode(text), b) << text;
    }
    EXPECT_EQ(base64_encode(Bytes(16, 0)), "AAAAAAAAAAAAAAAAAAAAAA==");
}

TEST(Base64, RejectsWhatIsNotStrictStandardBase64) {
    // "AA==AAAA" has valid groups but padding in the middle; "QUJ=" leaves an unused bit set.
    for (const char* bad : {"A", "AAA", "AAAAA", "AA=A", "A===", "====", "AAA-", "AA_A", " AAAA", "AAAA\n",
                            "QR==",  // unused bits set: only "QQ==" means 0x41
                            "QUJ=", "AA==AAAA"}) {
        EXPECT_FALSE(base64_decode(bad).has_value()) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace net

/*
 * Runs parse_chunk_header over a table of texts and compares the verdict and, for accepted pieces,
 * the fields. The rows mark the line between invalid and error: a count of 257 parses but is out
 * of range, while 99999999999 does not fit an int and is an error.
 */
#include "net/chunk_header.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Kind = ChunkParse::Kind;

TEST(ChunkHeader, ReadsPiecesAndRejectsEverythingElse) {
    struct Case {
        std::string_view text;
        Kind kind;
        // The defaults let a row that expects no piece give only its text and kind.
        std::int64_t counter = 0;
        int index = 0, count = 0;
        std::optional<std::int64_t> cc = std::nullopt;
        std::string_view payload = {};
    };
    const Case cases[] = {
        {"#12,1,3#{\"part\":", Kind::piece, 12, 1, 3, std::nullopt, "{\"part\":"},
        {"#12,3,3,cc77#}", Kind::piece, 12, 3, 3, 77, "}"},
        {"#5,1,1##x", Kind::piece, 5, 1, 1, std::nullopt, "#x"},
        {"#12,1,3,xx5#{}", Kind::invalid},  // fourth item must be "cc" + number
        {"#12,1#{}", Kind::invalid},
        {"#12,1,3,cc5,9#{}", Kind::invalid},
        {"#12,0,3#{}", Kind::invalid},    // index outside 1..count
        {"#12,4,3#{}", Kind::invalid},
        {"#12,1,0#{}", Kind::invalid},    // count bounded
        {"#12,1,257#{}", Kind::invalid},
        {"#12,1,256#{}", Kind::piece, 12, 1, 256, std::nullopt, "{}"},
        {"#1x,1,3#{}", Kind::error},      // numbers that do not parse
        {"#12,,3#{}", Kind::error},
        {"#12,1,3,cc#{}", Kind::error},
        {"#12,1,99999999999#{}", Kind::error},
        {"#12,1,3{}", Kind::error},       // no closing '#'
        {"{}", Kind::invalid},
    };
    for (const auto& c : cases) {
        const auto r = parse_chunk_header(c.text);
        EXPECT_EQ(r.kind, c.kind) << c.text << " " << r.message;
        if (r.kind == Kind::error) {
            EXPECT_FALSE(r.message.empty()) << c.text;
        }
        // EXPECT_EQ does not end the test, so a row with the wrong kind still gets here; comparing
        // its fields would only add noise.
        if (r.kind != Kind::piece || c.kind != Kind::piece) continue;
        EXPECT_EQ(r.piece.counter, c.counter) << c.text;
        EXPECT_EQ(r.piece.index, c.index) << c.text;
        EXPECT_EQ(r.piece.count, c.count) << c.text;
        // An absent cc equals only an absent cc, so a parsed 0 would not pass for it.
        EXPECT_EQ(r.piece.cc, c.cc) << c.text;
        EXPECT_EQ(r.piece.payload, c.payload) << c.text;
    }
}

}  // namespace
}  // namespace net

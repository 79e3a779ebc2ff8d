/*
 * Checks the exact text Request writes, and that awkward strings still parse back.
 */
#include "net/request.h"

#include <gtest/gtest.h>

#include "net/record.h"

namespace net {
namespace {

TEST(Request, WritesCompactKeySequences) {
    EXPECT_EQ(Request().num("cc", 7).str("part", "sync").open(), R"({"cc":7,"part":"sync")");
    EXPECT_EQ(Request().num("cc", 7).str("part", "time").complete(), R"({"cc":7,"part":"time"})");
    EXPECT_EQ(Request().num("counter", -3L).str("id", "T\"1").str("part", "lost").complete(),
              R"({"counter":-3,"id":"T\"1","part":"lost"})");
    EXPECT_EQ(Request().num("cc", 1).raw("rules", R"({"a":1})").complete(), R"({"cc":1,"rules":{"a":1}})");
}

TEST(Request, StringsAndUserTextStayValidJson) {
    // The space after \x01 matters: a hex digit there would become part of the escape.
    const std::string nasty = "line1\nline2\t\"q\" \\ \x01 سلام";
    const auto text = Request().num("cc", 3).str("plain", nasty).text("typed", nasty).complete();
    const auto j = parse_object(text);
    ASSERT_TRUE(j.has_value()) << text;
    // str escapes the line break so that parsing restores it; text writes an escaped backslash
    // before the n, so parsing gives two characters.
    EXPECT_EQ(j->at("plain").get<std::string>(), nasty);
    // User text keeps its break as backslash + n for the chat display to turn back.
    EXPECT_EQ(j->at("typed").get<std::string>(), "line1\\nline2\t\"q\" \\ \x01 سلام");
    // With newLine false the break is dropped and nothing takes its place.
    EXPECT_EQ(Request().num("cc", 3).text("t", "a\nb", false).complete(), R"({"cc":3,"t":"ab"})");
}

}  // namespace
}  // namespace net

#include "net/json_text.h"

#include <gtest/gtest.h>

#include "net/json_helper.h"
#include "net/record.h"

namespace net {
namespace {

TEST(JsonText, FormCheckEscapesForARequestString) {
    struct Case {
        std::string_view in;
        bool newLine;
        std::string_view out;
    };
    const Case cases[] = {
        {"a\"b\\c", true, "a\\\"b\\\\c"},
        {"one\ntwo", true, "one\\\\ntwo"},
        {"one\ntwo", false, "onetwo"},
        {"tab\there\r", true, "tab\\there\\r"},
        {std::string_view("\x01\x1f", 2), true, "\\u0001\\u001f"},
        {"سلام 🎉", true, "سلام 🎉"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonFormCheck(c.in, c.newLine), c.out) << c.in;
}

TEST(JsonText, FormCheckedTextSurvivesTheRoundTripToDisplay) {
    const std::string typed = "he said \"hi\"\n\tok\x02";
    const auto request = "{\"msg\":\"" + jsonFormCheck(typed, true) + "\"}";
    const auto parsed = parse_object(request);
    ASSERT_TRUE(parsed.has_value()) << request;
    // The line break travels as backslash + n and comes back on display; other escapes unwind in JSON.
    EXPECT_EQ(json_to_msg(parsed->at("msg").get<std::string>()), "he said \"hi\"\n\tok\x02");
}

TEST(JsonText, ToMsgAndRemoveNewLine) {
    EXPECT_EQ(json_to_msg("a\\nb"), "a\nb");
    EXPECT_EQ(json_to_msg("a\\xb"), "ab");
    EXPECT_EQ(json_to_msg("ab\\"), "ab");
    EXPECT_EQ(remove_new_line("a\nb\n"), "ab");
}

struct Row {
    std::string name;
    int seat = 0;
};
NET_RECORD(Row, name, seat)

TEST(JsonHelper, WrapsArraysInItems) {
    const std::vector<Row> rows{{"a", 1}, {"b", 2}};
    const auto text = jsonHelper::ToJson(rows);
    EXPECT_EQ(text, R"({"Items":[{"name":"a","seat":1},{"name":"b","seat":2}]})");
    const auto back = jsonHelper::FromJson<Row>(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, "b");
    EXPECT_EQ(jsonHelper::FromJson<std::string>(R"({"Items":["x",3,"z"]})"), (std::vector<std::string>{"x", "", "z"}));
    EXPECT_TRUE(jsonHelper::FromJson<Row>("[1,2]").empty());
    EXPECT_NE(jsonHelper::ToJson(rows, true).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace net

/*
 * Checks the text helpers by exact output and by round trips through parse_object, then
 * jsonHelper's array wrapper on a small record. The round trips show how the two line feed
 * treatments differ once parsed. append_json_escaped gives back the typed text, while
 * jsonFormCheck leaves a backslash and n in the value.
 */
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

TEST(JsonText, EscapedTextComesBackAsTyped) {
    // A chat line: quotes, backslashes, a line break, a tab and a control byte, as JSON escapes them.
    const std::string typed = "he said \"hi\" a\\b\n\tok\x02";
    std::string request = "{\"msg\":\"";
    append_json_escaped(request, typed);
    request += "\"}";
    const auto parsed = parse_object(request);
    ASSERT_TRUE(parsed.has_value()) << request;
    EXPECT_EQ(parsed->at("msg").get<std::string>(), typed);
    // The forms' fields keep a line break as backslash + n in the value.
    const auto form = parse_object("{\"d\":\"" + jsonFormCheck("a\nb", true) + "\"}");
    ASSERT_TRUE(form.has_value());
    // The expected literal is four characters: a, backslash, n, b.
    EXPECT_EQ(form->at("d").get<std::string>(), "a\\nb");
}

TEST(JsonText, RemoveNewLine) { EXPECT_EQ(remove_new_line("a\nb\n"), "ab"); }

struct Row {
    std::string name;
    int seat = 0;
};
NET_RECORD(Row, name, seat)

TEST(JsonHelper, WrapsArraysInItems) {
    const std::vector<Row> rows{{"a", 1}, {"b", 2}};
    const auto text = jsonHelper::ToJson(rows);
    // An exact text match works because the writer keeps the declared key order, name before seat.
    EXPECT_EQ(text, R"({"Items":[{"name":"a","seat":1},{"name":"b","seat":2}]})");
    const auto back = jsonHelper::FromJson<Row>(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].name, "b");
    // The 3 is not a string, so index 1 keeps an empty default and z stays at index 2.
    EXPECT_EQ(jsonHelper::FromJson<std::string>(R"({"Items":["x",3,"z"]})"), (std::vector<std::string>{"x", "", "z"}));
    // A bare array is valid JSON but not an object, so parse_object refuses it and the list stays
    // empty.
    EXPECT_TRUE(jsonHelper::FromJson<Row>("[1,2]").empty());
    // The compact form has no line break, so finding one shows that prettyPrint took effect.
    EXPECT_NE(jsonHelper::ToJson(rows, true).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace net

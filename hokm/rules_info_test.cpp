/*
 * Tests the rule record's JSON forms in both directions, along with the range checks and the
 * quick-play rules. sample() supplies a record in which every member differs from its default, so
 * a member lost on the way shows up as a mismatch. request() puts the output of
 * write_request_members() between the members that surround it, and that text is first compared
 * literally and then read back by form.
 */
#include "hokm/rules_info.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace hokm {
namespace {

// Stands in for the client's request builder: compact key sequence, user text with quotes and
// backslashes escaped and line breaks dropped.
struct TextBuilder {
    // The opening brace is there from the start, so key() takes a length above 1 to mean that a
    // member precedes and a comma is needed.
    std::string body = "{";
    void key(const char* k) {
        if (body.size() > 1) body += ',';
        body += '"';
        body += k;
        body += "\":";
    }
    void num(const char* k, int v) {
        key(k);
        body += std::to_string(v);
    }
    void str(const char* k, std::string_view v) {
        key(k);
        body += '"';
        body += v;
        body += '"';
    }
    void text(const char* k, std::string_view v, bool newLine) {
        key(k);
        body += '"';
        for (char ch : v) {
            // With newLine false, as write_request_members() passes it, a line break vanishes and
            // the words on either side of it close up.
            if (ch == '\n' || ch == '\r') {
                if (newLine) body += "\\n";
                continue;
            }
            if (ch == '"' || ch == '\\') body += '\\';
            body += ch;
        }
        body += '"';
    }
};

// The quotes and line break in the title and the backslash in desc exercise escaping as well.
hokm_Rules_Info sample() {
    hokm_Rules_Info r;
    r.title = "Friday \"night\"\nclub";
    r.desc = "a\\b";
    r.level = 2;
    r.dast_count = 7;
    r.timeg = 20;
    r.min_level = 3;
    r.join_state = 1;
    r.koot_d6 = true;
    r.r = false;
    r.sna = true;
    r._6655 = true;
    return r;
}

// The leading cc and trailing part check the commas at both joins. The closing brace is added here
// because the builder does not write it.
std::string request(RulesForm form, const hokm_Rules_Info& r) {
    TextBuilder b;
    b.num("cc", 9);
    write_request_members(form, r, b);
    b.str("part", "x");
    return b.body + ",\"t\":1}";
}

TEST(RulesObject, WritesEveryMemberInOrder) {
    EXPECT_EQ(rules_text(hokm_Rules_Info{}),
              R"({"title":"","desc":"","level":0,"dast_count":3,"timeg":15,"min_level":2,"join_state":0,)"
              R"("koot_d6":false,"r":true,"sna":false,"_6655":false})");
    EXPECT_EQ(rules_text(sample()),
              R"({"title":"Friday \"night\"\nclub","desc":"a\\b","level":2,"dast_count":7,"timeg":20,)"
              R"("min_level":3,"join_state":1,"koot_d6":true,"r":false,"sna":true,"_6655":true})");
}

TEST(RulesObject, RoundTrips) {
    hokm_Rules_Info persian = sample();
    persian.title = "میز \u200c دوستان";
    for (const auto& r : {hokm_Rules_Info{}, sample(), persian}) EXPECT_EQ(parse_rules(rules_text(r)), r);
}

TEST(RulesRequests, MembersInTheirOrder) {
    const hokm_Rules_Info r = sample();
    EXPECT_EQ(request(RulesForm::table_get, r),
              R"({"cc":9,"level":2,"dast_count":7,"time":20,"title":"Friday \"night\"club","desc":"a\\b",)"
              R"("min_l":3,"join_s":1,"sna":1,"koot_d6":1,"_6655":1,"game":"hokm","r":0,"part":"x","t":1})");
    EXPECT_EQ(request(RulesForm::rules, r),
              R"({"cc":9,"level":2,"dast_count":7,"time":20,"sna":1,"koot_d6":1,"_6655":1,"r":0,"part":"x","t":1})");
    EXPECT_EQ(request(RulesForm::t_info, r),
              R"({"cc":9,"title":"Friday \"night\"club","desc":"a\\b","min_level":3,"join_state":1,"part":"x","t":1})");
}

TEST(RulesRequests, ReadBackWhatTheyCarry) {
    hokm_Rules_Info r = sample();
    const hokm_Rules_Info d;
    hokm_Rules_Info sent = r;
    sent.title = "Friday \"night\"club";  // line breaks do not travel in requests

    // This form carries all eleven members, so just the title's line break is lost; cc, game, part
    // and t have no entry in its field table and are skipped.
    EXPECT_EQ(parse_rules(request(RulesForm::table_get, r), RulesForm::table_get), sent);

    hokm_Rules_Info rules_only = d;
    rules_only.level = r.level, rules_only.dast_count = r.dast_count, rules_only.timeg = r.timeg;
    rules_only.sna = r.sna, rules_only.koot_d6 = r.koot_d6, rules_only._6655 = r._6655, rules_only.r = r.r;
    EXPECT_EQ(parse_rules(request(RulesForm::rules, r), RulesForm::rules), rules_only);

    hokm_Rules_Info info_only = d;
    info_only.title = sent.title, info_only.desc = r.desc;
    info_only.min_level = r.min_level, info_only.join_state = r.join_state;
    EXPECT_EQ(parse_rules(request(RulesForm::t_info, r), RulesForm::t_info), info_only);

    // A form's reader leaves the members it does not carry as they were.
    hokm_Rules_Info table = sample();
    // The rules form has no title key, so the title in this text is ignored.
    ASSERT_TRUE(read_rules(RulesForm::rules, R"({"cc":1,"level":0,"title":"no"})", table));
    EXPECT_EQ(table.level, 0);
    EXPECT_EQ(table.title, sample().title);
}

TEST(RulesObject, ReadsFromASnapshot) {
    const auto r = parse_rules(
        R"({"host_id":"u1","status":99,"title":"t","dast_count":5,"timeg":25,"sna":true,"c_0":"14,2","_6655":true})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "t");
    EXPECT_EQ(r->dast_count, 5);
    EXPECT_EQ(r->timeg, 25);
    EXPECT_TRUE(r->sna);
    EXPECT_TRUE(r->_6655);

    nlohmann::ordered_json snapshot = {{"host_id", "u1"}};
    write_rules_members(sample(), snapshot);
    // The eleven members of the record plus host_id.
    EXPECT_EQ(snapshot.size(), 12u);
    EXPECT_EQ(snapshot.begin().key(), "host_id");
    hokm_Rules_Info back;
    // Converting to plain json sorts the keys, which does not matter because reading finds members
    // by name.
    read_rules_json(RulesForm::object, nlohmann::json(snapshot), back);
    EXPECT_EQ(back, sample());
}

TEST(RulesObject, SurvivesGarbage) {
    // An array, null, 17 and a quoted string are valid JSON but not objects, and the extra brace
    // after a complete object makes the whole text fail.
    for (const char* text : {"", "x", "{", "[]", "null", "17", "\"{}\"", "{\"level\":}", "{\"a\":1}}", "\xff\xfe"})
        EXPECT_FALSE(parse_rules(text)) << text;

    // Wrong types and out-of-range numbers keep what was there.
    const auto r = parse_rules(
        R"({"title":5,"desc":null,"level":"2","dast_count":3.5,"timeg":1e10,"min_level":-3000000000,)"
        R"("join_state":[1],"koot_d6":2,"r":"true","sna":{},"_6655":"1"})");
    ASSERT_TRUE(r);
    // The text is a valid object, so parsing succeeds while all eleven values are refused: 3.5 has
    // a fraction, 1e10 and -3000000000 do not fit an int, and a flag may be neither 2 nor text.
    EXPECT_EQ(*r, hokm_Rules_Info{});

    // Integral floats and 0/1 flags are taken; a repeated key means its last value.
    const auto lenient = parse_rules(R"({"dast_count":5.0,"sna":1,"r":0,"level":1,"level":4})");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->dast_count, 5);
    EXPECT_TRUE(lenient->sna);
    EXPECT_FALSE(lenient->r);
    EXPECT_EQ(lenient->level, 4);
}

TEST(Rules, GoalTurnAndRanges) {
    hokm_Rules_Info r;
    EXPECT_EQ(goal_of(r), 3);
    EXPECT_EQ(turn_seconds(r), 15);
    EXPECT_TRUE(in_range(r, 1));
    EXPECT_FALSE(in_range(r, 0));  // level 0 needs one stake row

    struct Bad {
        int hokm_Rules_Info::*member;
        int value;
    };
    for (const Bad& b : {Bad{&hokm_Rules_Info::dast_count, 0}, Bad{&hokm_Rules_Info::dast_count, 8},
                         Bad{&hokm_Rules_Info::timeg, 9}, Bad{&hokm_Rules_Info::timeg, 31},
                         Bad{&hokm_Rules_Info::min_level, 0}, Bad{&hokm_Rules_Info::min_level, 15},
                         Bad{&hokm_Rules_Info::join_state, 3}, Bad{&hokm_Rules_Info::level, -1}}) {
        // Starting from defaults leaves one member out of range at a time, and five stake rows
        // keep the default level 0 valid, so the failure comes from the member under test.
        hokm_Rules_Info x;
        x.*b.member = b.value;
        EXPECT_FALSE(in_range(x, 5)) << b.value;
    }
    r.dast_count = 9, r.timeg = 99;
    EXPECT_EQ(goal_of(r), 7);
    EXPECT_EQ(turn_seconds(r), 30);
}

TEST(Rules, QuickPlayFixesItsRules) {
    // sample() has other values in all seven members that quick play fixes, so each overwrite
    // shows.
    const hokm_Rules_Info q = quick_play_rules(sample());
    hokm_Rules_Info want = sample();
    want._6655 = false, want.r = true, want.koot_d6 = false, want.min_level = 2, want.join_state = kJoinClosed;
    want.title.clear(), want.desc.clear();
    EXPECT_EQ(q, want);
}

}  // namespace
}  // namespace hokm

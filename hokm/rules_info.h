#pragma once

// A table's rule set and the forms in which it travels:
//  - the object form: the record's members by name, in declaration order, flags as booleans (the
//    `rules` and `t_info` events, the table snapshot, the creation form's rules text);
//  - the `table_get`, `rules` and `t_info` requests, which carry some of the members under their
//    own keys, flags as 0/1.
// Reading is lenient and never throws: a member that is absent or of the wrong type is left as it
// was. Ranges are not checked on reading (the server validates; see in_range).

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hokm {

struct hokm_Rules_Info {
    std::string title;     // table name
    std::string desc;      // table statement
    int level = 0;         // row of the stake table
    int dast_count = 3;    // hands to win the game, 1..7
    int timeg = 15;        // seconds per move, 10..30
    int min_level = 2;     // minimum player level to join, 1..14
    int join_state = 0;    // 0 all, 1 private, 2 closed
    bool koot_d6 = false;  // kot dast six
    bool r = true;         // hakem (and partners) by the ace deal; false: chosen partners
    bool sna = false;      // the no-trump modes Saras, Naras, Taknaras may be chosen
    bool _6655 = false;    // six-six becomes five-five

    bool operator==(const hokm_Rules_Info&) const = default;
};

inline constexpr int kMinGoal = 1, kMaxGoal = 7;
inline constexpr int kMinTurnSeconds = 10, kMaxTurnSeconds = 30;
inline constexpr int kMinJoinLevel = 1, kMaxJoinLevel = 14;
inline constexpr int kJoinAll = 0, kJoinPrivate = 1, kJoinClosed = 2;

// Hands a team needs to win the game.
int goal_of(const hokm_Rules_Info& rules);
// Length of every turn.
int turn_seconds(const hokm_Rules_Info& rules);

// Every member within its range; `stake_rows` is the number of rows of the stake table.
bool in_range(const hokm_Rules_Info& rules, int stake_rows);

// Quick-play tables play under fixed rules whatever the record says.
hokm_Rules_Info quick_play_rules(hokm_Rules_Info rules);

enum class RulesForm { object, table_get, rules, t_info };

// Reads the members `form` carries from a JSON object; false (and `into` untouched) unless `text`
// is one. Keys the form does not carry are ignored, so a snapshot can be read as it is.
bool read_rules(RulesForm form, std::string_view text, hokm_Rules_Info& into);
void read_rules_json(RulesForm form, const nlohmann::json& object, hokm_Rules_Info& into);
// The same from defaults; nullopt unless `text` is a JSON object.
std::optional<hokm_Rules_Info> parse_rules(std::string_view text, RulesForm form = RulesForm::object);

// The object form, exactly: {"title":..,"desc":..,"level":..,...,"_6655":false}.
std::string rules_text(const hokm_Rules_Info& rules);
// Appends the object form's members to a larger object (a snapshot).
void write_rules_members(const hokm_Rules_Info& rules, nlohmann::ordered_json& object);

// The members a request carries between its `cc` and its `table_id` / `part`, in order, through a
// request builder with num(key, int), str(key, text) and text(key, user_text, newLine):
//   table_get: level, dast_count, time, title, desc, min_l, join_s, sna, koot_d6, _6655, game, r
//   rules:     level, dast_count, time, sna, koot_d6, _6655, r
//   t_info:    title, desc, min_level, join_state
// User text goes through the builder's text() with line breaks dropped.
template <class Builder>
void write_request_members(RulesForm form, const hokm_Rules_Info& rules, Builder& b) {
    const auto flag = [](bool v) { return v ? 1 : 0; };
    switch (form) {
        case RulesForm::table_get:
            b.num("level", rules.level);
            b.num("dast_count", rules.dast_count);
            b.num("time", rules.timeg);
            b.text("title", rules.title, false);
            b.text("desc", rules.desc, false);
            b.num("min_l", rules.min_level);
            b.num("join_s", rules.join_state);
            b.num("sna", flag(rules.sna));
            b.num("koot_d6", flag(rules.koot_d6));
            b.num("_6655", flag(rules._6655));
            b.str("game", "hokm");
            b.num("r", flag(rules.r));
            break;
        case RulesForm::rules:
            b.num("level", rules.level);
            b.num("dast_count", rules.dast_count);
            b.num("time", rules.timeg);
            b.num("sna", flag(rules.sna));
            b.num("koot_d6", flag(rules.koot_d6));
            b.num("_6655", flag(rules._6655));
            b.num("r", flag(rules.r));
            break;
        case RulesForm::t_info:
            b.text("title", rules.title, false);
            b.text("desc", rules.desc, false);
            b.num("min_level", rules.min_level);
            b.num("join_state", rules.join_state);
            break;
        case RulesForm::object: break;  // written by rules_text
    }
}

}  // namespace hokm

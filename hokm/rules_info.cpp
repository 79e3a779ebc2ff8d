/*
 * Converts a table's rule record to and from JSON and bounds its values for play. One field table
 * per form pairs JSON keys with pointers to the record's members; the reader looks up each key of
 * the chosen table, while the writer walks the object form's table. Text is parsed without
 * exceptions, and values of the wrong kind leave the record as it was. Ranges are handled apart
 * from reading, by in_range(), goal_of() and turn_seconds().
 */
#include "hokm/rules_info.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>
#include <variant>

namespace hokm {

namespace {

using Json = nlohmann::json;
using StrMember = std::string hokm_Rules_Info::*;
using IntMember = int hokm_Rules_Info::*;
using BoolMember = bool hokm_Rules_Info::*;

// The pointer type held here picks the conversion in read_field(), so a new kind of member needs
// both an alternative here and a branch there.
struct Field {
    const char* key;
    std::variant<StrMember, IntMember, BoolMember> member;
};

using R = hokm_Rules_Info;

// Declaration order: the object form is written in this order.
constexpr std::array kObjectFields{
    Field{"title", &R::title},       Field{"desc", &R::desc},           Field{"level", &R::level},
    Field{"dast_count", &R::dast_count}, Field{"timeg", &R::timeg},     Field{"min_level", &R::min_level},
    Field{"join_state", &R::join_state}, Field{"koot_d6", &R::koot_d6}, Field{"r", &R::r},
    Field{"sna", &R::sna},           Field{"_6655", &R::_6655},
};
// Some keys differ from the member names: time fills timeg, min_l fills min_level and join_s fills
// join_state. Reading goes by key, so the order of entries has no effect.
constexpr std::array kTableGetFields{
    Field{"level", &R::level},    Field{"dast_count", &R::dast_count}, Field{"time", &R::timeg},
    Field{"title", &R::title},    Field{"desc", &R::desc},             Field{"min_l", &R::min_level},
    Field{"join_s", &R::join_state}, Field{"sna", &R::sna},            Field{"koot_d6", &R::koot_d6},
    Field{"_6655", &R::_6655},    Field{"r", &R::r},
};
constexpr std::array kRulesFields{
    Field{"level", &R::level}, Field{"dast_count", &R::dast_count}, Field{"time", &R::timeg},
    Field{"sna", &R::sna},     Field{"koot_d6", &R::koot_d6},       Field{"_6655", &R::_6655},
    Field{"r", &R::r},
};
constexpr std::array kTInfoFields{
    Field{"title", &R::title},
    Field{"desc", &R::desc},
    Field{"min_level", &R::min_level},
    Field{"join_state", &R::join_state},
};

std::span<const Field> fields_of(RulesForm form) {
    switch (form) {
        case RulesForm::object: return kObjectFields;
        case RulesForm::table_get: return kTableGetFields;
        case RulesForm::rules: return kRulesFields;
        case RulesForm::t_info: return kTInfoFields;
    }
    // Reached just for a value outside the enum; the empty span makes reading a no-op.
    return {};
}

// A 32-bit integer, also written as an integral float (5.0).
std::optional<int> as_int(const Json& v) {
    // Tested first because is_number_integer() is also true for unsigned values, and
    // 18446744073709551615 read as a signed 64-bit number would come out as -1.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (!std::in_range<int>(u)) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (!std::in_range<int>(i)) return std::nullopt;
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range test has to come before the cast, since converting a double that int cannot
        // hold is undefined. So 5.0 gives 5, while 3.5 and 1e10 are refused.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -2147483648.0 || d > 2147483647.0)
            return std::nullopt;
        return static_cast<int>(d);
    }
    return std::nullopt;
}

// Flags are booleans in the object form and 0/1 in the requests; either is read in any form.
std::optional<bool> as_flag(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    const auto i = as_int(v);
    // An empty optional equals neither 0 nor 1, so a string or a 2 falls through to nullopt.
    if (i == 0 || i == 1) return *i == 1;
    return std::nullopt;
}

void read_field(const Field& f, const Json& v, hokm_Rules_Info& into) {
    if (const auto* s = std::get_if<StrMember>(&f.member)) {
        if (v.is_string()) into.*(*s) = v.get_ref<const std::string&>();
    } else if (const auto* i = std::get_if<IntMember>(&f.member)) {
        if (const auto x = as_int(v)) into.*(*i) = *x;
    } else if (const auto* b = std::get_if<BoolMember>(&f.member)) {
        if (const auto x = as_flag(v)) into.*(*b) = *x;
    }
}

}  // namespace

int goal_of(const hokm_Rules_Info& rules) { return std::clamp(rules.dast_count, kMinGoal, kMaxGoal); }

int turn_seconds(const hokm_Rules_Info& rules) {
    return std::clamp(rules.timeg, kMinTurnSeconds, kMaxTurnSeconds);
}

bool in_range(const hokm_Rules_Info& rules, int stake_rows) {
    return rules.level >= 0 && rules.level < stake_rows && rules.dast_count >= kMinGoal &&
           rules.dast_count <= kMaxGoal && rules.timeg >= kMinTurnSeconds && rules.timeg <= kMaxTurnSeconds &&
           rules.min_level >= kMinJoinLevel && rules.min_level <= kMaxJoinLevel && rules.join_state >= kJoinAll &&
           rules.join_state <= kJoinClosed;
}

// The stake row, the goal, the turn length and sna pass through unchanged.
hokm_Rules_Info quick_play_rules(hokm_Rules_Info rules) {
    rules._6655 = false;
    rules.r = true;
    rules.koot_d6 = false;
    rules.min_level = 2;
    rules.join_state = kJoinClosed;
    rules.title.clear();
    rules.desc.clear();
    return rules;
}

void read_rules_json(RulesForm form, const Json& object, hokm_Rules_Info& into) {
    if (!object.is_object()) return;
    for (const Field& f : fields_of(form)) {
        const auto it = object.find(f.key);
        if (it != object.end()) read_field(f, *it, into);
    }
}

bool read_rules(RulesForm form, std::string_view text, hokm_Rules_Info& into) {
    // With exceptions off, bad text yields a discarded value, which is not an object, so the next
    // test covers both bad syntax and valid JSON such as [] or 17.
    const Json object = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!object.is_object()) return false;
    read_rules_json(form, object, into);
    return true;
}

std::optional<hokm_Rules_Info> parse_rules(std::string_view text, RulesForm form) {
    hokm_Rules_Info rules;
    if (!read_rules(form, text, rules)) return std::nullopt;
    return rules;
}

void write_rules_members(const hokm_Rules_Info& rules, nlohmann::ordered_json& object) {
    for (const Field& f : kObjectFields) {
        // A key already in the object is overwritten where it stands; a new one goes at the end.
        std::visit([&](auto m) { object[f.key] = rules.*m; }, f.member);
    }
}

std::string rules_text(const hokm_Rules_Info& rules) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    write_rules_members(rules, object);
    // Non-ASCII text is written as it is, and invalid UTF-8 is replaced with U+FFFD, where the
    // default handler would throw.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace hokm

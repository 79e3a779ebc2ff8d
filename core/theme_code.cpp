/*
 * Converts between a ten-digit theme text and its four settings, and builds at compile time the
 * lists that map a position to a picture number. The digits split into three for main, one for the
 * flag, three for runner and three for back. Reading refuses a position past the end of its list;
 * writing does no such check.
 */
#include "theme_code.h"

#include <algorithm>
#include <cstdio>

namespace kestrelo::theme_code {

namespace {

template <std::size_t N>
struct Builder {
    std::array<int, N> out{};
    std::size_t at = 0;
    constexpr Builder& run(int first, int last) {
        for (int n = first; n <= last; ++n) out[at++] = n;
        return *this;
    }
    template <std::size_t M>
    constexpr Builder& all(const std::array<int, M>& a) {
        for (int n : a) out[at++] = n;
        return *this;
    }
};

// The runs must add up to the count: 5 + 16 + 9 + 33 = 63. One number too many does not compile,
// one too few leaves a 0 at the end. Order matters, since themes store positions: position 0 is
// picture 102, position 5 is picture 14.
constexpr std::array<int, main_count> main_list = Builder<main_count>{}.run(102, 106).run(14, 29).run(5, 13).run(107, 139).out;
constexpr std::array<int, runner_count> runner_list =
    Builder<runner_count>{}.all(main_list).run(172, 172).run(30, 101).out;
constexpr std::array<int, back_count> back_list =
    Builder<back_count>{}.run(1, 4).run(140, 171).run(5, 29).run(173, 173).run(30, 139).out;

int three(std::string_view s, std::size_t at) { return (s[at] - '0') * 100 + (s[at + 1] - '0') * 10 + (s[at + 2] - '0'); }

}  // namespace

std::optional<Theme> parse(std::string_view s) {
    if (s.size() != 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    Theme t;
    t.main = three(s, 0);
    // A digit other than 1 reads as off, so "0007000000" is accepted and written back as
    // "0000000000".
    t.runner_on = s[3] == '1';
    t.runner = three(s, 4);
    t.back = three(s, 7);
    if (t.main >= main_count || t.runner >= runner_count || t.back >= back_count) return std::nullopt;
    return t;
}

bool valid(std::string_view text) { return parse(text).has_value(); }

std::string text(const Theme& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d%c%03d%03d", t.main % 1000, t.runner_on ? '1' : '0', t.runner % 1000, t.back % 1000);
    return buf;
}

const std::array<int, main_count>& tables_main() { return main_list; }
const std::array<int, runner_count>& tables_runner() { return runner_list; }
const std::array<int, back_count>& cards_back() { return back_list; }

}  // namespace kestrelo::theme_code

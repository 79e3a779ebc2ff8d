#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The theme text: ten digits naming the main cloth, whether the centre cloth shows, the centre
// cloth and the card back, each a position in its list of picture numbers. Plain C++: the client
// core reads it from the service, the themes show it, and the parser is fuzzed on its own.
namespace kestrelo::theme_code {

inline constexpr int main_count = 63;
inline constexpr int runner_count = 136;
inline constexpr int back_count = 172;
inline constexpr int picture_count = 173;   // pictures 1 .. 173
inline constexpr int fallback_picture = 18;  // shown for a picture that does not exist
inline constexpr const char* default_theme = "0000000000";

struct Theme {
    int main = 0;            // 0 .. 62
    bool runner_on = false;  // the centre cloth is shown
    int runner = 0;          // 0 .. 135
    int back = 0;            // 0 .. 171
    bool operator==(const Theme&) const = default;
};

// The theme of a text of exactly ten digits whose positions are all in range; anything else is
// no theme at all (a text of another form, or a position past the end of its list).
std::optional<Theme> parse(std::string_view text);
bool valid(std::string_view text);
// The ten digits of a theme (positions are taken as they are: give positions in range).
std::string text(const Theme& t);

// The picture numbers by position.
const std::array<int, main_count>& tables_main();
const std::array<int, runner_count>& tables_runner();
const std::array<int, back_count>& cards_back();

}  // namespace kestrelo::theme_code

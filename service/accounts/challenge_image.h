#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace service {

// The characters a picture challenge is made of: capitals and digits that stay apart when bent
// (no I, O or Q; of the digits only those unlike any letter).
inline constexpr std::string_view kChallengeAlphabet = "ABCDEFGHJKLMNPRSTUVWXYZ3479";
inline constexpr int kChallengeWidth = 220;
inline constexpr int kChallengeHeight = 80;

// A PNG of `text` (characters of kChallengeAlphabet; others are skipped) drawn from a stroke font
// of its own, so no installed font is needed: each character scaled, turned, sheared and shifted,
// the whole picture bent by two waves, then crossed by noise curves and speckled. `seed` drives the
// distortion only. Throws std::runtime_error when cairo fails.
std::string render_challenge_png(std::string_view text, std::uint64_t seed);
bool challenge_can_draw(char c);

}  // namespace service

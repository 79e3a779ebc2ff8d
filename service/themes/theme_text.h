#pragma once

#include <string_view>

namespace service {

// The theme text: ten digits, the main cloth (0 to 62), "1" or "0" for the centre cloth shown,
// the centre cloth (0 to 135) and the card back (0 to 171), each position zero-padded to three.
bool well_formed_theme(std::string_view text);

}  // namespace service

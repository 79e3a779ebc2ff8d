#include "service/themes/theme_text.h"

#include <algorithm>

namespace service {

namespace {
constexpr int kMainCloths = 63, kCentreCloths = 136, kCardBacks = 172;
int three(std::string_view s, std::size_t at) { return (s[at] - '0') * 100 + (s[at + 1] - '0') * 10 + (s[at + 2] - '0'); }
}  // namespace

bool well_formed_theme(std::string_view s) {
    if (s.size() != 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return three(s, 0) < kMainCloths && (s[3] == '0' || s[3] == '1') && three(s, 4) < kCentreCloths &&
           three(s, 7) < kCardBacks;
}

}  // namespace service

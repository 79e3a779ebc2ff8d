#pragma once

#include <cstdint>
#include <string_view>

namespace net {

inline constexpr std::int64_t kMaxRequestCounter = 99999;

// 1..99999, wrapping to 1; never 0.
std::int64_t next_cc(std::int64_t cc);

// Whether counter `a` was taken before `b`, counting back at most half the cycle across the wrap.
bool cc_before(std::int64_t a, std::int64_t b);

// At a new connection: the stored "user_counter" + 1000, or 1 when that would pass 99000 (or is not
// a counter at all), so the first requests never collide with ones the server saw recently.
std::int64_t start_cc(std::int64_t stored_user_counter);
std::int64_t start_cc(std::string_view stored_user_counter);  // unreadable text counts as "1"

}  // namespace net

/*
 * Arithmetic for request counters that run from 1 to 99999 and start again.
 */
#include "net/request_counter.h"

#include <charconv>

namespace net {

std::int64_t next_cc(std::int64_t cc) {
    if (cc < 0 || cc + 1 > kMaxRequestCounter) return 1;
    return cc + 1;
}

bool cc_before(std::int64_t a, std::int64_t b) {
    // The second modulo lifts a negative difference: for a = 99999 and b = 1, -99998 becomes 1,
    // one step back.
    const std::int64_t back = ((b - a) % kMaxRequestCounter + kMaxRequestCounter) % kMaxRequestCounter;
    return back > 0 && back <= kMaxRequestCounter / 2;
}

std::int64_t start_cc(std::int64_t stored_user_counter) {
    if (stored_user_counter < 0 || stored_user_counter > kMaxRequestCounter) return 1;
    const std::int64_t start = stored_user_counter + 1000;
    return start > 99000 ? 1 : start;
}

std::int64_t start_cc(std::string_view stored_user_counter) {
    std::int64_t value = 1;
    const auto* end = stored_user_counter.data() + stored_user_counter.size();
    auto [p, ec] = std::from_chars(stored_user_counter.data(), end, value);
    // Without the end check, "12x" would pass as 12.
    if (ec != std::errc{} || p != end) value = 1;
    return start_cc(value);
}

}  // namespace net

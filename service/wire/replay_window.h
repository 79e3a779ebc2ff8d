#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace service {

// Which request counters of a session were taken. Counters run 1..99999 and wrap to 1; a counter is
// "fresh" when it lies ahead of the highest taken (by less than half the cycle) or inside the window
// behind it without having been taken; "seen" when taken inside the window; "stale" when further
// back, where nothing is remembered and a replay must not be taken again.
class ReplayWindow {
public:
    static constexpr std::int64_t kCycle = 99999;
    enum class Verdict { fresh, seen, stale };

    explicit ReplayWindow(std::size_t size);

    Verdict check(std::int64_t cc) const;  // cc must be 1..kCycle
    void take(std::int64_t cc);            // after check() said fresh
    // After a restart: the highest counter saved counts as taken, and so does everything before it.
    void restore(std::int64_t cc_high);
    std::int64_t high() const { return high_cc_; }  // 0 before the first

private:
    std::int64_t ahead(std::int64_t cc) const;  // signed distance from the highest, in (-cycle/2, cycle/2]
    bool bit(std::int64_t u) const;
    void set_bit(std::int64_t u, bool on);

    std::size_t size_;
    std::int64_t high_cc_ = 0;
    std::int64_t high_u_ = 0;  // the highest counter unwrapped, so window slots never collide
    std::vector<std::uint64_t> bits_;
};

}  // namespace service

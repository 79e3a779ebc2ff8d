/*
 * Remembers which counters at and behind the highest were taken, as one bit per counter in a ring
 * of size_ bits. The wrapping counter is turned into a signed distance from high_cc_, and that
 * distance is applied to high_u_, which does not wrap, to pick the slot. check() only reads;
 * take() records and slides the window, and relies on check() having said fresh.
 */
#include "service/wire/replay_window.h"

#include <algorithm>

namespace service {

ReplayWindow::ReplayWindow(std::size_t size) : size_(std::max<std::size_t>(size, 1)), bits_((size_ + 63) / 64) {}

// % keeps the sign, hence the added cycle. With the highest at 99998, counter 2 gives 3; with the
// highest at 2, counter 99998 gives 99996, which is over half and becomes -3.
std::int64_t ReplayWindow::ahead(std::int64_t cc) const {
    std::int64_t d = ((cc - high_cc_) % kCycle + kCycle) % kCycle;
    if (d > kCycle / 2) d -= kCycle;
    return d;
}

bool ReplayWindow::bit(std::int64_t u) const {
    const auto i = static_cast<std::size_t>(u % static_cast<std::int64_t>(size_));
    return (bits_[i / 64] >> (i % 64)) & 1u;
}

void ReplayWindow::set_bit(std::int64_t u, bool on) {
    const auto i = static_cast<std::size_t>(u % static_cast<std::int64_t>(size_));
    if (on)
        bits_[i / 64] |= std::uint64_t{1} << (i % 64);
    else
        bits_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
}

ReplayWindow::Verdict ReplayWindow::check(std::int64_t cc) const {
    if (high_cc_ == 0) return Verdict::fresh;
    const std::int64_t d = ahead(cc);
    if (d > 0) return Verdict::fresh;
    // A counter size_ behind shares its slot with the highest, so its bit says nothing about it.
    if (-d >= static_cast<std::int64_t>(size_)) return Verdict::stale;
    return bit(high_u_ + d) ? Verdict::seen : Verdict::fresh;
}

void ReplayWindow::take(std::int64_t cc) {
    if (high_cc_ == 0) {
        high_cc_ = cc;
        high_u_ = static_cast<std::int64_t>(size_);  // keeps every slot index non-negative
        set_bit(high_u_, true);
        return;
    }
    const std::int64_t d = ahead(cc);
    if (d > 0) {
        // Slots the window slides over belong to counters not taken yet.
        const std::int64_t clear = std::min<std::int64_t>(d, static_cast<std::int64_t>(size_));
        // One pass over the ring is enough for a longer jump. From high_u_ 10 with d 2, the slots
        // of 12 and 11 are cleared.
        for (std::int64_t k = 0; k < clear; ++k) set_bit(high_u_ + d - k, false);
        high_u_ += d;
        high_cc_ = cc;
    }
    set_bit(high_u_ + std::min<std::int64_t>(d, 0), true);
}

void ReplayWindow::restore(std::int64_t cc_high) {
    if (cc_high < 1 || cc_high > kCycle) return;
    high_cc_ = cc_high;
    high_u_ = static_cast<std::int64_t>(size_);
    // With every bit set, the whole window behind the restored counter reads as seen.
    std::fill(bits_.begin(), bits_.end(), ~std::uint64_t{0});
}

}  // namespace service

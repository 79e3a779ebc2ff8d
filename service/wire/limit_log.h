/*
 * Names the service's caps and keeps one atomic counter per cap, indexed by the enum value. Hits
 * can come from several threads without a lock.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "service/log.h"

namespace service {

enum class Limit {
    sessions,
    devices,
    tables,
    table_members,
    history,
    pending_pieces,
    reply_store,
    source_rate,
    sources,
    lost_rate,
    datagram_size,
    message_size,
    https_queue,
    https_connections,
    https_per_address,
    challenges,
    challenge_rate,
    signin_failures,
    account_queue,
    // Equals the number of limits above it because numbering starts at 0 without gaps; keep it
    // last, as it sizes hits_.
    count_  // not a limit
};

std::string_view limit_name(Limit l);

// Counts every time a cap is reached and logs only the first.
class LimitLog {
public:
    explicit LimitLog(LogFn log) : log_(std::move(log)) {}
    void hit(Limit l, std::uint64_t cap);
    // Relaxed order suffices: the count guards no other data.
    std::uint64_t hits(Limit l) const { return hits_[static_cast<std::size_t>(l)].load(std::memory_order_relaxed); }

private:
    LogFn log_;
    std::array<std::atomic<std::uint64_t>, static_cast<std::size_t>(Limit::count_)> hits_{};
};

}  // namespace service

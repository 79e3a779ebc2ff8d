#pragma once

#include <atomic>
#include <cstdint>

namespace service {

// The one source of time for the service: server time in milliseconds since the Unix epoch.
// Every timer and timestamp reads it, so tests can run the service in virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t now_ms() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t now_ms() const override;
};

// Moves only when told to; safe to read from the service's threads while a test advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start_ms = 1'700'000'000'000) : now_(start_ms) {}
    std::int64_t now_ms() const override { return now_.load(std::memory_order_acquire); }
    void advance(std::int64_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }
    void set(std::int64_t ms) { now_.store(ms, std::memory_order_release); }

private:
    std::atomic<std::int64_t> now_;
};

}  // namespace service

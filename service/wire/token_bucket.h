#pragma once

#include <algorithm>
#include <cstdint>

namespace service {

// `rate` tokens per second, holding at most `rate`; one token per event.
class TokenBucket {
public:
    TokenBucket() = default;
    TokenBucket(std::uint32_t rate, std::int64_t now_ms)
        : rate_(rate), milli_tokens_(std::int64_t{rate} * 1000), last_ms_(now_ms) {}

    bool take(std::int64_t now_ms) {
        if (now_ms > last_ms_) {
            // rate tokens per 1000 ms, kept in thousandths of a token.
            milli_tokens_ = std::min(milli_tokens_ + (now_ms - last_ms_) * rate_, std::int64_t{rate_} * 1000);
            last_ms_ = now_ms;
        }
        if (milli_tokens_ < 1000) return false;
        milli_tokens_ -= 1000;
        return true;
    }

private:
    std::int64_t rate_ = 0;
    std::int64_t milli_tokens_ = 0;
    std::int64_t last_ms_ = 0;
};

}  // namespace service

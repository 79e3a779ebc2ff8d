#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "service/wire/endpoint.h"
#include "service/wire/token_bucket.h"

namespace service {

// Datagrams per second per source address, for at most `max_sources` addresses; beyond that the
// address heard from least recently (to the second) is forgotten.
class SourceLimiter {
public:
    enum class Verdict { pass, limited, pass_evicted };

    SourceLimiter(std::uint32_t per_second, std::size_t max_sources) : rate_(per_second), max_(max_sources) {}
    Verdict admit(const Endpoint& from, std::int64_t now_ms);
    std::size_t tracked() const { return map_.size(); }

private:
    // An address moves to the front at most once a second: moving it on every datagram costs
    // more than the rest of its check. Its bucket lives in the map, so a datagram reads only that.
    static constexpr std::int64_t kReorderMs = 1000;
    struct Entry {
        TokenBucket bucket;
        std::int64_t moved_ms;
        std::list<Endpoint>::iterator lru;
    };
    std::uint32_t rate_;
    std::size_t max_;
    std::list<Endpoint> lru_;  // most recent first
    std::unordered_map<Endpoint, Entry, EndpointAddressHash> map_;
};

}  // namespace service

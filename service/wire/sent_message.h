#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace service {

// A message as it went out: its sealed datagrams (several when it was split), kept so a resend or a
// "lost" request repeats the very same bytes.
struct SentMessage {
    std::int64_t counter = 0;
    std::int64_t sent_ms = 0;  // service clock
    std::vector<std::string> datagrams;
    std::size_t bytes() const {
        std::size_t n = 0;
        for (const auto& d : datagrams) n += d.size();
        return n;
    }
};

using SentPtr = std::shared_ptr<const SentMessage>;

}  // namespace service

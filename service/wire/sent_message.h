#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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
    // A table message whose members each got their own copy at this counter: by user id. Anyone
    // not listed (a member who came later) gets `datagrams`.
    std::map<std::int64_t, std::vector<std::string>> variants;
    const std::vector<std::string>& datagrams_for(std::int64_t user) const {
        const auto it = variants.find(user);
        return it == variants.end() ? datagrams : it->second;
    }
    std::size_t bytes() const {
        std::size_t n = 0;
        for (const auto& d : datagrams) n += d.size();
        for (const auto& [user, v] : variants)
            for (const auto& d : v) n += d.size();
        return n;
    }
};

using SentPtr = std::shared_ptr<const SentMessage>;

}  // namespace service

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace service {

// Stream tags that storage did not know, remembered for a while, so that a flood of well-formed
// made-up session ids costs a look-up each only once. At most `max` are held; the oldest go first.
class UnknownTags {
public:
    UnknownTags(std::size_t max, std::int64_t keep_ms) : max_(max), keep_ms_(keep_ms) {}

    bool known_unknown(std::string_view tag, std::int64_t now_ms) const;
    void remember(std::string_view tag, std::int64_t now_ms);
    void forget(std::string_view tag);  // the tag became a session
    std::size_t size() const { return until_.size(); }

private:
    using Tag = std::array<char, 24>;
    struct TagHash {
        std::size_t operator()(const Tag& t) const noexcept {
            return std::hash<std::string_view>{}(std::string_view(t.data(), t.size()));
        }
    };
    static bool to_tag(std::string_view s, Tag& out);

    std::size_t max_;
    std::int64_t keep_ms_;
    std::unordered_map<Tag, std::int64_t, TagHash> until_;  // tag -> forgotten after
    std::deque<Tag> order_;                                  // oldest first (may hold forgotten tags)
};

}  // namespace service

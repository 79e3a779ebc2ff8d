/*
 * Maps each 24-byte tag to the time until which it counts as unknown; remember() sets that time
 * and known_unknown() compares it with the clock. An expired entry stays in the map until it is
 * renewed, forgotten or pushed out by the caps.
 */
#include "service/wire/unknown_tags.h"

#include <cstring>

namespace service {

bool UnknownTags::to_tag(std::string_view s, Tag& out) {
    if (s.size() != out.size()) return false;
    std::memcpy(out.data(), s.data(), out.size());
    return true;
}

bool UnknownTags::known_unknown(std::string_view tag, std::int64_t now_ms) const {
    Tag t;
    if (!to_tag(tag, t)) return false;
    auto it = until_.find(t);
    return it != until_.end() && now_ms < it->second;
}

void UnknownTags::remember(std::string_view tag, std::int64_t now_ms) {
    Tag t;
    if (max_ == 0 || !to_tag(tag, t)) return;
    auto [it, added] = until_.insert_or_assign(t, now_ms + keep_ms_);
    // A tag already held gets a new deadline but keeps its place in the queue.
    if (added) order_.push_back(t);
    // The queue also holds tags forgotten since; it never grows past twice the cap.
    while (until_.size() > max_ || order_.size() > 2 * max_) {
        until_.erase(order_.front());
        order_.pop_front();
    }
}

void UnknownTags::forget(std::string_view tag) {
    Tag t;
    if (to_tag(tag, t)) until_.erase(t);
}

}  // namespace service

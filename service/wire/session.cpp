#include "service/wire/session.h"

namespace service {

bool ReplyStore::put(std::int64_t cc, SentPtr reply) {
    const std::size_t n = reply->bytes();
    const std::int64_t sent_ms = reply->sent_ms;
    if (auto it = by_cc_.find(cc); it != by_cc_.end()) {
        bytes_ -= it->second->bytes();
        it->second = std::move(reply);
    } else {
        by_cc_.emplace(cc, std::move(reply));
        order_.push_back({cc, sent_ms});
    }
    bytes_ += n;
    bool evicted = false;
    while (order_.size() > 1 && (order_.size() > max_entries_ || bytes_ > max_bytes_)) {
        evicted = evicted || bytes_ > max_bytes_;
        drop_front(by_cc_.find(order_.front().cc));
    }
    trim(sent_ms);
    return evicted;
}

void ReplyStore::drop_front(ByCc::iterator it) {
    if (it != by_cc_.end()) {
        bytes_ -= it->second->bytes();
        by_cc_.erase(it);
    }
    order_.pop_front();
}

void ReplyStore::trim(std::int64_t now_ms) {
    if (keep_ms_ <= 0) return;
    // Oldest first (a reply put again for its cc keeps its place, and may hold the ones behind it a little).
    while (!order_.empty()) {
        Order& front = order_.front();
        if (front.sent_ms + keep_ms_ >= now_ms) break;
        auto it = by_cc_.find(front.cc);
        if (it != by_cc_.end() && it->second->sent_ms + keep_ms_ >= now_ms) {
            front.sent_ms = it->second->sent_ms;
            break;
        }
        drop_front(it);
    }
}

const SentMessage* ReplyStore::find(std::int64_t cc) const {
    auto it = by_cc_.find(cc);
    return it == by_cc_.end() ? nullptr : it->second.get();
}

void ReplyStore::clear() {
    by_cc_.clear();
    order_.clear();
    bytes_ = 0;
}

}  // namespace service

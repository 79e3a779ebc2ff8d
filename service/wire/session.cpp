#include "service/wire/session.h"

namespace service {

bool ReplyStore::put(std::int64_t cc, SentPtr reply) {
    const std::size_t n = reply->bytes();
    if (auto it = by_cc_.find(cc); it != by_cc_.end()) {
        bytes_ -= it->second->bytes();
        it->second = std::move(reply);
    } else {
        by_cc_.emplace(cc, std::move(reply));
        order_.push_back(cc);
    }
    bytes_ += n;
    bool evicted = false;
    while (order_.size() > 1 && (order_.size() > max_entries_ || bytes_ > max_bytes_)) {
        evicted = evicted || bytes_ > max_bytes_;
        auto it = by_cc_.find(order_.front());
        if (it != by_cc_.end()) {
            bytes_ -= it->second->bytes();
            by_cc_.erase(it);
        }
        order_.pop_front();
    }
    return evicted;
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

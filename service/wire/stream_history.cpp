/*
 * Keeps a stream's sent messages in an unbroken run of counters, so that find() can index
 * directly. add() appends, trims by age, then drops from the front until the message, byte and
 * piece caps hold or one message is left.
 */
#include "service/wire/stream_history.h"

namespace service {

StreamHistory::Evicted StreamHistory::add(SentPtr m) {
    // A gap or a restart at 1 would break the indexing, so the old run is dropped.
    if (!entries_.empty() && m->counter != entries_.back().counter + 1) clear();
    // Only split messages count towards the piece cap; a single datagram counts as 0.
    const std::size_t bytes = m->bytes(), pieces = m->datagrams.size() > 1 ? m->datagrams.size() : 0;
    const std::int64_t counter = m->counter, sent_ms = m->sent_ms;
    bytes_ += bytes;
    pieces_ += pieces;
    entries_.push_back({std::move(m), counter, sent_ms, bytes, pieces});
    Evicted e;
    trim(sent_ms);
    while (entries_.size() > 1) {
        // A flag records the first cap found exceeded on each pass, so one add() can set several.
        if (entries_.size() > caps_.messages)
            e.by_count = true;
        else if (bytes_ > caps_.bytes)
            e.by_bytes = true;
        else if (pieces_ > caps_.pieces)
            e.by_pieces = true;
        else
            break;
        drop_front();
    }
    return e;
}

void StreamHistory::trim(std::int64_t now_ms) {
    if (caps_.keep_last == 0) return;
    // Sending times grow with counters: the front goes while the message keep_last behind it is old.
    while (entries_.size() > caps_.keep_last && entries_[caps_.keep_last].sent_ms + caps_.keep_ms < now_ms)
        drop_front();
}

const SentMessage* StreamHistory::find(std::int64_t counter) const {
    if (entries_.empty()) return nullptr;
    const std::int64_t first = entries_.front().counter;
    if (counter < first || counter > entries_.back().counter) return nullptr;
    // With the front at counter 5, counter 7 is at index 2.
    return entries_[static_cast<std::size_t>(counter - first)].message.get();
}

void StreamHistory::clear() {
    entries_.clear();
    bytes_ = 0;
    pieces_ = 0;
}

void StreamHistory::drop_front() {
    const Entry& e = entries_.front();
    bytes_ -= e.bytes;
    pieces_ -= e.pieces;
    entries_.pop_front();
}

}  // namespace service

/*
 * Keeps datagrams in arrival order under one mutex, with push waking a reader that waits in
 * pop_wait.
 */
#include "net/received_queue.h"

namespace net {

bool ReceivedQueue::push(Datagram d) {
    {
        std::lock_guard lock(mutex_);
        // A full queue refuses the new datagram and keeps the older ones.
        if (items_.size() >= kCapacity) return false;
        items_.push_back(std::move(d));
    }
    // Signalled after the lock is released, so the woken reader need not wait for this thread to
    // let go.
    ready_.notify_one();
    return true;
}

std::optional<Datagram> ReceivedQueue::pop() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    Datagram d = std::move(items_.front());
    items_.pop_front();
    return d;
}

std::optional<Datagram> ReceivedQueue::pop_wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate handles datagrams already queued as well as spurious wake-ups.
    if (!ready_.wait_for(lock, timeout, [&] { return !items_.empty(); })) return std::nullopt;
    Datagram d = std::move(items_.front());
    items_.pop_front();
    return d;
}

std::size_t ReceivedQueue::size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

}  // namespace net

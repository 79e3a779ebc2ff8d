#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "net/datagram_socket.h"

namespace net {

// The one structure shared between the receive thread and the main thread.
class ReceivedQueue {
public:
    // A stalled reader must not let memory grow without end; the kernel drops beyond this too.
    static constexpr std::size_t kCapacity = 4096;

    bool push(Datagram d);  // false (and dropped) when full
    std::optional<Datagram> pop();
    std::optional<Datagram> pop_wait(std::chrono::milliseconds timeout);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Datagram> items_;
};

}  // namespace net

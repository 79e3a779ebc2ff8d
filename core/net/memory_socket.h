#pragma once

#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "net/datagram_socket.h"
#include "net/received_queue.h"

namespace net {

// One end of an in-memory connected pair: what one end sends, the other receives, whatever the
// address. For tests and for running client and service in one process without sockets.
class MemorySocket final : public DatagramSocket {
public:
    std::error_code send_to(const Endpoint& to, ByteView datagram) override;
    std::optional<Datagram> pop() override { return inbox_->pop(); }
    std::optional<Datagram> pop_wait(std::chrono::milliseconds timeout) { return inbox_->pop_wait(timeout); }

    // Makes every later send fail with `error` (none = sends succeed again).
    void fail_sends(std::error_code error) { send_error_ = error; }
    std::size_t sent_count() const { return sent_; }

private:
    friend std::pair<std::unique_ptr<MemorySocket>, std::unique_ptr<MemorySocket>> memory_socket_pair();
    MemorySocket(std::shared_ptr<ReceivedQueue> inbox, std::shared_ptr<ReceivedQueue> peer, Endpoint self)
        : inbox_(std::move(inbox)), peer_(std::move(peer)), self_(std::move(self)) {}

    std::shared_ptr<ReceivedQueue> inbox_;
    std::shared_ptr<ReceivedQueue> peer_;
    Endpoint self_;
    std::error_code send_error_;
    std::size_t sent_ = 0;
};

std::pair<std::unique_ptr<MemorySocket>, std::unique_ptr<MemorySocket>> memory_socket_pair();

}  // namespace net

/*
 * Delivers a sent datagram straight into the other end's queue, stamped with the sender's own
 * endpoint.
 */
#include "net/memory_socket.h"

namespace net {

std::error_code MemorySocket::send_to(const Endpoint&, ByteView datagram) {
    if (send_error_) return send_error_;
    // Counted before the push, so a datagram refused by a full queue still counts, unlike an
    // injected failure.
    ++sent_;
    if (!peer_->push(Datagram{std::string(as_text(datagram)), self_}))
        return std::make_error_code(std::errc::no_buffer_space);
    return {};
}

std::pair<std::unique_ptr<MemorySocket>, std::unique_ptr<MemorySocket>> memory_socket_pair() {
    auto a = std::make_shared<ReceivedQueue>();
    auto b = std::make_shared<ReceivedQueue>();
    // The queues are crossed: each end's inbox is the other's peer.
    return {std::unique_ptr<MemorySocket>(new MemorySocket(a, b, Endpoint{"memory", 1})),
            std::unique_ptr<MemorySocket>(new MemorySocket(b, a, Endpoint{"memory", 2}))};
}

}  // namespace net

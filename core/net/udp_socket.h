#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "net/datagram_socket.h"
#include "net/log.h"

namespace net {

// The real socket: one UDP socket and one background thread that only blocks on receives and
// appends what arrives to a locked queue. Datagrams are accepted from any address; their
// authenticity rests on the GCM tag.
class UdpSocket final : public DatagramSocket {
public:
    // Binds `local` (default: any IPv4 address, a free port) and starts the receive thread.
    // Throws std::system_error when the socket cannot be opened or bound. `log` is also called
    // from the receive thread.
    explicit UdpSocket(LogFn log, const Endpoint& local = {"0.0.0.0", 0});
    ~UdpSocket() override;  // stops and joins the receive thread

    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    std::error_code send_to(const Endpoint& to, ByteView datagram) override;
    std::optional<Datagram> pop() override;
    bool has_waiting() const override;
    std::optional<Datagram> pop_wait(std::chrono::milliseconds timeout);

    std::uint16_t local_port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "net/bytes.h"

namespace net {

struct Endpoint {
    std::string host;  // an IP address or a host name
    std::uint16_t port = 0;
};

struct Datagram {
    std::string text;  // the received bytes as they came (datagram texts are ASCII)
    Endpoint from;
};

// What the transport needs of a UDP socket. Receiving happens elsewhere (a thread, a peer) and
// lands in a first-in first-out queue that the main thread empties one datagram at a time.
class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;
    virtual std::error_code send_to(const Endpoint& to, ByteView datagram) = 0;
    virtual std::optional<Datagram> pop() = 0;  // oldest received datagram; never blocks
    // Whether a datagram is waiting, for a caller that would handle it sooner than its next frame;
    // false where the socket cannot tell.
    virtual bool has_waiting() const { return false; }
};

}  // namespace net

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace service {

// A UDP peer, independent of the socket library: IPv4 addresses sit in the first four bytes.
struct Endpoint {
    std::array<unsigned char, 16> address{};
    bool v6 = false;
    std::uint16_t port = 0;

    friend bool operator==(const Endpoint&, const Endpoint&) = default;
    bool same_address(const Endpoint& o) const { return v6 == o.v6 && address == o.address; }
    std::string to_string() const;

    static Endpoint v4(std::uint32_t host_order_address, std::uint16_t port);
};

struct EndpointAddressHash {
    std::size_t operator()(const Endpoint& e) const noexcept;
};

}  // namespace service

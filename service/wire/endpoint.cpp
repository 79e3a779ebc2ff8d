#include "service/wire/endpoint.h"

#include <arpa/inet.h>

#include <string_view>

namespace service {

std::string Endpoint::to_string() const {
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(v6 ? AF_INET6 : AF_INET, address.data(), buf, sizeof buf);
    std::string out;
    if (v6) out += '[';
    out += buf;
    if (v6) out += ']';
    out += ':';
    out += std::to_string(port);
    return out;
}

Endpoint Endpoint::v4(std::uint32_t a, std::uint16_t port) {
    Endpoint e;
    e.address[0] = static_cast<unsigned char>(a >> 24);
    e.address[1] = static_cast<unsigned char>(a >> 16);
    e.address[2] = static_cast<unsigned char>(a >> 8);
    e.address[3] = static_cast<unsigned char>(a);
    e.port = port;
    return e;
}

std::size_t EndpointAddressHash::operator()(const Endpoint& e) const noexcept {
    const std::string_view bytes(reinterpret_cast<const char*>(e.address.data()), e.v6 ? 16 : 4);
    return std::hash<std::string_view>{}(bytes) ^ (e.v6 ? 0x9e3779b97f4a7c15ull : 0);
}

}  // namespace service

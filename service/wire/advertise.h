#pragma once

#include <optional>
#include <string>

namespace service {

struct HostPort {
    std::string host;
    int port = 0;  // 0 = the bound port
};

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT"; nullopt when malformed.
std::optional<HostPort> parse_host_port(const std::string& text);

// The address clients should use for a listening address: wildcards become loopback.
std::string reachable_host(const std::string& listening);

// "HOST:PORT" with brackets around IPv6 hosts.
std::string join_host_port(const std::string& host, int port);

}  // namespace service

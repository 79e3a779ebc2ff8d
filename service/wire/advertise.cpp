#include "service/wire/advertise.h"

#include <charconv>

namespace service {

std::optional<HostPort> parse_host_port(const std::string& text) {
    HostPort hp;
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos || close == 1) return std::nullopt;
        hp.host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
    } else {
        const auto colon = text.find(':');
        if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos) {
            hp.host = text;  // a bare IPv6 address
        } else {
            hp.host = text.substr(0, colon);
            if (colon != std::string::npos) rest = text.substr(colon);
        }
    }
    if (hp.host.empty()) return std::nullopt;
    if (!rest.empty()) {
        const std::string p = rest.substr(1);
        auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), hp.port);
        if (p.empty() || ec != std::errc{} || ptr != p.data() + p.size() || hp.port < 0 || hp.port > 65535)
            return std::nullopt;
    }
    return hp;
}

std::string reachable_host(const std::string& listening) {
    if (listening == "0.0.0.0" || listening.empty()) return "127.0.0.1";
    if (listening == "::") return "::1";
    return listening;
}

std::string join_host_port(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace service

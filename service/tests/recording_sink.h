#pragma once

#include <string>
#include <utility>
#include <vector>

#include "net/envelope.h"
#include "service/wire/hub.h"

namespace service::testing {

// Keeps what the hub sends, and opens it the way a client would.
class RecordingSink final : public DatagramSink {
public:
    struct Sent {
        Endpoint to;
        std::string datagram;
    };
    void send(const Endpoint& to, std::string_view datagram) override { sent.push_back({to, std::string(datagram)}); }

    // Takes what went to `to`, in order.
    std::vector<std::string> take(const Endpoint& to) {
        std::vector<std::string> out;
        std::vector<Sent> rest;
        for (auto& s : sent) (s.to == to ? out.push_back(std::move(s.datagram)) : rest.push_back(std::move(s)));
        sent = std::move(rest);
        return out;
    }

    static std::vector<std::string> open(const std::vector<std::string>& datagrams, net::ByteView key) {
        std::vector<std::string> texts;
        for (const auto& d : datagrams) {
            auto r = net::open_with_key(d, key);
            texts.push_back(r ? r.opened->text : std::string("<unopenable>"));
        }
        return texts;
    }

    std::vector<Sent> sent;
};

}  // namespace service::testing

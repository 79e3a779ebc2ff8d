#pragma once

#include <deque>
#include <random>

#include "net/udp_socket.h"

namespace e2e {

// A UDP forwarder between client and service that loses, repeats and reorders datagrams in both
// directions, from a seed, so a run can be replayed.
class LossyRelay {
public:
    struct Faults {
        double drop = 0.2;
        double duplicate = 0.1;
        double reorder = 0.1;
    };
    LossyRelay(net::Endpoint service, Faults faults, std::uint64_t seed)
        : service_(std::move(service)), faults_(faults), rng_(seed),
          client_side_([](std::string_view) {}, {"127.0.0.1", 0}), service_side_([](std::string_view) {}, {"127.0.0.1", 0}) {}

    std::uint16_t port() const { return client_side_.local_port(); }

    // Forwards whatever has arrived on either side.
    void pump() {
        while (auto d = client_side_.pop()) {
            ++up;
            client_ = d->from;
            forward(std::move(d->text), service_side_, service_, held_up_);
        }
        while (auto d = service_side_.pop()) {
            ++down;
            if (client_) forward(std::move(d->text), client_side_, *client_, held_down_);
        }
    }
    std::size_t dropped = 0, duplicated = 0, reordered = 0, up = 0, down = 0;

private:
    void forward(std::string text, net::UdpSocket& out, const net::Endpoint& to, std::deque<std::string>& held) {
        std::uniform_real_distribution<double> u(0, 1);
        auto send = [&](const std::string& t) { out.send_to(to, net::as_bytes(t)); };
        if (u(rng_) < faults_.drop) {
            ++dropped;
        } else if (u(rng_) < faults_.reorder) {
            ++reordered;
            held.push_back(std::move(text));  // goes out after the next one
            return;
        } else {
            send(text);
            if (u(rng_) < faults_.duplicate) {
                ++duplicated;
                send(text);
            }
        }
        while (!held.empty()) {
            send(held.front());
            held.pop_front();
        }
    }

    net::Endpoint service_;
    Faults faults_;
    std::mt19937_64 rng_;
    net::UdpSocket client_side_, service_side_;
    std::optional<net::Endpoint> client_;
    std::deque<std::string> held_up_, held_down_;
};

}  // namespace e2e

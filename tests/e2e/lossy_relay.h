#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>

#include "net/udp_socket.h"

namespace e2e {

// Loopback delivers through receive threads, in real time, while a test moves virtual clocks as
// fast as it can: a receive thread that is not scheduled for a few milliseconds would look like a
// blackout of many virtual seconds. So every hop waits, in real time and bounded, until what was
// sent to it has arrived. A wait that gives up (a datagram lost on loopback itself) writes the
// shortfall off, so later waits do not hang on it.
class Arrivals {
public:
    static constexpr std::chrono::milliseconds kTimeout{2000};

    // Calls `take` (which may block up to the time it is given) until `arrived()` reaches `sent`.
    bool wait(const std::function<std::size_t()>& arrived, std::size_t sent,
              const std::function<void(std::chrono::milliseconds)>& take) {
        const std::size_t expected = sent > written_off_ ? sent - written_off_ : 0;
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (arrived() < expected) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                written_off_ += expected - arrived();
                return false;
            }
            take(std::min(left, std::chrono::milliseconds(5)));
        }
        return true;
    }
    std::size_t written_off() const { return written_off_; }

private:
    std::size_t written_off_ = 0;
};

// The client's UDP socket, counting what it sends (by destination port) and what has reached it
// (by source port).
class CountingSocket final : public net::DatagramSocket {
public:
    CountingSocket() : real_([](std::string_view) {}, {"127.0.0.1", 0}) {}

    std::error_code send_to(const net::Endpoint& to, net::ByteView datagram) override {
        auto ec = real_.send_to(to, datagram);
        if (!ec) ++sent_[to.port];
        return ec;
    }
    std::optional<net::Datagram> pop() override {
        collect(std::chrono::milliseconds(0));
        if (inbox_.empty()) return std::nullopt;
        net::Datagram d = std::move(inbox_.front());
        inbox_.pop_front();
        return d;
    }

    std::size_t sent_to(std::uint16_t port) const { return count(sent_, port); }
    std::size_t received_from(std::uint16_t port) const { return count(received_, port); }
    // Takes in what the receive thread has queued, waiting up to `wait` for the first of it.
    void collect(std::chrono::milliseconds wait) {
        std::optional<net::Datagram> d = wait.count() > 0 ? real_.pop_wait(wait) : real_.pop();
        for (; d; d = real_.pop()) {
            ++received_[d->from.port];
            inbox_.push_back(std::move(*d));
        }
    }

private:
    static std::size_t count(const std::map<std::uint16_t, std::size_t>& m, std::uint16_t port) {
        auto it = m.find(port);
        return it == m.end() ? 0 : it->second;
    }
    net::UdpSocket real_;
    std::deque<net::Datagram> inbox_;
    std::map<std::uint16_t, std::size_t> sent_, received_;
};

// A UDP forwarder between client and service that loses, repeats and reorders datagrams in both
// directions, from a seed. Each direction is pumped once everything sent towards the relay has
// arrived, so a run depends on the seed alone and can be replayed.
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

    // Forwards the client's datagrams once `sent` of them (in all) have reached the relay.
    void pump_up(std::size_t sent) {
        auto take = [&](net::Datagram d) {
            ++up;
            client_ = d.from;
            forward(std::move(d.text), service_side_, service_, held_up_, up_out);
        };
        up_arrivals_.wait([&] { return up; }, sent, [&](std::chrono::milliseconds w) {
            if (auto d = client_side_.pop_wait(w)) take(std::move(*d));
        });
        while (auto d = client_side_.pop()) take(std::move(*d));
    }
    // Forwards the service's datagrams once `sent` of them (in all) have arrived: here, or straight
    // at the client for those sent before the client's traffic came through the relay, which
    // `direct()` counts and `collect_direct` takes in.
    void pump_down(std::size_t sent, const std::function<std::size_t()>& direct,
                   const std::function<void()>& collect_direct) {
        auto take = [&](net::Datagram d) {
            ++down;
            if (client_) forward(std::move(d.text), client_side_, *client_, held_down_, down_out);
        };
        down_arrivals_.wait([&] { return down + direct(); }, sent, [&](std::chrono::milliseconds w) {
            collect_direct();
            if (auto d = service_side_.pop_wait(w)) take(std::move(*d));
        });
        while (auto d = service_side_.pop()) take(std::move(*d));
    }

    std::size_t dropped = 0, duplicated = 0, reordered = 0;
    std::size_t up = 0, down = 0;          // datagrams that reached the relay from each side
    std::size_t up_out = 0, down_out = 0;  // datagrams the relay sent on to each side
    std::size_t written_off() const { return up_arrivals_.written_off() + down_arrivals_.written_off(); }

private:
    void forward(std::string text, net::UdpSocket& out, const net::Endpoint& to, std::deque<std::string>& held,
                 std::size_t& out_count) {
        std::uniform_real_distribution<double> u(0, 1);
        auto send = [&](const std::string& t) {
            if (!out.send_to(to, net::as_bytes(t))) ++out_count;
        };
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
    Arrivals up_arrivals_, down_arrivals_;
};

}  // namespace e2e

#pragma once

// Five (or more) real clients and the real service on one virtual clock, each client straight on
// loopback or, with `lossy`, through an in-process relay of its own that loses a fifth of the
// datagrams and doubles and reorders others. The room's, the themes' and the lobby's end-to-end
// tests run their scenarios on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/preference_keys.h"
#include "engine/log.h"
#include "net/aes256gcm.h"
#include "room_scenario.h"

namespace e2e::room {

using kestrelo::input_enum;
constexpr double kFrame = 1.0 / 30;

// Five clients and the service on one virtual clock; with `lossy`, each client talks through a
// relay of its own that loses a fifth of the datagrams and doubles and reorders others.
class RoomNetwork {
public:
    // `configure` sets whatever else a scenario needs of the service.
    explicit RoomNetwork(bool lossy, std::function<void(service::Config&)> configure = {})
        : lossy_(lossy), s_([lossy, configure](service::Config& c) {
              if (lossy) {
                  c.game.udp_client_send_rate = 2;
                  c.game.send_copies = 2;
              }
              if (configure) configure(c);
          }) {
        engine::log_capture([this](const std::string& line) {
            if (line.rfind("request abandoned", 0) == 0) abandoned.push_back(line);
            if (std::getenv("KESTRELO_E2E_DEBUG")) std::fprintf(stderr, "%s\n", line.c_str());
        });
    }
    ~RoomNetwork() { engine::log_capture({}); }

    ServiceUnderTest& service() { return s_; }
    service::Service& svc() { return *s_.svc; }

    Person& add(const std::string& name) {
        auto p = std::make_unique<Person>();
        p->name = name;
        p->user = s_.svc->provision_user({.name = name, .email = name + "@example.com", .level = 5, .chips = 10'000});
        const std::string key2 = net::Aes256gcm::NewKey(210);
        s_.svc->provision_device(p->user, key2);
        Person* raw = p.get();
        p->client = std::make_unique<Client>(s_.started, [raw] {
            auto made = std::make_unique<CountingSocket>();
            raw->sock = made.get();
            return made;
        });
        Client& c = *p->client;
        c.prefs.set_string(kestrelo::pref::u_id, QString::number(p->user));
        c.prefs.set_int(kestrelo::pref::guest, 0);
        c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
        c.install_game();
        c.core().start();
        if (lossy_) {
            // KESTRELO_E2E_SEED varies the links when a fault is looked into.
            const char* seed = std::getenv("KESTRELO_E2E_SEED");
            const std::uint64_t base = seed && *seed ? std::strtoull(seed, nullptr, 10) : 20261224;
            const auto port = static_cast<std::uint16_t>(s_.started.udp_port);
            p->relay = std::make_unique<LossyRelay>(net::Endpoint{"127.0.0.1", port}, LossyRelay::Faults{},
                                                    base + people_.size());
        }
        people_.push_back(std::move(p));
        Person& added = *people_.back();
        EXPECT_TRUE(until([&] { return added.core().input == input_enum::time; }, 30 * 60)) << name;
        // From the handshake on, everything goes through the relay.
        if (added.relay) added.core().Set_Server_UDP_Address(added.relay->port(), "127.0.0.1");
        EXPECT_TRUE(until([&] { return added.core().input == input_enum::data && added.core().connected; }, 30 * 120))
            << name;
        return added;
    }

    // One frame everywhere: the clients' frames, what they sent reaching the service (through the
    // relays), the service's answers reaching the clients, and the service's clock moving with them.
    void step() {
        for (auto& p : people_) {
            p->client->http.wait_io(p->client->http.in_flight() ? 5 : 0);
            p->client->http.poll();
        }
        const auto service_port = static_cast<std::uint16_t>(s_.started.udp_port);
        const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(500); };
        if (lossy_) {
            // Up: every client datagram reaches its relay, which sends it on (or not).
            for (auto& p : people_) p->relay->pump_up(p->sock->sent_to(p->relay->port()));
        }
        std::size_t expected_at_service = 0;
        for (auto& p : people_) expected_at_service += p->sock->sent_to(service_port) + (p->relay ? p->relay->up_out : 0);
        at_service_.wait([&] { return static_cast<std::size_t>(s_.svc->stats().received); }, expected_at_service,
                         [&](std::chrono::milliseconds w) { s_.svc->poll_for(w); });
        s_.svc->poll();
        const std::uint64_t sent = s_.svc->stats().sent;
        // Down: each datagram of the service reached its client, straight or through his relay.
        auto end = deadline();
        std::size_t turn = 0;
        for (;;) {
            std::size_t arrived = 0;
            for (auto& p : people_) {
                p->sock->collect(std::chrono::milliseconds(0));
                if (p->relay) {
                    p->relay->pump_down(0, [] { return std::size_t{0}; }, [] {});
                    arrived += p->relay->down;
                }
                arrived += p->sock->received_from(service_port);
            }
            if (arrived + written_off_down_ >= sent) break;
            if (std::chrono::steady_clock::now() > end) {
                written_off_down_ = sent - arrived;  // lost on loopback itself
                break;
            }
            // Wait on one of the receivers (in turn) rather than spin.
            people_[turn++ % people_.size()]->sock->collect(std::chrono::milliseconds(1));
        }
        for (auto& p : people_)
            if (p->relay)
                p->at_client.wait([&] { return p->sock->received_from(p->relay->port()); }, p->relay->down_out,
                                  [&](std::chrono::milliseconds w) { p->sock->collect(w); });
        for (auto& p : people_) p->client->loop.tick(kFrame);
        client_ms_ += kFrame * 1000;
        const auto step_ms = static_cast<std::int64_t>(client_ms_) - service_ms_;
        service_ms_ += step_ms;
        s_.clock->advance(step_ms);
        s_.svc->tick();
    }

    template <class Pred>
    bool until(Pred done, int max_frames = 30 * 90) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // Some quiet seconds: whatever was lost is asked for again and arrives.
    void settle(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30); ++i) step();
    }

    Room room(const std::string& table_id) { return room_at(*s_.svc, table_id); }
    std::vector<std::string> seated(const std::string& table_id) { return seated_at(*s_.svc, table_id); }
    service::Storage& storage() { return s_.svc->storage(); }

    std::vector<std::string> abandoned;
    std::size_t dropped() const {
        std::size_t n = 0;
        for (const auto& p : people_)
            if (p->relay) n += p->relay->dropped;
        return n;
    }
    std::size_t duplicated() const {
        std::size_t n = 0;
        for (const auto& p : people_)
            if (p->relay) n += p->relay->duplicated;
        return n;
    }

private:
    bool lossy_;
    ServiceUnderTest s_;
    std::vector<std::unique_ptr<Person>> people_;
    Arrivals at_service_;
    std::size_t written_off_down_ = 0;
    double client_ms_ = 0;
    std::int64_t service_ms_ = 0;
};

}  // namespace e2e::room

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/preference_keys.h"
#include "e2e_fixture.h"
#include "lossy_relay.h"
#include "net/aes256gcm.h"
#include "net/request.h"

using namespace e2e;
using kestrelo::input_enum;

// The relay takes a datagram in only once it has come through the receive thread; pumped straight
// after the sends, it has every one of them, however late the thread runs, and so has the far end.
TEST(LossyRelay, EachHopWaitsForWhatIsStillInFlight) {
    net::UdpSocket far_end([](std::string_view) {}, {"127.0.0.1", 0});
    LossyRelay relay({"127.0.0.1", far_end.local_port()}, LossyRelay::Faults{0, 0, 0}, 1);
    CountingSocket near_end;
    constexpr std::size_t kBurst = 64;  // well inside a socket buffer
    for (std::size_t i = 0; i < kBurst; ++i)
        ASSERT_FALSE(near_end.send_to({"127.0.0.1", relay.port()}, net::as_bytes("up " + std::to_string(i))));
    relay.pump_up(near_end.sent_to(relay.port()));
    EXPECT_EQ(relay.up, kBurst);
    EXPECT_EQ(relay.up_out, kBurst);

    net::Endpoint back_to;
    for (std::size_t i = 0; i < kBurst; ++i) {
        auto d = far_end.pop_wait(Arrivals::kTimeout);
        ASSERT_TRUE(d) << i;
        EXPECT_EQ(d->text, "up " + std::to_string(i)) << "one sender, one path: loopback keeps the order";
        back_to = d->from;
    }
    for (std::size_t i = 0; i < kBurst; ++i) ASSERT_FALSE(far_end.send_to(back_to, net::as_bytes("down")));
    relay.pump_down(kBurst, [] { return std::size_t{0}; }, [] {});
    EXPECT_EQ(relay.down, kBurst);
    Arrivals at_near_end;
    EXPECT_TRUE(at_near_end.wait([&] { return near_end.received_from(relay.port()); }, relay.down_out,
                                 [&](std::chrono::milliseconds w) { near_end.collect(w); }));
    EXPECT_EQ(near_end.received_from(relay.port()), kBurst);
    EXPECT_EQ(relay.written_off(), 0u);
}

// At 20 % loss with duplicates and reordering both ways, every request is acknowledged and
// processed once, and every pushed message (split ones too) arrives once and in order.
TEST(LossyRelay, RequestsOnceAndPushesInOrder) {
    std::unique_ptr<LossyRelay> relay;
    std::map<std::int64_t, int> processed;  // cc -> times the service handled it
    std::vector<std::string> service_log;
    ServiceUnderTest s([&](service::Config& c) {
        c.log = [&](std::string_view l) { service_log.emplace_back(l); };
        c.game.udp_client_send_rate = 2;
        c.game.send_copies = 2;
        c.limits.chunk_datagram_bytes = 600;
        c.udp_port = 0;
    });
    const auto service_port = static_cast<std::uint16_t>(s.started.udp_port);
    relay = std::make_unique<LossyRelay>(net::Endpoint{"127.0.0.1", service_port}, LossyRelay::Faults{}, 20261223);
    s.svc->with_hub([&](service::Hub& hub) {
        hub.handle("count", [&](service::RequestContext& ctx) {
            ++processed[ctx.request.cc];
            ctx.reply({{"part", "count_r"}});
        });
        return 0;
    });

    std::vector<std::string> abandoned;
    std::set<std::int64_t> acked;
    CountingSocket* sock = nullptr;
    Client c(s.started, [&] {
        auto made = std::make_unique<CountingSocket>();
        sock = made.get();
        return made;
    });
    engine::log_capture([&](const std::string& line) {
        if (line.rfind("request abandoned", 0) != 0) return;
        std::string note = line + " at " + std::to_string(c.loop.clock().time()) + " s, next expected " +
                           std::to_string(c.core().order->counter_dic["0"]);
        if (const auto p = line.find(" cc "); p != std::string::npos) {
            const std::int64_t cc = std::stoll(line.substr(p + 4));
            note += ", processed " + std::to_string(processed[cc]) + " times, reply " +
                    (acked.count(cc) ? "delivered" : "not delivered");
        }
        abandoned.push_back(note);
    });
    service::UserId user = s.svc->provision_user({.name = "Relay"});
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(user, key2);
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(user));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));

    std::vector<std::int64_t> pushes;
    c.core().on_part("count_r", [&](const net::receive_Base& m) { acked.insert(m.cc); });
    c.core().on_part("seq", [&](const net::receive_Base& m) {
        std::int64_t n = -1;
        net::field(net::parse_object(m.data.value_or("")).value_or(net::Json::object()), "n", n);
        pushes.push_back(n);
    });
    c.core().start();
    ASSERT_NE(sock, nullptr);
    // The bootstrap reply names the service's own port; route the datagrams through the relay.
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::time; }));
    c.core().Set_Server_UDP_Address(relay->port(), "127.0.0.1");
    // One frame: every hop takes in all that was sent to it before the clocks move on, so the run
    // depends on the relay's seed, not on when the receive threads happen to be scheduled.
    Arrivals at_service, at_client;
    auto frame_step = [&] {
        relay->pump_up(sock->sent_to(relay->port()));
        at_service.wait([&] { return static_cast<std::size_t>(s.svc->stats().received); },
                        sock->sent_to(service_port) + relay->up_out,
                        [&](std::chrono::milliseconds w) { s.svc->poll_for(w); });
        s.svc->poll();
        relay->pump_down(static_cast<std::size_t>(s.svc->stats().sent), [&] { return sock->received_from(service_port); },
                         [&] { sock->collect(std::chrono::milliseconds(0)); });
        at_client.wait([&] { return sock->received_from(relay->port()); }, relay->down_out,
                       [&](std::chrono::milliseconds w) { sock->collect(w); });
        c.loop.tick(1.0 / 30);
        s.clock->advance(33);
    };
    auto frames_until = [&](auto done, int max) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            frame_step();
        }
        return done();
    };
    // The first time request went straight to the service; the handshake finishes through the relay.
    ASSERT_TRUE(frames_until([&] { return c.core().input == input_enum::data; }, 30 * 120))
        << "input " << static_cast<int>(c.core().input) << " connected " << c.core().connected << " relayed drop "
        << relay->dropped << " received " << s.svc->stats().received << " processed " << s.svc->stats().processed;

    abandoned.clear();  // a handshake retried at the start is not what this test is about
    std::vector<std::int64_t> sent;
    const std::string sid = c.core().sid.toStdString();
    int pushed = 0;
    int frame = 0;
    ASSERT_TRUE(frames_until(
        [&] {
            ++frame;  // three requests and two pushes a second, as a busy player would make
            if (frame % 10 == 0 && sent.size() < 1000) {
                const std::int64_t cc = c.core().get_cc();
                c.core().send_message(net::Request().num("cc", cc).str("part", "count").open(), cc);
                sent.push_back(cc);
            }
            if (frame % 15 == 0 && pushed < 200) {
                net::OrderedJson m = {{"part", "seq"}, {"n", pushed}};
                if (pushed % 10 == 0) m["pad"] = std::string(3000, 'x');  // split into pieces
                if (s.svc->with_hub([&](service::Hub& hub) { return hub.push(sid, m); })) ++pushed;
            }
            return sent.size() == 1000 && acked.size() == 1000 && pushes.size() == 200;
        },
        30 * 600))
        << "sent " << sent.size() << " acked " << acked.size() << " pushes " << pushes.size() << " pushed " << pushed
        << " connected " << c.core().connected << " processed " << processed.size() << " stats lost "
        << s.svc->stats().lost_answered << " resync " << s.svc->stats().lost_resync << " requests "
        << c.core().transport->requestList.size() << " lost on loopback itself "
        << relay->written_off() + at_service.written_off() + at_client.written_off() << (abandoned.empty() ? "" : "; first " + abandoned.front());
    engine::log_capture({});
    std::string slog;
    for (auto& l : service_log) slog += l + "\n";
    EXPECT_TRUE(abandoned.empty()) << abandoned.front() << "\nservice:\n" << slog;
    EXPECT_TRUE(c.core().connected);
    for (std::int64_t cc : sent) {
        EXPECT_EQ(processed[cc], 1) << cc;
        EXPECT_EQ(acked.count(cc), 1u) << cc;
    }
    ASSERT_EQ(pushes.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(pushes[static_cast<std::size_t>(i)], i);
    EXPECT_GT(relay->dropped, 100u);
    EXPECT_GT(relay->duplicated, 10u);
    EXPECT_GT(relay->reordered, 10u);
}

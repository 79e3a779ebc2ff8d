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
    relay = std::make_unique<LossyRelay>(net::Endpoint{"127.0.0.1", static_cast<std::uint16_t>(s.started.udp_port)},
                                         LossyRelay::Faults{}, 20261223);
    s.svc->with_hub([&](service::Hub& hub) {
        hub.handle("count", [&](service::RequestContext& ctx) {
            ++processed[ctx.request.cc];
            ctx.reply({{"part", "count_r"}});
        });
        return 0;
    });

    std::vector<std::string> abandoned;
    std::set<std::int64_t> acked;
    Client c(s.started);
    engine::log_capture([&](const std::string& line) {
        if (line.rfind("request abandoned", 0) == 0) {
            std::string state = line + " E=" + std::to_string(c.core().order->counter_dic["0"]) + " L=" +
                                std::to_string(c.core().order->reqLose_dic["0"]) + " buffered:";
            for (auto& m : c.core().order->zarfZakhireh) state += " " + std::to_string(m.counter);
            state += " chunks:";
            for (auto& [k, v] : c.core().order->chunk_dic) state += " " + std::to_string(k) + "(" + std::to_string(v.pieces.size()) + "/" + std::to_string(v.count) + ")";
            state += " gate=" + std::to_string(c.core().data_in_use) + " input=" + std::to_string(static_cast<int>(c.core().input)) +
                     " svc_received=" + std::to_string(s.svc->stats().received) + " svc_processed=" + std::to_string(s.svc->stats().processed) +
                     " rate=" + std::to_string(s.svc->stats().dropped_rate) + " size=" + std::to_string(s.svc->stats().dropped_size) +
                     " stream=" + std::to_string(s.svc->stats().dropped_stream) + " env=" + std::to_string(s.svc->stats().dropped_envelope) +
                     " req=" + std::to_string(s.svc->stats().dropped_request) + " replay=" + std::to_string(s.svc->stats().dropped_replay) +
                     " resent=" + std::to_string(s.svc->stats().resent_replies) +
                     " relay_up=" + std::to_string(relay->up) + " relay_down=" + std::to_string(relay->down) + " t=" + std::to_string(c.loop.clock().time());
            state += " dels=" + std::to_string(c.core().transport->requestListDel.size()) + " acked_count=" + std::to_string(acked.size());
            {
                auto p = line.find(" cc ");
                std::int64_t cc = std::stoll(line.substr(p + 4));
                state += " was_acked=" + std::to_string(acked.count(cc));
            }
            state += " requests:";
            for (auto& r : c.core().transport->requestList) state += " " + r.id + ":" + std::to_string(r.cc) + (r.chunk_info ? "/" + *r.chunk_info : "");
            abandoned.push_back(state);
        }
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
    // The bootstrap reply names the service's own port; route the datagrams through the relay.
    ASSERT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::time; }));
    c.core().Set_Server_UDP_Address(relay->port(), "127.0.0.1");
    auto pump = [&] { relay->pump(); };
    auto frames_until = [&](auto done, int max) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            pump();
            s.svc->poll();
            pump();
            c.loop.tick(1.0 / 30);
            s.clock->advance(33);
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
                for (int k = 0; k < 1 && sent.size() < 1000; ++k) {
                    const std::int64_t cc = c.core().get_cc();
                    c.core().send_message(net::Request().num("cc", cc).str("part", "count").open(), cc);
                    sent.push_back(cc);
                }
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
        << s.svc->stats().lost_answered << " resync " << s.svc->stats().lost_resync << " E " << c.core().order->counter_dic["0"] << " L "
        << c.core().order->reqLose_dic["0"] << " buffered " << c.core().order->zarfZakhireh.size() << " requests "
        << c.core().transport->requestList.size() << " gate " << c.core().data_in_use << " input "
        << static_cast<int>(c.core().input) << " chunks " << c.core().order->chunk_dic.size() << " abandoned " << (abandoned.empty() ? "" : abandoned.front());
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

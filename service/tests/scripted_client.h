#pragma once

// The client side of the service's protocols, built from the client's own protocol library, for
// tests over real sockets: appup over HTTPS, and a UDP client with the client's transport and
// stream ordering.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/http_res.h"
#include "net/inbound.h"
#include "net/request.h"
#include "net/stream_order.h"
#include "net/transport.h"
#include "net/udp_socket.h"
#include "service/service.h"

namespace service::testing {

using namespace std::chrono_literals;

struct Bootstrap {
    std::string sid = net::Aes256gcm::NewKey(18);
    net::Bytes key = net::Aes256gcm::NewKey1();
    std::string key2 = net::Aes256gcm::NewKey(230);
};

// appup as the client posts it; the certificate must verify against the service's own.
inline std::optional<net::http_res> appup(const Started& s, const std::optional<std::string>& u_id, const Bootstrap& b,
                                   const std::optional<std::string>& key2_old, const std::string& device = "test-device") {
    httplib::SSLClient cli("127.0.0.1", s.https_port);
    cli.set_ca_cert_path(s.cert_path.c_str());
    cli.enable_server_certificate_verification(true);
    cli.set_connection_timeout(5);
    cli.set_read_timeout(5);
    httplib::Params form = {{"sid", b.sid}, {"key", net::base64_encode(b.key)}, {"key2", b.key2}, {"_v", "20"},
                            {"d", device}, {"dm", "Test Model"}};
    if (u_id) form.emplace("u_id", *u_id);
    if (key2_old) form.emplace("key2_old", *key2_old);
    auto res = cli.Post("/appup", form);
    if (!res) return std::nullopt;
    return net::parse_record<net::http_res>(res->body);
}

// The client side of the UDP protocol: socket, transport and stream ordering from core/net.
class ScriptedClient {
public:
    ScriptedClient(Service& svc, ManualClock& clock, const Bootstrap& b, const net::http_res& reply)
        : svc_(svc),
          socket_([](std::string_view) {}, {"127.0.0.1", 0}),
          transport_(socket_, net::TransportHooks{[&clock] { return clock.now_ms(); }, nullptr, nullptr, nullptr}),
          order_(transport_) {
        transport_.sid = b.sid;
        transport_.key = b.key;
        transport_.Set_Server_UDP_Address(reply.port, reply.ip);
        transport_.start_counter(5);
    }

    std::int64_t time() {
        const std::int64_t cc = transport_.get_cc();
        order_.dictionary_add("0", cc);
        transport_.send_message_time(net::Request().num("cc", cc).str("part", "time").complete(), cc);
        return cc;
    }
    std::int64_t send(const std::string& part) {
        const std::int64_t cc = transport_.get_cc();
        if (part == "sync") order_.dictionary_add("0", cc);
        transport_.send_message(net::Request().num("cc", cc).str("part", part).open(), cc);
        return cc;
    }

    // Lets the service handle what was sent (unless only pushes are on their way), then takes every
    // datagram that comes back through the client's ordering. The datagram at `skip_index` is lost
    // on the way, as a lossy network would lose it.
    std::vector<net::receive_Base> exchange(int skip_index = -1, bool serve = true,
                                            std::chrono::milliseconds first_wait = 2000ms) {
        if (serve) svc_.poll_for(2s);
        std::vector<net::receive_Base> out;
        int index = 0;
        while (auto d = socket_.pop_wait(index == 0 ? first_wait : 200ms)) {
            raw.push_back(d->text);
            if (index++ == skip_index) continue;
            auto frame = net::read_frame(d->text, {transport_.sid, transport_.key, table_id_, key_table_}, order_, nullptr);
            if (frame.kind != net::FrameResult::Kind::message) continue;
            order_.order(std::move(frame.frame->message), frame.frame->text, frame.frame->arrival, {my_id_, table_id_},
                         [&](net::receive_Base& m) {
                             out.push_back(m);
                             if (m.part == "sync" || m.part == "sync_tbl_w" || m.part == "sync_tbl_p") order_.dictionary_add("0", 1);  // the client restarts at 1
                         });
        }
        return out;
    }

    // Any request the client builds: `build` gets the cc and returns the request without its "t".
    std::int64_t send_built(const std::function<net::Request(std::int64_t cc)>& build) {
        const std::int64_t cc = transport_.get_cc();
        transport_.send_message(build(cc).open(), cc);
        return cc;
    }

    // Serves once, then takes messages until one satisfies `done` or `timeout` passes without one
    // (answers that come from another thread of the service arrive when they are ready).
    std::vector<net::receive_Base> exchange_until(const std::function<bool(const net::receive_Base&)>& done,
                                                  std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
                                                  bool serve = true) {
        if (serve) svc_.poll_for(std::chrono::milliseconds(2000));
        std::vector<net::receive_Base> out;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            auto d = socket_.pop_wait(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
            if (!d) break;
            raw.push_back(d->text);
            auto frame = net::read_frame(d->text, {transport_.sid, transport_.key, table_id_, key_table_}, order_, nullptr);
            if (frame.kind != net::FrameResult::Kind::message) continue;
            bool finished = false;
            order_.order(std::move(frame.frame->message), frame.frame->text, frame.frame->arrival, {my_id_, table_id_},
                         [&](net::receive_Base& m) {
                             out.push_back(m);
                             if (m.part == "sync" || m.part == "sync_tbl_w" || m.part == "sync_tbl_p") order_.dictionary_add("0", 1);
                             finished = finished || done(m);
                         });
            if (finished) break;
        }
        return out;
    }

    // time and sync, as every connection starts.
    void handshake() {
        time();
        exchange();
        send("sync");
        exchange();
    }

    // Follows a table's stream from counter_t + 1 on, as the table does when it enters.
    void enter_table(const std::string& table_id, net::Bytes key_table, std::int64_t counter_t) {
        table_id_ = table_id;
        key_table_ = std::move(key_table);
        order_.dictionary_add(table_id_, counter_t + 1);
    }
    // The user id the client knows itself by (its own actions echoed to a table are told apart).
    void set_my_id(std::string id) { my_id_ = std::move(id); }

    net::Transport& transport() { return transport_; }
    net::StreamOrder& order() { return order_; }
    std::vector<std::string> raw;

private:
    Service& svc_;
    std::string table_id_;
    net::Bytes key_table_;
    std::string my_id_;
    net::UdpSocket socket_;
    net::Transport transport_;
    net::StreamOrder order_;
};

}  // namespace service::testing

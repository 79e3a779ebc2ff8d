#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "core_fixture.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/envelope.h"
#include "net/record.h"
#include "net/request.h"
#include "tests/support/self_signed.h"
#include "tests/support/server_thread.h"

namespace kestrelo::testing {

// A local HTTPS server standing in for the service's "appup" endpoint, with its own certificate.
class BootstrapServer {
public:
    using Form = std::map<std::string, std::string>;
    explicit BootstrapServer(const std::vector<std::string>& dns = {"localhost"}, const std::vector<std::string>& ips = {"127.0.0.1"})
        : id_(testsupport::make_self_signed(dns, ips)),
          cert_(testsupport::write_temp_file("cert.pem", id_.cert_pem)),
          key_(testsupport::write_temp_file("key.pem", id_.key_pem)),
          server_(cert_.c_str(), key_.c_str()) {
        server_.Post("/appup", [this](const httplib::Request& req, httplib::Response& res) {
            Form form;
            std::vector<std::string> order;
            for (const auto& [k, v] : req.params) {
                form[k] = v;
                order.push_back(k);
            }
            std::string body;
            {
                std::lock_guard lock(mutex_);
                forms_.push_back(form);
                body = reply_ ? reply_(form) : "";
            }
            res.set_content(body, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        running_.emplace(server_);
    }
    void reply(std::function<std::string(const Form&)> f) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(f);
    }
    std::vector<Form> forms() {
        std::lock_guard lock(mutex_);
        return forms_;
    }
    QString url() const { return QString("https://127.0.0.1:%1/").arg(port_); }
    const std::string& cert_file() const { return cert_; }
    const testsupport::SelfSigned& identity() const { return id_; }

private:
    testsupport::SelfSigned id_;
    std::string cert_, key_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::mutex mutex_;
    std::function<std::string(const Form&)> reply_;
    std::vector<Form> forms_;
    std::optional<testsupport::ServerThread<httplib::SSLServer>> running_;  // last: stopped first
};

// The game server's side of the datagram exchange, scripted by the test: it opens what the core
// sends and answers on the personal stream (or a table stream) with the session key.
struct ScriptedPeer {
    net::MemorySocket& socket;
    net::Bytes key;
    std::string sid;

    // Every request the core sent since the last call, decrypted.
    std::vector<net::Json> received() {
        std::vector<net::Json> out;
        while (auto d = socket.pop()) {
            auto opened = net::open_with_key(d->text, key);
            if (!opened) continue;
            if (auto j = net::parse_object(opened.opened->text)) out.push_back(*j);
        }
        return out;
    }
    void send(const std::string& json, const std::string& tag = {}, const net::Bytes& with_key = {}) {
        const std::string text = net::Aes256gcm::encrypt(json, with_key.empty() ? key : with_key, net::Aes256gcm::NewIv(),
                                                         tag.empty() ? sid : tag);
        socket.send_to({"client", 1}, net::as_bytes(text));
    }
};

// A core that has bootstrapped against a local HTTPS server, with the datagram peer ready.
struct SessionFixture {
    BootstrapServer server;
    std::unique_ptr<CoreFixture> f;
    std::optional<ScriptedPeer> peer;
    net::Bytes accepted_key;

    explicit SessionFixture(std::function<std::string(const BootstrapServer::Form&)> reply = {}) {
        server.reply(reply ? std::move(reply) : [](const BootstrapServer::Form& form) {
            (void)form;
            return std::string(R"({"res":0,"id":"u1","port":4000,"ip":"127.0.0.1","_v":20})");
        });
        f = std::make_unique<CoreFixture>(server.url(), engine::HttpClient::Options{server.cert_file(), {}});
    }
    mysocket& core() { return f->core(); }

    // Start-up through "appup"; true once the first time request has gone out.
    bool bootstrap() {
        core().start();
        if (!f->frames_until([&] { return f->peer->sent_count() > 0 || core().input == input_enum::time; })) return false;
        auto k = net::base64_decode(server.forms().back().at("key"));
        accepted_key = *k;
        peer.emplace(ScriptedPeer{*f->peer, accepted_key, core().sid.toStdString()});
        return true;
    }
    // Answers the time request and the sync request; true when the session reached normal traffic.
    bool handshake(const std::string& sync_extra = "") {
        auto reqs = peer->received();
        if (reqs.empty() || reqs.back().value("part", "") != "time") return false;
        const std::int64_t cc = reqs.back()["cc"];
        peer->send(R"({"part":"time","counter":)" + std::to_string(cc) + R"(,"cc":)" + std::to_string(cc) +
                   R"(,"time":1766462400000})");
        f->loop.tick(0.02);
        f->loop.tick(0.02);
        reqs = peer->received();
        if (reqs.empty() || reqs.back().value("part", "") != "sync") return false;
        const std::int64_t scc = reqs.back()["cc"];
        peer->send(R"({"part":"sync","counter":)" + std::to_string(scc) + R"(,"cc":)" + std::to_string(scc) +
                   R"(,"name":"Guest 1","hokm_level":3,"hokm_score":40,"coin":1000,"udp_resend_time":3,"udp_client_send_rate":1)" +
                   sync_extra + "}");
        f->loop.tick(0.02);
        f->loop.tick(0.02);
        return core().input == input_enum::data;
    }
};

}  // namespace kestrelo::testing

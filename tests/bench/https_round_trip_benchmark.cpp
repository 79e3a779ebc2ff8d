// An HTTPS form post ("appup") from the client's HTTP layer to the service on loopback, against the
// floor of a TCP round trip on loopback in the same run: one byte out, one byte back.
//   BM_TcpRoundTrip            the floor
//   BM_AppupKeptAlive          appup over the connection the client keeps open
//   BM_FormWithoutStorage      a form the service answers without touching its database (a league
//                              snapshot, "not available" here): the HTTPS path alone, without
//                              appup's synchronous database write
//   BM_AppupNewConnection      appup on a fresh connection (TCP and TLS handshakes included)
//   BM_AppupNewConnectionBesideSlowClients   the same while 1000 slow clients, each from an address
//                              of its own, hold connections open: half stalled in their TLS
//                              greeting, half halfway through a request's headers
// Run the release build: https_round_trip_benchmark --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/http_client.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "service/service.h"
#include "service/tests/temp_dir.h"

namespace {

struct ServiceSetup {
    service::testing::TempDir dir;
    std::unique_ptr<service::Service> svc;
    service::Started started;
    std::string user;
    std::string secret = net::Aes256gcm::NewKey(220);

    ServiceSetup() {
        service::Config c;
        c.data_dir = dir.path();
        c.log = [](std::string_view) {};
        svc = std::make_unique<service::Service>(c);
        started = svc->start();
        const service::UserId u = svc->provision_user({.name = "bench"});
        svc->provision_device(u, secret);
        user = std::to_string(u);
    }
};

ServiceSetup& setup() {
    static ServiceSetup s;
    return s;
}

// appup as the client posts it, the second secret carried from one bootstrap to the next.
bool appup(engine::HttpClient& http, ServiceSetup& s) {
    const std::string key2 = net::Aes256gcm::NewKey(220);
    engine::FormFields form = {{"sid", net::Aes256gcm::NewKey(18)}, {"u_id", s.user},
                               {"key", net::base64_encode(net::Aes256gcm::NewKey1())},
                               {"key2", key2}, {"key2_old", s.secret}, {"_v", "20"}, {"d", "bench"}, {"dm", "bench"}};
    auto pending = http.post_form(s.started.base_url + "appup", form);
    while (!pending.call()->done) {
        http.wait_io(100);
        http.poll();
    }
    const auto& r = pending.call()->reply;
    if (r.network_error || r.status != 200 || r.body.find("\"res\":0") == std::string::npos) return false;
    s.secret = key2;
    return true;
}

engine::HttpClient::Options options(const ServiceSetup& s) {
    engine::HttpClient::Options o;
    o.ca_file = s.started.cert_path;
    o.pinned_key = s.started.pin;
    return o;
}

void BM_AppupKeptAlive(benchmark::State& state) {
    ServiceSetup& s = setup();
    engine::HttpClient http(options(s));
    if (!appup(http, s)) state.SkipWithError("appup failed");
    for (auto _ : state)
        if (!appup(http, s)) state.SkipWithError("appup failed");
}
BENCHMARK(BM_AppupKeptAlive)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_FormWithoutStorage(benchmark::State& state) {
    ServiceSetup& s = setup();
    engine::HttpClient http(options(s));
    for (auto _ : state) {
        auto pending = http.post_form(s.started.base_url + "RankC1", {{"x", "1"}});
        while (!pending.call()->done) {
            http.wait_io(100);
            http.poll();
        }
        if (pending.call()->reply.status != 200) state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_FormWithoutStorage)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_AppupNewConnection(benchmark::State& state) {
    ServiceSetup& s = setup();
    for (auto _ : state) {
        engine::HttpClient http(options(s));
        if (!appup(http, s)) state.SkipWithError("appup failed");
    }
}
BENCHMARK(BM_AppupNewConnection)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Slow clients: connections that never finish their request, from 127.3.x.y.
class SlowClients {
public:
    SlowClients(int port, int count) {
        ctx_ = SSL_CTX_new(TLS_client_method());
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl((127u << 24) | (3u << 16) | (static_cast<unsigned>(i / 250 + 1) << 8) |
                                          static_cast<unsigned>(i % 250 + 1));
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
                throw std::runtime_error("slow client");
            fds_.push_back(fd);
            if (i % 2 == 0) {
                const char half_hello[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01};
                if (::send(fd, half_hello, sizeof half_hello, 0) != sizeof half_hello) throw std::runtime_error("send");
                continue;
            }
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            const char head[] = "POST /signin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n";
            if (SSL_connect(ssl) != 1 || SSL_write(ssl, head, sizeof head - 1) <= 0) throw std::runtime_error("tls");
            ssls_.push_back(ssl);
        }
    }
    ~SlowClients() {
        for (SSL* s : ssls_) SSL_free(s);
        for (int fd : fds_) ::close(fd);
        SSL_CTX_free(ctx_);
    }

private:
    SSL_CTX* ctx_;
    std::vector<int> fds_;
    std::vector<SSL*> ssls_;
};

void BM_AppupNewConnectionBesideSlowClients(benchmark::State& state) {
    ServiceSetup& s = setup();
    SlowClients slow(s.started.https_port, 1000);
    for (auto _ : state) {
        engine::HttpClient http(options(s));
        if (!appup(http, s)) state.SkipWithError("appup failed");
    }
}
BENCHMARK(BM_AppupNewConnectionBesideSlowClients)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The floor: a connected loopback TCP pair, one byte each way.
void BM_TcpRoundTrip(benchmark::State& state) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("listen");
    std::thread echo([listener] {
        const int c = ::accept(listener, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char b;
        while (::read(c, &b, 1) == 1 && ::write(c, &b, 1) == 1) {
        }
        ::close(c);
    });
    const int c = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
    char b = 'x';
    for (auto _ : state)
        if (::write(c, &b, 1) != 1 || ::read(c, &b, 1) != 1) state.SkipWithError("echo failed");
    ::close(c);
    echo.join();
    ::close(listener);
}
BENCHMARK(BM_TcpRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();

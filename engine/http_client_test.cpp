/*
 * Checks the HTTP client against real TLS servers on loopback: form encoding, certificate, host
 * name and pin checks, stopping, and requests held for a late base address. Most tests start a
 * server with a freshly made certificate, post through run(), which plays the part of the frame
 * loop, and compare the reply. Where the moment of completion matters, a test keeps the
 * HttpPending and reads its call directly, without a routine. Replies arrive only through poll(),
 * so each waiting loop has to call it.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "engine/http_client.h"
#include "engine/loop.h"
#include "tests/support/self_signed.h"
#include "tests/support/server_thread.h"

using namespace engine;

namespace {

// A real HTTPS server on loopback that echoes the form it receives.
class EchoServer {
public:
    explicit EchoServer(const testsupport::SelfSigned& id)
        : cert_(testsupport::write_temp_file("cert.pem", id.cert_pem)),
          key_(testsupport::write_temp_file("key.pem", id.key_pem)),
          server_(cert_.c_str(), key_.c_str()) {
        server_.Post("/appup", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        // The port has to be bound before the server thread starts, and the handler is registered
        // by then too, so no request can meet a half-built server.
        port_ = server_.bind_to_any_port("127.0.0.1");
        running_.emplace(server_);
    }
    std::string url(const std::string& host) const { return "https://" + host + ":" + std::to_string(port_) + "/appup"; }
    const std::string& cert_file() const { return cert_; }

private:
    // Declared ahead of server_, whose constructor reads both paths; members are initialised in
    // declaration order.
    std::string cert_, key_;
    httplib::SSLServer server_;
    int port_ = 0;
    std::optional<testsupport::ServerThread<httplib::SSLServer>> running_;  // last: stopped first
};

HttpReply run(HttpClient& http, const std::string& url, const FormFields& form) {
    Loop loop;
    HttpReply out;
    bool finished = false;
    // Kept as a named local because the coroutine reaches its captures through this closure
    // object, which must outlive it.
    auto body = [&]() -> Routine {
        out = co_await http.post_form(url, form);
        finished = true;
    };
    auto r = body();
    // Up to 2000 waits of 20 ms make 40 s, longer than the client's default 20 s timeout, so a
    // stuck request ends as a network error before the loop gives up. poll() comes before tick()
    // so that the routine can see its call done in the same pass.
    for (int i = 0; i < 2000 && !finished; ++i) {
        http.wait_io(20);
        http.poll();
        loop.tick(1.0 / 30);
    }
    EXPECT_TRUE(finished);
    return out;
}

}  // namespace

TEST(HttpClient, PostsTheFormInOrderAndValidatesTheServer) {
    auto id = testsupport::make_self_signed({"localhost"}, {"127.0.0.1"});
    // Same names but another key: only its pin is used, so the last case passes the chain and host
    // name checks and fails on the key alone.
    auto other = testsupport::make_self_signed({"localhost"}, {"127.0.0.1"});
    EchoServer server(id);
    const FormFields form = {{"sid", "a+b/c="}, {"u_id", "7"}, {"note", "x y&z"}};

    struct Case {
        const char* name;
        std::string host, ca_file, pin;
        bool network_error;
    };
    const std::vector<Case> cases = {
        {"trusted", "127.0.0.1", server.cert_file(), "", false},
        {"trusted and pinned", "localhost", server.cert_file(), id.pin, false},
        {"untrusted certificate", "127.0.0.1", "", "", true},
        {"wrong pin", "127.0.0.1", server.cert_file(), other.pin, true},
    };
    for (const auto& c : cases) {
        HttpClient http({c.ca_file, c.pin});
        auto reply = run(http, server.url(c.host), form);
        EXPECT_EQ(reply.network_error, c.network_error) << c.name << ": " << reply.error;
        if (!c.network_error) {
            EXPECT_EQ(reply.status, 200) << c.name;
            // Reserved characters are percent-encoded, so "a+b/c=" arrives as a%2Bb%2Fc%3D and a
            // space as %20, not as a plus sign.
            EXPECT_EQ(reply.body, "sid=a%2Bb%2Fc%3D&u_id=7&note=x%20y%26z") << c.name;
        }
    }
}

TEST(HttpClient, WrongHostNameIsANetworkError) {
    auto id = testsupport::make_self_signed({"service.example"}, {});
    EchoServer server(id);
    // The certificate is given as its own trust anchor, which leaves the host name as the only
    // thing that can fail.
    HttpClient http({server.cert_file(), ""});
    auto reply = run(http, server.url("127.0.0.1"), {});
    EXPECT_TRUE(reply.network_error);
}

TEST(HttpClient, RefusedConnectionIsANetworkError) {
    HttpClient http({});
    auto reply = run(http, "https://127.0.0.1:1/appup", {});
    EXPECT_TRUE(reply.network_error);
}

// A test server stopped right after it was started must not hang the test: the fixtures wait
// until it listens. A thousand starts and stops, each stopped at once.
TEST(TestServers, StartAndStopAThousandTimesWithoutHanging) {
    for (int i = 0; i < 1000; ++i) {
        httplib::Server server;
        ASSERT_GT(server.bind_to_any_port("127.0.0.1"), 0);
        testsupport::ServerThread<httplib::Server> running(server);
        EXPECT_TRUE(server.is_running());
    }
}

// Quitting must not wait for a slow server: stop() ends what is under way as a network error, and
// what is asked afterwards fails at once.
TEST(HttpClient, StopEndsRequestsUnderWayAsNetworkErrors) {
    auto id = testsupport::make_self_signed({"localhost"}, {"127.0.0.1"});
    const std::string cert = testsupport::write_temp_file("cert.pem", id.cert_pem);
    const std::string key = testsupport::write_temp_file("key.pem", id.key_pem);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    std::mutex mu;
    std::condition_variable cv;
    bool entered = false, release = false;
    server.Post("/appup", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mu);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        res.set_content("late", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    {
        testsupport::ServerThread<httplib::SSLServer> running(server);
        HttpClient http({cert, ""});
        auto pending = http.post_form("https://127.0.0.1:" + std::to_string(port) + "/appup", {{"a", "b"}});
        {
            std::unique_lock lock(mu);
            // Without this wait, stop() could end the request before it ever reached the server.
            // The wait gives up mu, which the handler needs to set the flag.
            cv.wait(lock, [&] { return entered; });
        }
        http.stop();
        EXPECT_TRUE(pending.call()->done);
        EXPECT_TRUE(pending.call()->reply.network_error);
        // stop() marks the call done itself and polls once more, so no poll() is needed here.
        EXPECT_EQ(http.in_flight(), 0u);
        auto after = http.post_form("https://127.0.0.1:" + std::to_string(port) + "/appup", {});
        EXPECT_TRUE(after.call()->done);
        EXPECT_TRUE(after.call()->reply.network_error);
        {
            std::lock_guard lock(mu);
            // The handler must be let go before the server thread is torn down, since it would
            // otherwise sit in its wait for good.
            release = true;
        }
        cv.notify_all();
    }
}

// The built-in service starts while the window loads: requests written against the stand-in base
// wait until the real address is told, then go there with its certificate and pin; when there is
// no service after all, they end as network errors, those already waiting and those asked later.
TEST(HttpClient, RequestsUnderALateBaseWaitForItsAddress) {
    auto id = testsupport::make_self_signed({"localhost"}, {"127.0.0.1"});
    EchoServer server(id);
    const std::string stand_in = "https://stand-in.invalid/";
    const std::string real_base = server.url("127.0.0.1").substr(0, server.url("127.0.0.1").size() - 5);  // ".../"
    {
        HttpClient http({"", "", 10000, 20000, stand_in});
        auto early = http.post_form(stand_in + "appup", {{"a", "1"}});
        for (int i = 0; i < 20; ++i) {
            http.wait_io(1);
            http.poll();
        }
        EXPECT_FALSE(early.call()->done) << "went before its address was known";
        http.late_base_ready(real_base, server.cert_file(), id.pin);
        auto later = run(http, stand_in + "appup", {{"b", "2"}});
        // The polling inside run() may already have completed the early call, as poll() hands over
        // all finished transfers; then this loop does nothing.
        for (int i = 0; i < 2000 && !early.call()->done; ++i) {
            http.wait_io(20);
            http.poll();
        }
        ASSERT_TRUE(early.call()->done);
        EXPECT_FALSE(early.call()->reply.network_error) << early.call()->reply.error;
        EXPECT_EQ(early.call()->reply.body, "a=1");
        EXPECT_FALSE(later.network_error) << later.error;
        EXPECT_EQ(later.body, "b=2");
    }
    {
        HttpClient http({"", "", 10000, 20000, stand_in});
        auto early = http.post_form(stand_in + "appup", {});
        http.late_base_ready({}, {}, {}, "the service did not start");
        for (int i = 0; i < 2000 && !early.call()->done; ++i) {
            http.wait_io(20);
            http.poll();
        }
        ASSERT_TRUE(early.call()->done);
        EXPECT_TRUE(early.call()->reply.network_error);
        EXPECT_EQ(early.call()->reply.error, "the service did not start");
        // A request made after the failure is still queued as late, and the transfer thread fails
        // it on its next pass.
        EXPECT_TRUE(run(http, stand_in + "appup", {}).network_error);
    }
}

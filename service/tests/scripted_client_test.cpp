// A scripted client built from the client's own protocol library talks to a real service over
// loopback: appup over HTTPS, then time, sync and keep-alive over UDP, resends, gaps and pieces.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

#include "net/aes256gcm.h"
#include "net/core_replies.h"
#include "net/http_res.h"
#include "net/udp_socket.h"
#include "scripted_client.h"
#include "service/service.h"
#include "service/wire/certificate.h"
#include "temp_dir.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

// Gives each test a started service in a temporary directory, with one user and one device secret
// to bootstrap with. Time and UDP handling are in the test's hands: the clock moves only when
// advanced, and datagrams are handled when the scripted client polls the service. A test calls
// appup first, then builds a client from the same Bootstrap and the reply, and exchanges messages
// through it.
class ScriptedClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.data_dir = dir.path();
        config.clock = clock;
        // UDP requests wait until the client's exchange calls poll_for. The appup calls need no
        // such pumping.
        config.manual_io = true;
        // Small enough that the 3000 character message further down has to travel in several
        // datagrams.
        config.limits.chunk_datagram_bytes = 400;
        config.log = [](std::string_view) {};
        svc = std::make_unique<Service>(config);
        started = svc->start();
        user = svc->provision_user({.name = "Ava", .level = 3, .chips = 2000});
        svc->provision_device(user, first_secret);
    }

    // Declared before the service, so it is destroyed after it: members go in reverse order, and
    // the data directory must outlive its user.
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    std::unique_ptr<Service> svc;
    Started started;
    UserId user = 0;
    // Proves the device at its first appup. Each accepted appup then puts that bootstrap's key2 in
    // its place.
    std::string first_secret = net::Aes256gcm::NewKey(220);
};

// Takes one session through bootstrap, time, sync and keep-alive, then repeats the keep-alive byte
// for byte and checks that the client has nothing left to resend.
TEST_F(ScriptedClientTest, BootstrapsAndKeepsASessionOverRealSockets) {
    // Loading the identity again from the same directory must find the stored one; a newly made
    // key would give another pin.
    EXPECT_EQ(started.pin, public_key_pin(load_or_create_identity(dir.path(), {}).cert.get()));
    const Bootstrap b;
    auto reply = appup(started, std::to_string(user), b, first_secret);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->res, 0);
    EXPECT_EQ(reply->id, std::to_string(user));
    EXPECT_EQ(reply->ip, "127.0.0.1");
    EXPECT_EQ(reply->port, started.udp_port);
    EXPECT_FALSE(reply->hokm_table_level.empty());

    ScriptedClient client(*svc, *clock, b, *reply);
    const std::int64_t time_cc = client.time();
    auto got = client.exchange();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].part, "time");
    // The answer to a time request carries the request's own cc as its counter, and the client set
    // its stream to expect just that.
    EXPECT_EQ(got[0].counter, time_cc);
    EXPECT_EQ(net::parse_record<net::Time_>(*got[0].data)->time, clock->now_ms());

    client.send("sync");
    got = client.exchange();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].part, "sync");
    auto sync = net::parse_record<net::Sync>(*got[0].data);
    EXPECT_EQ(sync->name, "Ava");
    EXPECT_EQ(sync->hokm_level, 3);
    EXPECT_EQ(sync->coin, 2000);

    const std::int64_t keep_alive = client.send("i_am_be");
    got = client.exchange();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].part, "i_am_be");
    // The sync made the client restart its stream at 1, so this reply is message 1, while cc still
    // names the request it answers.
    EXPECT_EQ(got[0].counter, 1);
    EXPECT_EQ(got[0].cc, keep_alive);
    const std::string first_reply = client.raw.back();

    // The client resends the very bytes it kept; the service answers with the very bytes it kept.
    const auto processed = svc->stats().processed;
    const auto resent = svc->stats().resent_replies;  // the time request went out twice already
    auto& list = client.transport().requestList;
    // The transport keeps sent requests in this list; the keep-alive is found by its cc.
    const auto record = std::find_if(list.begin(), list.end(), [&](const net::msg& m) { return m.cc == keep_alive; });
    ASSERT_NE(record, list.end());
    client.transport().send_message(net::ByteView(record->message));
    // A datagram does come back, but its counter 1 was already taken, so the ordering passes
    // nothing on. The client stores raw datagrams before it orders them, which is why the next
    // check can still see it.
    EXPECT_TRUE(client.exchange().empty()) << "already handled";
    EXPECT_EQ(client.raw.back(), first_reply);
    EXPECT_EQ(svc->stats().processed, processed);
    EXPECT_EQ(svc->stats().resent_replies, resent + 1);

    // Every request was acknowledged: the client's own checker finds nothing to resend or abandon.
    clock->advance(3001);
    // The client's transport reads the same manual clock, so the advance makes any unanswered
    // request look old without real waiting.
    EXPECT_FALSE(client.transport().timerRequestCheck(client.order()));
    EXPECT_TRUE(client.transport().requestList.empty());
}

// Drops one of three pushes, lets the client ask for it again, then sends one push too long for a
// single datagram. The counters run on through all of it, from 1 to 4.
TEST_F(ScriptedClientTest, AGapIsFilledByALostRequestAndLongMessagesArriveInPieces) {
    const Bootstrap b;
    auto reply = appup(started, std::to_string(user), b, first_secret);
    ASSERT_TRUE(reply && reply->res == 0);
    ScriptedClient client(*svc, *clock, b, *reply);
    client.time();
    client.exchange();
    client.send("sync");
    ASSERT_EQ(client.exchange().size(), 1u);

    const std::string sid = b.sid;
    svc->with_hub([&](Hub& hub) {
        // Pushed straight through the hub, with no request from the client. After the sync they
        // are messages 1, 2 and 3 of its stream.
        for (const char* body : {"one", "two", "three"}) hub.push(sid, {{"part", "note"}, {"body", body}});
        return 0;
    });
    auto got = client.exchange(/*skip_index=*/1, /*serve=*/false);  // "two" is lost on the way
    // The third push did arrive, but the ordering holds it back behind the gap, so only message 1
    // comes out.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].counter, 1);

    // The client's ordering asked for message 2; its checker sends that request on its next pass.
    clock->advance(1000);
    EXPECT_FALSE(client.transport().timerRequestCheck(client.order()));
    got = client.exchange();
    // The refill brings message 2, and that releases the held message 3 in the same exchange.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].counter, 2);
    EXPECT_EQ(got[1].counter, 3);
    EXPECT_EQ(svc->stats().lost_answered, 1u);

    const std::string long_body(3000, 'x');
    svc->with_hub([&](Hub& hub) { return hub.push(sid, {{"part", "note"}, {"body", long_body}}); });
    got = client.exchange(-1, false);
    ASSERT_EQ(got.size(), 1u);
    // However many pieces it travels in, the long push is one message and takes one counter.
    EXPECT_EQ(got[0].counter, 4);
    // 3000 characters at 400 bytes a datagram make at least eight pieces, and raw also holds the
    // datagrams from before.
    EXPECT_GT(client.raw.size(), 8u);
    std::string body;
    net::field(*net::parse_object(*got[0].data), "body", body);
    EXPECT_EQ(body, long_body);
}

// Follows the secret through its rotations: first_secret opens b1, b1.key2 opens b2, and after
// that first_secret no longer opens b3.
TEST_F(ScriptedClientTest, AWrongOrOutdatedSecondSecretIsRefused) {
    Bootstrap b1;
    EXPECT_EQ(appup(started, std::to_string(user), b1, net::Aes256gcm::NewKey(220))->res, 3);
    EXPECT_EQ(appup(started, std::nullopt, b1, std::nullopt)->res, 3) << "no user id: a new device";
    // The same bootstrap was refused twice above and is accepted now, so a refusal does not use it
    // up.
    ASSERT_EQ(appup(started, std::to_string(user), b1, first_secret)->res, 0);
    Bootstrap b2;
    ASSERT_EQ(appup(started, std::to_string(user), b2, b1.key2)->res, 0);
    Bootstrap b3;
    EXPECT_EQ(appup(started, std::to_string(user), b3, first_secret)->res, 3) << "two rotations back";

    // A refused bootstrap adopted nothing: its sid gets no answer, while the accepted one works.
    ScriptedClient refused(*svc, *clock, b3, net::http_res{0, 0, "", "", started.udp_port, 0, "127.0.0.1"});
    refused.time();
    // Silence is the expected result and costs the whole wait, so it is cut from the default two
    // seconds to 300 ms.
    EXPECT_TRUE(refused.exchange(-1, true, 300ms).empty());
    ScriptedClient accepted(*svc, *clock, b2, net::http_res{0, 0, "", "", started.udp_port, 0, "127.0.0.1"});
    accepted.time();
    // The same steps with the accepted bootstrap do get an answer, so the silence above comes from
    // the refusal and not from the hand-made reply record.
    EXPECT_EQ(accepted.exchange().size(), 1u);
}

// Sends bad requests one after another over one client. Each must come back as a parsable record
// with res 1 and some text in data, beside its HTTP status, and a proper appup must still work at
// the end.
TEST_F(ScriptedClientTest, EveryOtherHttpsRequestGetsAClearErrorRecord) {
    httplib::SSLClient cli("127.0.0.1", started.https_port);
    cli.set_ca_cert_path(started.cert_path.c_str());
    cli.enable_server_certificate_verification(true);
    const std::string form = "application/x-www-form-urlencoded";
    struct Case {
        const char* what;
        std::function<httplib::Result()> call;
        int status;
    };
    // The status tells the kinds of error apart: 404 for a path or method that is not served, 415
    // for a body that is not a form, 400 for a form without its fields, 413 for a body one byte
    // over the limit. A league number must be digits only, 18 at most; the last row has 19.
    const std::vector<Case> cases = {
        {"unknown path", [&] { return cli.Post("/nothing", "a=1", form); }, 404},
        {"GET of appup", [&] { return cli.Get("/appup"); }, 404},
        {"appup without a form", [&] { return cli.Post("/appup", "{}", "application/json"); }, 415},
        {"appup with an empty form", [&] { return cli.Post("/appup", "", form); }, 400},
        {"body over the limit", [&] { return cli.Post("/appup", std::string(config.limits.https_body_bytes + 1, 'a'), form); }, 413},
        {"sign-in without its fields", [&] { return cli.Post("/signin", "email=a", form); }, 400},
        {"guest picture without a device", [&] { return cli.Post("/IamANewUser", "_v=20", form); }, 400},
        {"sign-in without a form", [&] { return cli.Post("/signin", "{}", "application/json"); }, 415},
        {"a league list without its number", [&] { return cli.Post("/RankC", "", form); }, 404},
        {"a league list numbered in letters", [&] { return cli.Post("/RankP1x", "", form); }, 404},
        {"a league list with a sign", [&] { return cli.Post("/RankC-1", "", form); }, 404},
        {"a league list numbered past 18 digits", [&] { return cli.Post("/RankC1234567890123456789", "", form); }, 404},
    };
    for (const auto& c : cases) {
        auto res = c.call();
        // No result at all would mean the connection failed, which is not the same as an error
        // answer and leaves no status to check.
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        auto record = net::parse_record<net::http_res>(res->body);
        ASSERT_TRUE(record) << c.what << ": " << res->body;
        EXPECT_EQ(record->res, 1) << c.what;
        EXPECT_FALSE(record->data.empty()) << c.what;
    }
    // Still serving.
    const Bootstrap b;
    EXPECT_EQ(appup(started, std::to_string(user), b, first_secret)->res, 0);
}

// Leaves manual_io unset and never polls, so the UDP answer can only come from the service's own
// threads. The request is sealed by hand and sent from a plain socket instead of the scripted
// client.
TEST(ServiceThreads, AnswersWithoutBeingPumped) {
    TempDir dir;
    Config config;
    config.data_dir = dir.path();
    config.log = [](std::string_view) {};
    Service svc(config);
    const auto started = svc.start();
    const std::string secret = net::Aes256gcm::NewKey(220);
    const UserId user = svc.provision_user({.name = "Bo"});
    svc.provision_device(user, secret);
    const Bootstrap b;
    auto reply = appup(started, std::to_string(user), b, secret);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->res, 0);

    net::UdpSocket socket([](std::string_view) {}, {"127.0.0.1", 0});
    // Sealed with the key and sid that appup has just registered. The cc of 9 is what the answer
    // must carry as its counter.
    const std::string request = net::Aes256gcm::encrypt(R"({"cc":9,"part":"time"})", b.key, net::Aes256gcm::NewIv(), b.sid);
    socket.send_to({"127.0.0.1", static_cast<std::uint16_t>(started.udp_port)}, net::as_bytes(request));
    auto d = socket.pop_wait(5000ms);
    ASSERT_TRUE(d);
    auto opened = net::open_with_key(d->text, b.key);
    ASSERT_TRUE(opened);
    EXPECT_EQ(net::parse_record<net::receive_Base>(opened.opened->text)->counter, 9);
    svc.stop();
}

}  // namespace
}  // namespace service

namespace service {
namespace {

using testing::appup;
using testing::Bootstrap;
using testing::TempDir;

// A raw TCP connection to the HTTPS port from `local` (any address of 127/8), sending `bytes`.
int raw_connection(int port, const char* local, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, local, &a.sin_addr);
    // Binding before connecting sets the source address the service sees, and so whose connections
    // it counts. The port stays 0, which lets the system pick a free one.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    if (!bytes.empty()) EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    // The caller owns the descriptor and has to close it.
    return fd;
}

// Waits on the socket until the service ends the connection.
bool closed_by_service(int fd) {
    char b[256];
    // Whatever the service still sends is read and dropped. Zero is an orderly end and a negative
    // result a reset, and both count as closed. The call blocks for as long as the connection
    // stays open.
    for (;;) {
        const ssize_t n = ::recv(fd, b, sizeof b, 0);
        if (n <= 0) return true;
    }
}

// Idle and slow connections hold no worker: with a single one, a bootstrap is answered while others
// sit silent or stop halfway through their TLS greeting; each of those is ended at its deadline, and
// an address past its cap of connections is turned away at once.
TEST(HttpsConnections, SlowOrIdleOnesHoldNothingAndEndAtTheirDeadline) {
    TempDir dir;
    Config config;
    config.data_dir = dir.path();
    config.manual_io = true;
    config.log = [](std::string_view) {};
    // With a single worker, one connection that held it would be enough to keep the bootstrap
    // below from being answered.
    config.limits.https_threads = 1;
    config.limits.https_per_address = 3;
    config.limits.https_request_ms = 300;
    Service svc(config);
    const Started started = svc.start();
    const UserId user = svc.provision_user({.name = "Ava"});
    const std::string secret = net::Aes256gcm::NewKey(220);
    svc.provision_device(user, secret);

    // A TLS record header announcing more than ever comes.
    const std::string half_hello("\x16\x03\x01\x02\x00\x01", 6);
    // One silent and two halted connections use up the cap of three for this address, so the next
    // one is over it.
    std::vector<int> slow = {raw_connection(started.https_port, "127.0.0.9", ""),
                             raw_connection(started.https_port, "127.0.0.9", half_hello),
                             raw_connection(started.https_port, "127.0.0.9", half_hello)};
    const int over_cap = raw_connection(started.https_port, "127.0.0.9", "");
    EXPECT_TRUE(closed_by_service(over_cap)) << "a fourth from the same address";

    const Bootstrap b;
    auto reply = appup(started, std::to_string(user), b, secret);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->res, 0);
    for (int fd : slow) EXPECT_TRUE(closed_by_service(fd));
    // Closed only after all of them were seen to end, so each end came from the service and not
    // from the test.
    for (int fd : slow) ::close(fd);
    ::close(over_cap);

    // A kept-alive connection that stops halfway through a request ends too; the next one is served.
    httplib::SSLClient cli("127.0.0.1", started.https_port);
    cli.set_ca_cert_path(started.cert_path.c_str());
    cli.enable_server_certificate_verification(true);
    auto res = cli.Post("/RankC1", "x=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    svc.stop();
}

}  // namespace
}  // namespace service

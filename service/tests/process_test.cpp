// The kestrelo-service program: its command line, its output for scripts, a clean stop, and
// kill -9 in the middle of writes, again and again, losing nothing that was acknowledged.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "child_process.h"
#include "net/aes256gcm.h"
#include "net/envelope.h"
#include "net/http_res.h"
#include "net/receive_base.h"
#include "net/udp_socket.h"
#include "service/storage/secret_hash.h"
#include "service/storage/storage.h"
#include "temp_dir.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::TempDir;

// `lines` holds fewer than four entries when the program failed to start, so callers check its
// size before they use a port or the certificate path.
struct Running {
    std::unique_ptr<ChildProcess> process;
    std::map<std::string, std::string> lines;  // https_port, udp_port, cert, pin
};

// Both ports are given as 0 so that the system picks free ones and tests do not collide. The real
// numbers are read back from the output.
Running start_service(const std::string& data_dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--data-dir", data_dir, "--https-port", "0", "--udp-port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    Running r{std::make_unique<ChildProcess>(KESTRELO_SERVICE_BINARY, args), {}};
    // Counts distinct keys, so lines without '=' are passed over. When no line comes within 10
    // seconds the loop gives up and the caller sees a short map. The split is at the first '=',
    // which keeps a value that itself contains one whole.
    while (r.lines.size() < 4) {
        auto line = r.process->read_line(10s);
        if (!line) break;
        const auto eq = line->find('=');
        if (eq != std::string::npos) r.lines[line->substr(0, eq)] = line->substr(eq + 1);
    }
    return r;
}

// An empty `reply` with `reached` true leaves it open whether the service carried out the request;
// the kill test depends on telling this from a refused connection.
struct Posted {
    std::optional<net::http_res> reply;
    bool reached = true;  // false when the connection was refused: the service cannot have seen it
};

// Makes one bootstrap over HTTPS. `key2_old` proves who the device is and `key2` is the secret
// that takes its place.
Posted post_appup(const Running& r, const std::string& u_id, const std::string& sid, const net::Bytes& key,
                  const std::string& key2, const std::string& key2_old) {
    httplib::SSLClient cli("127.0.0.1", std::stoi(r.lines.at("https_port")));
    // The service's own certificate file serves as the trust root, so verification stays on and
    // the call fails if the service presents a certificate that does not match it.
    cli.set_ca_cert_path(r.lines.at("cert").c_str());
    cli.enable_server_certificate_verification(true);
    cli.set_connection_timeout(5);
    cli.set_read_timeout(5);
    auto res = cli.Post("/appup", httplib::Params{{"sid", sid}, {"u_id", u_id}, {"key", net::base64_encode(key)},
                                                  {"key2", key2}, {"key2_old", key2_old}, {"_v", "20"}});
    // Only a failed connection proves that nothing arrived. A timeout or a broken read can come
    // after the service has already stored the change.
    if (!res) return {std::nullopt, res.error() != httplib::Error::Connection};
    return {net::parse_record<net::http_res>(res->body), true};
}

TEST(ServiceProgram, HelpListsItsSettings) {
    ChildProcess p(KESTRELO_SERVICE_BINARY, {"--help"});
    std::string text;
    while (auto line = p.read_line(5s)) text += *line + "\n";
    EXPECT_EQ(p.wait(5s), 0);
    for (const char* s : {"--data-dir DIR", "--host ADDR", "--https-port N", "--udp-port N", "--advertise HOST[:PORT]",
                          "--max-sessions", "--datagrams-per-second", "--history-messages", "--pending-pieces",
                          "--smtp-url URL", "--smtp-password-file FILE", "--mail-from ADDRESS", "--public-url URL",
                          "--no-signup", "--signin-failures-per-email N", "add-user --data-dir DIR --email ADDRESS"})
        EXPECT_NE(text.find(s), std::string::npos) << s;

    // A bad value ends the program with status 2 and names the option on stderr.
    ChildProcess bad(KESTRELO_SERVICE_BINARY, {"--udp-port", "seventy"});
    EXPECT_EQ(bad.wait(5s), 2);
    EXPECT_NE(bad.drain_stderr().find("bad value for --udp-port"), std::string::npos);
}

// Both signals must lead to an orderly exit with status 0 rather than death by the signal. Each
// pass uses its own data directory.
TEST(ServiceProgram, PrintsWhereItListensAndStopsCleanlyOnSignals) {
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir dir;
        Running r = start_service(dir.path(), {"--advertise", "127.0.0.1:9999"});
        ASSERT_EQ(r.lines.size(), 4u) << r.process->drain_stderr();
        EXPECT_GT(std::stoi(r.lines["https_port"]), 0);
        EXPECT_GT(std::stoi(r.lines["udp_port"]), 0);
        EXPECT_EQ(r.lines["cert"], dir.file("cert.pem"));
        // rfind with position 0 tests for a prefix: it returns 0 only if the text starts with
        // "sha256//".
        EXPECT_EQ(r.lines["pin"].rfind("sha256//", 0), 0u);

        // An endpoint the service does not have answers a clear record.
        httplib::SSLClient cli("127.0.0.1", std::stoi(r.lines["https_port"]));
        cli.set_ca_cert_path(r.lines["cert"].c_str());
        cli.enable_server_certificate_verification(true);
        auto res = cli.Post("/no/such/thing", "x=1", "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(net::parse_record<net::http_res>(res->body)->res, 1);

        r.process->signal(sig);
        // The exit is awaited before stderr is read, so the final "stopped" message is there to be
        // found.
        EXPECT_EQ(r.process->wait(10s), 0);
        const std::string err = r.process->drain_stderr();
        EXPECT_NE(err.find("listening: HTTPS https://127.0.0.1:"), std::string::npos) << err;
        EXPECT_NE(err.find("clients are told 127.0.0.1:9999"), std::string::npos) << err;
        EXPECT_NE(err.find("stopped"), std::string::npos) << err;
    }
}

// The rows run in order on one data directory. The refused rows before "created" mostly use the
// same address, so if one of them had stored an account, the creation would fail as a duplicate.
TEST(ServiceProgram, AddUserMakesAMemberWhoSignsIn) {
    TempDir dir;
    const std::vector<std::string> base = {"add-user", "--data-dir", dir.path()};
    auto args = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // The password is passed as `input` and not among the arguments. `code` is the exit status: 2
    // for input that is refused, 1 for an address already taken.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        int code;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no address", args({}), "good-password\n", 2, "--email is required"},
        {"an unknown option", args({"--email", "ava@example.com", "--root"}), "good-password\n", 2, "unknown option --root"},
        {"a malformed address", args({"--email", "ava-at-example"}), "good-password\n", 2, "not an e-mail address"},
        {"a short password", args({"--email", "ava@example.com"}), "short\n", 2, "8 to 20 characters"},
        {"a name with a space", args({"--email", "ava@example.com", "--name", "A va"}), "good-password\n", 2, "a name is"},
        {"no password at all", args({"--email", "ava@example.com"}), "", 2, "no password"},
        {"created", args({"--email", "Ava@Example.com", "--name", "Ava", "--admin"}), "good-password\r\n", 0, ""},
        {"the address again", args({"--email", "ava@example.com"}), "other-password\n", 1, "belongs to an account"},
    };
    std::string id;
    for (const auto& c : cases) {
        ChildProcess p(KESTRELO_SERVICE_BINARY, c.args, c.input);
        const auto line = p.read_line(10s);
        EXPECT_EQ(p.wait(10s), c.code) << c.what;
        const std::string err = p.drain_stderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
        // Both "good-password" and "other-password" end this way, so one search catches either
        // being echoed at the end of a line.
        EXPECT_EQ(err.find("password\n"), std::string::npos) << c.what << ": the password is not repeated";
        if (c.code == 0) {
            ASSERT_TRUE(line) << c.what;
            ASSERT_EQ(line->rfind("id=", 0), 0u) << *line;
            id = line->substr(3);
        }
    }

    // The service starts on the same directory after the add-user runs have ended, so it can know
    // the account only from what they stored.
    Running r = start_service(dir.path());
    ASSERT_EQ(r.lines.size(), 4u) << r.process->drain_stderr();
    httplib::SSLClient cli("127.0.0.1", std::stoi(r.lines.at("https_port")));
    cli.set_ca_cert_path(r.lines.at("cert").c_str());
    cli.enable_server_certificate_verification(true);
    // Each attempt uses a new session id and new keys. An empty result means the call itself
    // failed, while a refused password still gives a record.
    auto sign_in = [&](const std::string& pass) {
        auto res = cli.Post("/signin", httplib::Params{{"sid", net::Aes256gcm::NewKey(18)},
                                                        {"email", "ava@example.com"},
                                                        {"pass", pass},
                                                        {"key", net::Aes256gcm::NewKey(32)},
                                                        {"key2", net::Aes256gcm::NewKey(220)},
                                                        {"_v", "20"},
                                                        {"d", "phone"}});
        return res ? net::parse_record<net::http_res>(res->body) : std::nullopt;
    };
    // This is the password offered in the duplicate run, so its refusal also shows that the run
    // did not overwrite the first one.
    auto wrong = sign_in("other-password");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->res, 3);
    auto right = sign_in("good-password");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->res, 0);
    EXPECT_EQ(right->id, id);
    EXPECT_EQ(right->admin, 1);
    r.process->signal(SIGTERM);
    EXPECT_EQ(r.process->wait(10s), 0);
}

// Several devices bootstrap over and over while the service is killed with SIGKILL after a random
// number of acknowledged bootstraps. After every restart each device's last acknowledged second
// secret and session must still work: nothing acknowledged is lost, and the database opens.
TEST(ServiceProgram, KillNineInTheMiddleOfWritesLosesNothingAcknowledged) {
    std::signal(SIGPIPE, SIG_IGN);  // TLS writes to a killed peer
    TempDir dir;
    constexpr int kDevices = 4;
    // `secret`, `sid` and `key` belong to the same acknowledged bootstrap and change together,
    // under `mu`. `user` is fixed during setup and is read without the lock.
    struct Device {
        UserId user = 0;
        std::string secret;  // the last acknowledged second secret
        std::string sid;     // and session
        net::Bytes key;
        // A bootstrap was under way when the service died: it may have replaced the session.
        bool maybe_replaced = false;
    };
    std::vector<Device> devices(kDevices);
    {
        // The inner block closes the storage before the service opens the same directory. Only the
        // hash of the secret is stored; the test keeps the secret itself to prove the device
        // later.
        auto storage = Storage::open(dir.path());
        for (auto& d : devices) {
            d.user = storage->create_user({.name = "u"}, 1);
            d.secret = net::Aes256gcm::NewKey(220);
            storage->add_device(d.user, hash_secret(d.secret), "", "", 1, 16);
        }
    }
    // The fixed seed repeats the same kill counts on each run, though the thread timing still
    // varies.
    std::mt19937 rng(1234);
    std::mutex mu;
    for (int round = 0; round < 8; ++round) {
        Running r = start_service(dir.path());
        ASSERT_EQ(r.lines.size(), 4u) << "round " << round << ": " << r.process->drain_stderr();

        // Every session acknowledged before the kill answers after the restart.
        net::UdpSocket socket([](std::string_view) {}, {"127.0.0.1", 0});
        for (auto& d : devices) {
            // The exchange clears the flag while reading it, so a device is skipped for this round
            // only. Its old session may have been replaced by a bootstrap whose answer was lost.
            if (d.sid.empty() || std::exchange(d.maybe_replaced, false)) continue;
            const std::string q =
                net::Aes256gcm::encrypt(R"({"cc":77,"part":"time"})", d.key, net::Aes256gcm::NewIv(), d.sid);
            socket.send_to({"127.0.0.1", static_cast<std::uint16_t>(std::stoi(r.lines["udp_port"]))}, net::as_bytes(q));
            // Requests go out one at a time, so the reply taken here is for this device. It must
            // open with the device's key, which shows that the key survived along with the
            // session.
            auto reply = socket.pop_wait(5s);
            ASSERT_TRUE(reply) << "round " << round << ": no answer for an acknowledged session";
            EXPECT_TRUE(net::open_with_key(reply->text, d.key)) << "round " << round;
        }

        // Gives 3 to 27 acknowledgements, counted over all devices together: a remainder of 10
        // means the kill comes after the 13th.
        const int kill_after = 3 + static_cast<int>(rng() % 25);
        std::atomic<int> acknowledged{0};
        std::atomic<bool> killed{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kDevices; ++i) {
            // `i` is copied because the loop goes on changing it. The rest is captured by
            // reference, which holds because the threads are joined before those variables go
            // away.
            threads.emplace_back([&, i] {
                while (!killed) {
                    const std::string sid = net::Aes256gcm::NewKey(18), next = net::Aes256gcm::NewKey(220);
                    const net::Bytes key = net::Aes256gcm::NewKey1();
                    std::string proof;
                    {
                        // The secret is copied out so that the lock is not held during the
                        // request; otherwise the devices would take turns and no writes would
                        // overlap.
                        std::lock_guard lock(mu);
                        proof = devices[static_cast<std::size_t>(i)].secret;
                    }
                    Device& d = devices[static_cast<std::size_t>(i)];
                    const Posted p = post_appup(r, std::to_string(d.user), sid, key, next, proof);
                    if (!p.reply) {  // the service is gone
                        std::lock_guard lock(mu);
                        // A refused connection leaves the old session standing. In other failures
                        // the service may have stored the new one, so the next round cannot rely
                        // on the old.
                        d.maybe_replaced = p.reached;
                        break;
                    }
                    // After a lost answer the device comes back with its last acknowledged secret,
                    // and the service must accept it even if it had already stored the newer one.
                    // A refusal here is therefore a failure.
                    if (p.reply->res != 0) {
                        ADD_FAILURE() << "round " << round << " device " << i << ": result " << p.reply->res;
                        break;
                    }
                    {
                        // Recorded only after a result of 0, so these values are always ones the
                        // service has promised to keep.
                        std::lock_guard lock(mu);
                        d.secret = next;
                        d.sid = sid;
                        d.key = key;
                    }
                    // The atomic increment gives each thread a different number, so exactly one of
                    // them hits the limit and sends the signal.
                    if (++acknowledged == kill_after) {
                        r.process->signal(SIGKILL);
                        killed = true;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        // Fails if the threads stopped on errors before the limit was reached, since the round
        // would then have tested no kill.
        ASSERT_TRUE(killed) << "round " << round;
        // The process must be gone before the storage is opened here. The exit status is not
        // checked, as it died by SIGKILL.
        r.process->wait(10s);
        auto storage = Storage::open(dir.path());
        EXPECT_TRUE(storage->integrity_ok()) << "round " << round;
    }
    // The last round's acknowledged secrets still open the door.
    Running r = start_service(dir.path());
    // Only the secrets are tried here, each with a new session id and key, so a device counts even
    // if its session was left in doubt by the last kill.
    for (const auto& d : devices) {
        const Posted p = post_appup(r, std::to_string(d.user), net::Aes256gcm::NewKey(18), net::Aes256gcm::NewKey1(),
                                    net::Aes256gcm::NewKey(220), d.secret);
        ASSERT_TRUE(p.reply);
        EXPECT_EQ(p.reply->res, 0);
    }
}

}  // namespace
}  // namespace service

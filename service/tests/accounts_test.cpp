// Accounts against a real service over loopback: HTTPS forms and pages, the UDP requests of a
// connected guest, mail in the outbox (and once through SMTP), all in virtual time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "fake_smtp.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/core_replies.h"
#include "net/http_res.h"
#include "net/request.h"
#include "scripted_client.h"
#include "service/accounts/password.h"
#include "service/file_util.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service {

// The "signup" answer as the client reads it.
struct signup_res_json {
    // Zero is a result none of these tests expects, so a record that was never filled in fails
    // every comparison. The results the tests do expect are 1 accepted, 3 closed, 4 bad address, 5
    // bad password length, 6 already waiting, 7 address awaited by another guest, 8 already a
    // member, 9 mail failed, 10 address of a member and 11 keep waiting.
    int res = 0;
    // Repeats the `cc` of the request. The 11 message travels with an outer `cc` of 0, so there
    // this field is the only tie to the request it speaks of.
    std::int64_t signup_cc = 0;
    std::string email;
};
NET_RECORD(signup_res_json, res, signup_cc, email)

namespace {

using namespace std::chrono_literals;
using testing::Bootstrap;
using testing::FakeSmtp;
using testing::ScriptedClient;
using testing::TempDir;

// In milliseconds, the unit `clock->advance` takes.
constexpr std::int64_t kMinute = 60'000;

// What `post` returns. A status of 0 is no HTTP status, so it marks a request that got no response
// at all.
struct Posted {
    int status = 0;
    net::http_res reply;
};

// The counterpart of `Posted` for the HTML pages, whose body is kept as text because there is no
// record to parse. Status 0 again means no response.
struct Page {
    int status = 0;
    std::string body;
};

// Gives each test its own directory, virtual clock and running service. Forms and pages go over
// HTTPS through the helpers here, while UDP requests go through a `ScriptedClient` built from the
// same keys and the reply of the form. Expiry and limits are tested by advancing `clock`, and the
// limits themselves are read from `config` rather than written out in the tests.
class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    // Runs once from `SetUp` and again in tests that need other settings. The directory, clock and
    // collected log lines carry over a restart, while `config` is rebuilt from its defaults so
    // that earlier tweaks do not pile up.
    void start(const std::function<void(Config&)>& tweak = {}) {
        // Assigning the new service further down would destroy the old one only after the new one
        // had been built, leaving two on the same data directory for a moment. Resetting first
        // rules that out.
        svc.reset();
        config = Config{};
        config.data_dir = dir.path();
        config.clock = clock;
        config.manual_io = true;
        // The test thread blocks while it waits for an HTTPS answer, so the service works on other
        // threads and can log from them. Hence the lock.
        config.log = [this](std::string_view l) {
            std::lock_guard lock(mu);
            lines.emplace_back(l);
        };
        config.accounts.password_cost = {1, 64, 1};  // cheap: the tests hash many passwords
        config.accounts.signin_failures_per_address = 8;
        // Replaces random text with `answer`, so the tests can solve a picture without reading it.
        config.accounts.challenge_text = [this] {
            std::lock_guard lock(mu);
            return answer;
        };
        // Comes after the fixture's own settings so that a test can override them, and works on
        // `config` itself so that the test later reads the values in force.
        if (tweak) tweak(config);
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    // Call it before the request that produces the picture. A refused answer produces one too, so
    // the text for the next try has to be set before the wrong one is sent.
    void set_answer(const std::string& a) {
        std::lock_guard lock(mu);
        answer = a;
    }

    // Builds a new client for each request, so nothing is carried over from one to the next and
    // the port and certificate are those of the latest `start`. The service's own certificate is
    // the trust root, so a bad one shows up as a failed request. The timeouts are real seconds,
    // not time on `clock`.
    std::unique_ptr<httplib::SSLClient> https() const {
        auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", started.https_port);
        cli->set_ca_cert_path(started.cert_path.c_str());
        cli->enable_server_certificate_verification(true);
        cli->set_connection_timeout(5);
        cli->set_read_timeout(10);
        return cli;
    }

    // `path` has no leading slash. Failures are recorded with EXPECT and the test goes on: without
    // a response both parts are defaults, and with an unreadable body the status is kept beside a
    // default record.
    Posted post(const std::string& path, const httplib::Params& form) const {
        auto res = https()->Post(("/" + path).c_str(), form);
        EXPECT_TRUE(res) << path;
        if (!res) return {};
        auto record = net::parse_record<net::http_res>(res->body);
        EXPECT_TRUE(record) << path << ": " << res->body;
        return {res->status, record.value_or(net::http_res{})};
    }

    // Unlike `post`, this takes the path with its leading slash, which is the form `path_of`
    // returns.
    Page get_page(const std::string& path_and_query) const {
        auto res = https()->Get(path_and_query.c_str());
        EXPECT_TRUE(res) << path_and_query;
        return res ? Page{res->status, res->body} : Page{};
    }

    Page post_page(const std::string& path, const httplib::Params& form) const {
        auto res = https()->Post(("/" + path).c_str(), form);
        EXPECT_TRUE(res) << path;
        return res ? Page{res->status, res->body} : Page{};
    }

    // The guest flow's two posts; `cap` is what the user types.
    Posted guest_picture(const std::string& device) const { return post("IamANewUser", {{"d", device}, {"_v", "20"}}); }
    // The keys are chosen on the client's side and sent along, so a caller that wants to go on
    // over UDP must hand the same `b` to `ScriptedClient`. `device` has to be the one that fetched
    // the picture, or the answer is refused.
    Posted guest_submit(const Bootstrap& b, const std::string& cap, const std::string& device) const {
        return post("IamANewUser2", {{"sid", b.sid},
                                     {"key", net::base64_encode(b.key)},
                                     {"key2", b.key2},
                                     {"_v", "20"},
                                     {"cap", cap},
                                     {"d", device},
                                     {"dm", "Test Phone"}});
    }

    struct Guest {
        Bootstrap keys;
        net::http_res reply;
    };
    // Makes both posts and keeps the keys with the reply, which is what a `ScriptedClient` needs.
    // It solves the picture with the current `answer`, so that must not change between the two
    // posts.
    Guest new_guest(const std::string& device) {
        EXPECT_EQ(guest_picture(device).reply.res, 0);
        Guest g;
        g.reply = guest_submit(g.keys, answer, device).reply;
        EXPECT_EQ(g.reply.res, 0);
        return g;
    }

    // Signing in again on the same device ends that device's earlier session. Calls that rely on
    // the default device therefore replace one another when they are for the same account.
    Posted signin(const Bootstrap& b, const std::string& email, const std::string& pass,
                  const std::string& device = "phone-1") const {
        return post("signin", {{"sid", b.sid},
                               {"email", email},
                               {"pass", pass},
                               {"key", net::base64_encode(b.key)},
                               {"key2", b.key2},
                               {"_v", "20"},
                               {"d", device}});
    }

    // Writes the member straight into storage, with no mail or confirmation. The hash uses the
    // cost the service runs with. Give the address in lower case, as a sign-in with capitals is
    // expected to find it that way. Returns 0 if the member could not be created.
    UserId member(const std::string& email, const std::string& pass, bool admin = false) {
        const PasswordHasher hasher(config.accounts.password_cost);
        auto id = svc->storage().create_member({email, "", hasher.hash(pass), admin}, NewUser{}, clock->now_ms());
        EXPECT_TRUE(id);
        return id.value_or(0);
    }

    // Every message in the outbox, oldest first.
    std::vector<std::string> outbox() const {
        std::vector<std::string> names;
        const auto folder = std::filesystem::path(dir.path()) / "outbox";
        // The folder may be missing, or a plain file may stand in its place as one test arranges.
        // Both count as no mail.
        if (std::filesystem::is_directory(folder))
            for (const auto& e : std::filesystem::directory_iterator(folder))
                if (e.path().extension() == ".eml") names.push_back(e.path().string());
        // A directory iterator promises no order, so the order of the messages rests on this sort
        // of their file names. Tests that pick a message by index depend on it.
        std::sort(names.begin(), names.end());
        std::vector<std::string> mails;
        for (const auto& n : names) mails.push_back(read_file(n).value_or(""));
        return mails;
    }

    // The link to `page` in a message, from the service's own address.
    std::string link_in(const std::string& mail, const std::string& page) const {
        // `base_url` ends in a slash, so the page name follows it directly. The link runs to the
        // end of its line; if no line break follows, it runs to the end of the message.
        const std::string start = started.base_url + page + "?t=";
        const auto at = mail.find(start);
        EXPECT_NE(at, std::string::npos) << mail;
        if (at == std::string::npos) return {};
        return mail.substr(at, mail.find("\r\n", at) - at);
    }
    std::string path_of(const std::string& link) const { return link.substr(started.base_url.size() - 1); }
    static std::string token_of(const std::string& link) { return link.substr(link.find("?t=") + 3); }

    // Sends "signup" as the client writes it and returns every message up to its final answer.
    std::vector<net::receive_Base> signup(ScriptedClient& c, const std::string& email, const std::string& pass,
                                          std::int64_t* cc_out = nullptr) {
        // `send_built` hands the builder the number of the request and returns it, so the same
        // number can be written into the message and then waited for.
        const std::int64_t cc = c.send_built([&](std::int64_t n) {
            return net::Request().str("part", "signup").num("cc", n).str("pass", pass).str("email", email);
        });
        if (cc_out) *cc_out = cc;
        // Matching on `cc` as well as `part` is what lets the wait run past the 11 messages, which
        // carry a `cc` of 0. They stay in the returned list ahead of the final answer.
        return c.exchange_until([&](const net::receive_Base& m) { return m.part == "signup" && m.cc == cc; });
    }
    // An empty list, a message without data or an unreadable record gives a default record with
    // `res` 0, which matches no expected result, so the caller's own check fails too.
    static signup_res_json final_answer(const std::vector<net::receive_Base>& got) {
        EXPECT_FALSE(got.empty());
        if (got.empty() || !got.back().data) return {};
        return net::parse_record<signup_res_json>(*got.back().data).value_or(signup_res_json{});
    }

    // Returns the service's `member` value, or -1 if the request got no answer, an answer of
    // another kind, or one without that field. The wait stops on the `cc` alone, so an answer of
    // the wrong kind ends it at once instead of running out the time.
    int am_i_a_member(ScriptedClient& c) {
        const std::int64_t cc = c.send("am_i_a_member");
        const auto got = c.exchange_until([&](const net::receive_Base& m) { return m.cc == cc; });
        if (got.empty() || got.back().part != "am_i_a_member") return -1;
        int member = -1;
        net::field(*net::parse_object(*got.back().data), "member", member);
        return member;
    }

    // Searches every line logged since the test began, including those of a service that `start`
    // has since replaced.
    void expect_log_free_of(const std::vector<std::string>& secrets) {
        std::lock_guard lock(mu);
        for (const auto& line : lines)
            for (const auto& s : secrets)
                if (!s.empty()) {
                    EXPECT_EQ(line.find(s), std::string::npos) << "a secret in the log: " << line;
                }
    }

    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Guards `lines` and `answer`, which the callbacks in `config` use while the service runs.
    std::mutex mu;
    std::vector<std::string> lines;
    std::string answer = "K7PXM";
    Config config;
    // Ports, base address and certificate path of the running service. A restart overwrites them,
    // so links and clients made before it should not be used after it.
    Started started;
    std::unique_ptr<Service> svc;  // last: it logs into `lines` until it is gone
};

TEST_F(AccountsTest, AGuestIsCreatedAfterAWrongAnswerThenARightOneAndConnects) {
    const Posted picture = guest_picture("phone-1");
    EXPECT_EQ(picture.status, 200);
    ASSERT_EQ(picture.reply.res, 0);
    const auto png = net::base64_decode(picture.reply.cap);
    ASSERT_TRUE(png);
    // A PNG file opens with a signature of 8 bytes, so a picture must be longer than that. The
    // letters "PNG" are its bytes 1 to 3, after a first byte that is not text.
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");

    Bootstrap b;
    set_answer("H4CKR");  // the picture that comes with the refusal
    // The same `b` is sent with the wrong answer and then with the right one, so the test also
    // shows that a refusal does not use up the sid.
    const Posted wrong = guest_submit(b, "WRONG", "phone-1");
    EXPECT_EQ(wrong.reply.res, 3);
    EXPECT_FALSE(wrong.reply.cap.empty()) << "a new picture comes with the refusal";
    EXPECT_NE(wrong.reply.cap, picture.reply.cap);
    EXPECT_TRUE(wrong.reply.ip.empty());

    const Posted right = guest_submit(b, " h4ckr ", "phone-1");  // case and spaces do not matter
    ASSERT_EQ(right.reply.res, 0);
    EXPECT_EQ(right.reply.ip, "127.0.0.1");
    EXPECT_EQ(right.reply.port, started.udp_port);
    EXPECT_EQ(right.reply.admin, 0);
    EXPECT_EQ(right.reply._v, config.game.latest_client_version);
    EXPECT_EQ(right.reply.rv_amount, config.game.rv_amount);
    EXPECT_EQ(right.reply.hokm_table_level, stake_table_text(config.game.stake_table));
    const UserId id = std::stoll(right.reply.id);
    const auto user = svc->storage().find_user(id);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, "guest" + right.reply.id);
    EXPECT_TRUE(user->email.empty());

    // The hand-over is a bootstrap's: the client goes on with time and sync on the new key.
    ScriptedClient client(*svc, *clock, b, right.reply);
    client.time();
    ASSERT_EQ(client.exchange().size(), 1u);
    client.send("sync");
    const auto got = client.exchange();
    ASSERT_EQ(got.size(), 1u);
    const auto sync = net::parse_record<net::Sync>(*got[0].data);
    EXPECT_EQ(sync->name, user->name);
    EXPECT_EQ(sync->coin, config.game.start_chips);
    EXPECT_EQ(sync->hokm_level, config.game.start_level);
    EXPECT_EQ(am_i_a_member(client), 0);

    // Its second secret opens the next bootstrap.
    Bootstrap next;
    EXPECT_EQ(testing::appup(started, right.reply.id, next, b.key2)->res, 0);
    // The answer is looked for as the picture had it and as the user typed it. The first 20
    // characters of `key2` are enough to catch a line that logs only its beginning.
    expect_log_free_of({"H4CKR", "h4ckr", b.key2.substr(0, 20), net::base64_encode(b.key)});
}

TEST_F(AccountsTest, AChallengeIsGoodOnceForItsOwnDeviceAndNotAfterItExpires) {
    struct Case {
        const char* what;
        std::function<void()> between;  // what happens after the picture is fetched
        std::string device_at_submit;
        int res;
    };
    // The two timed cases fix the boundary: a picture is still good 1 ms before `challenge_ttl_ms`
    // has passed and is refused once exactly that much has.
    const std::vector<Case> cases = {
        {"answered in time", [] {}, "phone-1", 0},
        {"answered by another device", [] {}, "phone-2", 3},
        {"expired", [&] { clock->advance(config.accounts.challenge_ttl_ms); }, "phone-1", 3},
        {"just in time", [&] { clock->advance(config.accounts.challenge_ttl_ms - 1); }, "phone-1", 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(guest_picture("phone-1").reply.res, 0) << c.what;
        c.between();
        // A new `Bootstrap` for each case keeps a used sid, which would be answered with 4, from
        // hiding the result of the challenge.
        EXPECT_EQ(guest_submit(Bootstrap{}, answer, c.device_at_submit).reply.res, c.res) << c.what;
    }

    // Used once, it is gone: the same right answer again is refused with a new picture.
    ASSERT_EQ(guest_picture("phone-3").reply.res, 0);
    EXPECT_EQ(guest_submit(Bootstrap{}, answer, "phone-3").reply.res, 0);
    const Posted again = guest_submit(Bootstrap{}, answer, "phone-3");
    EXPECT_EQ(again.reply.res, 3);
    EXPECT_FALSE(again.reply.cap.empty());
    // That refusal's picture is a fresh challenge.
    EXPECT_EQ(guest_submit(Bootstrap{}, answer, "phone-3").reply.res, 0);

    // A sid already in use is told before the answer is spent, so new keys can follow.
    const Guest g = new_guest("phone-4");
    ASSERT_EQ(guest_picture("phone-4").reply.res, 0);
    Bootstrap reused;
    reused.sid = g.keys.sid;
    EXPECT_EQ(guest_submit(reused, answer, "phone-4").reply.res, 4);
    EXPECT_EQ(guest_submit(Bootstrap{}, answer, "phone-4").reply.res, 0);
}

TEST_F(AccountsTest, PicturesPerAddressAreLimitedAndOldClientsAreSentToUpdate) {
    // Each picture is for another device, so the limit reached here can only be the one for the
    // client address they share.
    for (std::uint32_t i = 0; i < config.accounts.challenges_per_address; ++i)
        ASSERT_EQ(guest_picture("phone-" + std::to_string(i)).reply.res, 0) << i;
    EXPECT_EQ(guest_picture("phone-x").reply.res, 1);
    clock->advance(kMinute);
    EXPECT_EQ(guest_picture("phone-x").reply.res, 0);

    // The forms in this file send version 20, one below the new minimum, so the restarted service
    // must turn them away.
    start([](Config& c) { c.game.app_min_version = 21; });
    const Posted old = guest_picture("phone-1");
    EXPECT_EQ(old.reply.res, 10);
    EXPECT_EQ(old.reply.server_msg, 2);
    // The reset form must apply the same version check as the guest form.
    EXPECT_EQ(post("forgotpassword", {{"sid", net::Aes256gcm::NewKey(40)}, {"_v", "20"}}).reply.res, 10);
}

TEST_F(AccountsTest, SignInByStateOfTheAccount) {
    const UserId ava = member("ava@example.com", "correct-horse", /*admin=*/true);
    member("bo@example.com", "bo-password");
    struct Case {
        const char* what;
        std::string email, pass;
        int res;
    };
    // An unknown address and a wrong password both give 3, so the answer does not tell which
    // addresses have an account. Four cases fail this way, which stays under the budget of 8 for
    // the client address, so the right passwords at the end still get through.
    const std::vector<Case> cases = {
        {"unknown address", "nobody@example.com", "correct-horse", 3},
        {"wrong password", "ava@example.com", "wrong-horse", 3},
        {"another member's password", "ava@example.com", "bo-password", 3},
        {"password of the right letters in another case", "ava@example.com", "CORRECT-HORSE", 3},
        {"malformed address", "ava-at-example", "correct-horse", 5},
        {"address in capitals", "AVA@EXAMPLE.COM", "correct-horse", 0},
        {"right password", "ava@example.com", "correct-horse", 0},
    };
    for (const auto& c : cases) {
        const Posted p = signin(Bootstrap{}, c.email, c.pass);
        EXPECT_EQ(p.status, 200) << c.what;
        EXPECT_EQ(p.reply.res, c.res) << c.what;
        if (c.res == 0) {
            EXPECT_EQ(p.reply.id, std::to_string(ava)) << c.what;
            EXPECT_EQ(p.reply.admin, 1) << c.what;
            EXPECT_EQ(p.reply.port, started.udp_port) << c.what;
            EXPECT_FALSE(p.reply.hokm_table_level.empty()) << c.what;
        } else {
            // A refusal must not carry the parts of a hand-over, neither the address of the game
            // server nor the user's id.
            EXPECT_TRUE(p.reply.ip.empty() && p.reply.id.empty()) << c.what;
        }
    }
    expect_log_free_of({"correct-horse", "wrong-horse", "bo-password"});
}

TEST_F(AccountsTest, SigningInAgainOnADeviceReplacesItsSecretAndSession) {
    const UserId ava = member("ava@example.com", "correct-horse");
    const Bootstrap first;
    const Posted one = signin(first, "ava@example.com", "correct-horse", "phone-1");
    ASSERT_EQ(one.reply.res, 0);
    const Bootstrap second;
    const Posted two = signin(second, "ava@example.com", "correct-horse", "phone-1");
    ASSERT_EQ(two.reply.res, 0);

    // The first session is gone; the second answers.
    ScriptedClient old_client(*svc, *clock, first, one.reply);
    old_client.time();
    // Silence is the expected outcome here, so the wait is kept to 300 ms.
    EXPECT_TRUE(old_client.exchange(-1, true, 300ms).empty());
    ScriptedClient client(*svc, *clock, second, two.reply);
    client.handshake();
    EXPECT_EQ(am_i_a_member(client), 1);

    // The new second secret is the device's; as at bootstrap the one before it still works once.
    Bootstrap b3;
    ASSERT_EQ(testing::appup(started, std::to_string(ava), b3, second.key2)->res, 0);
    Bootstrap b4;
    // After the bootstrap with `second.key2`, the current secret is that of `b3` and the one
    // before it is `second.key2`. `first.key2` is one step further back and must be refused.
    EXPECT_EQ(testing::appup(started, std::to_string(ava), b4, first.key2)->res, 3) << "two secrets back";

    // A device barred from the account cannot sign in to it (the bootstrap named it "test-device").
    const auto row = svc->storage().find_session(b3.sid);
    ASSERT_TRUE(row);
    svc->storage().set_device_ban(row->device, true);
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "correct-horse", "test-device").reply.res, 7);
    // The same account from another device still gets in, so the ban holds for the one device and
    // not for the account.
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "correct-horse", "phone-2").reply.res, 0);
}

TEST_F(AccountsTest, ASuspendedAccountIsToldUntilWhen) {
    const UserId ava = member("ava@example.com", "correct-horse");
    // -1 stands for a ban with no end, and the sign-in answer passes it on unchanged in `ttl`.
    svc->storage().set_user_ban(ava, -1);
    Posted p = signin(Bootstrap{}, "ava@example.com", "correct-horse");
    EXPECT_EQ(p.reply.res, 6);
    EXPECT_EQ(p.reply.ttl, -1);
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "wrong-horse").reply.res, 3) << "nothing told without the password";

    const std::int64_t until = clock->now_ms() + 3'600'000;
    svc->storage().set_user_ban(ava, until);
    p = signin(Bootstrap{}, "ava@example.com", "correct-horse");
    EXPECT_EQ(p.reply.res, 6);
    // For a ban that ends, `ttl` is the moment it ends on the service's clock in milliseconds, not
    // the time left.
    EXPECT_EQ(p.reply.ttl, until);
    // Brings the clock to exactly `until`, so the sign-in below shows that the ban is already over
    // at that moment.
    clock->advance(3'600'000);
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "correct-horse").reply.res, 0);
}

TEST_F(AccountsTest, FailedSignInsAreLimitedPerAddressAndPerClientAddress) {
    member("ava@example.com", "correct-horse");
    member("bo@example.com", "bo-password");
    for (std::uint32_t i = 0; i < config.accounts.signin_failures_per_email; ++i)
        ASSERT_EQ(signin(Bootstrap{}, "ava@example.com", "guess-" + std::to_string(i)).reply.res, 3);
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "correct-horse").reply.res, 3) << "refused like a wrong password";
    EXPECT_EQ(signin(Bootstrap{}, "bo@example.com", "bo-password").reply.res, 0) << "other accounts are not held up";
    clock->advance(config.accounts.signin_window_ms);
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "correct-horse").reply.res, 0);

    // One client address trying many accounts.
    for (std::uint32_t i = 0; i < config.accounts.signin_failures_per_address; ++i)
        ASSERT_EQ(signin(Bootstrap{}, "x" + std::to_string(i) + "@example.com", "whatever1").reply.res, 3);
    EXPECT_EQ(signin(Bootstrap{}, "bo@example.com", "bo-password").reply.res, 3);
    clock->advance(config.accounts.signin_window_ms);
    EXPECT_EQ(signin(Bootstrap{}, "bo@example.com", "bo-password").reply.res, 0);
}

TEST_F(AccountsTest, AGuestRegistersConfirmsByTheMailedLinkAndKeepsItsProgress) {
    member("taken@example.com", "taken-password");
    const Guest other = new_guest("phone-2");
    const Guest g = new_guest("phone-1");
    const UserId id = std::stoll(g.reply.id);
    const User before = *svc->storage().find_user(id);
    ScriptedClient client(*svc, *clock, g.keys, g.reply);
    client.handshake();
    ScriptedClient other_client(*svc, *clock, other.keys, other.reply);
    other_client.handshake();

    // Another guest's registration waits for the address wanted later.
    ASSERT_EQ(final_answer(signup(other_client, "pending@example.com", "other-pass")).res, 1);

    struct Case {
        const char* what;
        std::string email, pass;
        int res;
    };
    // The passwords of 7 and 21 characters sit just outside the accepted length of 8 to 20. The
    // last case depends on the other guest's registration still waiting.
    const std::vector<Case> refusals = {
        {"malformed address", "not an address", "good-password", 4},
        {"password of 7 characters", "ava@example.com", "seven77", 5},
        {"password of 21 characters", "ava@example.com", std::string(21, 'p'), 5},
        {"an address of a member", "taken@example.com", "good-password", 10},
        {"an address another guest waits for", "pending@example.com", "good-password", 7},
    };
    for (const auto& c : refusals) {
        const auto got = signup(client, c.email, c.pass);
        // A refusal must come alone, without an 11 before it, because no mail is being sent that
        // the client would have to wait for.
        ASSERT_EQ(got.size(), 1u) << c.what << ": answered at once";
        const auto a = final_answer(got);
        EXPECT_EQ(a.res, c.res) << c.what;
        EXPECT_EQ(a.signup_cc, got.back().cc) << c.what;
    }

    // Accepted: 11 first (keep waiting), then the answer to the request.
    std::int64_t cc = 0;
    // Nine characters, so within the length limit. The same text is later sent in the sign-in
    // form, which works only if the service undid the escaping before it hashed the password.
    const std::string pass = "s\"ecret\\8";  // quotes and backslashes travel escaped
    const auto got = signup(client, "Ava@Example.com", pass, &cc);
    ASSERT_GE(got.size(), 2u);
    const auto first = net::parse_record<signup_res_json>(*got.front().data);
    EXPECT_EQ(first->res, 11);
    EXPECT_EQ(first->signup_cc, cc);
    EXPECT_EQ(got.front().cc, 0) << "11 is no answer: the request stays outstanding";
    const auto accepted = final_answer(got);
    EXPECT_EQ(accepted.res, 1);
    EXPECT_EQ(accepted.email, "ava@example.com");
    EXPECT_EQ(am_i_a_member(client), 0) << "not before the confirmation";

    const auto again = final_answer(signup(client, "else@example.com", "good-password"));
    EXPECT_EQ(again.res, 6);
    EXPECT_EQ(again.email, "ava@example.com") << "the address that waits";

    // The confirmation mail links to the service's own confirmation page.
    const auto mails = outbox();
    // One mail for each accepted registration. The refused ones, including the second try while
    // one was waiting, must not have sent any.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_NE(mails[1].find("To: <ava@example.com>\r\n"), std::string::npos);
    EXPECT_NE(mails[1].find("Subject: Confirm your e-mail address for Kestrelo\r\n"), std::string::npos);
    const std::string url = link_in(mails[1], "confirm");
    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", pass).reply.res, 3) << "no sign-in before the confirmation";
    const Page confirmed = get_page(path_of(url));
    EXPECT_EQ(confirmed.status, 200);
    EXPECT_NE(confirmed.body.find("ava@example.com"), std::string::npos);
    EXPECT_EQ(get_page(path_of(url)).status, 410) << "single-use";

    // The connection made as a guest is still in use here: confirming in the browser must change
    // the account without a new sign-in on the device.
    EXPECT_EQ(am_i_a_member(client), 1);
    EXPECT_EQ(final_answer(signup(client, "third@example.com", "good-password")).res, 8);
    const User after = *svc->storage().find_user(id);
    EXPECT_EQ(after.email, "ava@example.com");
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.score, before.score);
    EXPECT_EQ(after.chips, before.chips);

    // The member signs in with the registered password and is the same user.
    const Posted in = signin(Bootstrap{}, "ava@example.com", pass, "tablet");
    ASSERT_EQ(in.reply.res, 0);
    // Registration turns the guest into a member in place, so the sign-in on another device must
    // lead to the id the guest was given.
    EXPECT_EQ(in.reply.id, g.reply.id);
    expect_log_free_of({pass, "other-pass", "good-password", token_of(url)});
}

TEST_F(AccountsTest, AnUnconfirmedRegistrationLapsesAndAFailedMailIsNoRegistration) {
    const Guest g = new_guest("phone-1");
    ScriptedClient client(*svc, *clock, g.keys, g.reply);
    client.handshake();
    ASSERT_EQ(final_answer(signup(client, "ava@example.com", "good-password")).res, 1);
    const std::string url = link_in(outbox().at(0), "confirm");
    // Exactly the lifetime, which is enough for the link to be dead.
    clock->advance(config.accounts.confirm_ttl_ms);
    EXPECT_EQ(get_page(path_of(url)).status, 410) << "expired";

    // The outbox cannot be written: the registration is not kept, and 9 says so.
    std::filesystem::remove_all(std::filesystem::path(dir.path()) / "outbox");
    // A plain file under the folder's name keeps the service from writing a message there.
    write_file_atomic((std::filesystem::path(dir.path()) / "outbox").string(), "in the way", 0600);
    EXPECT_EQ(final_answer(signup(client, "bo@example.com", "good-password")).res, 9);
    std::filesystem::remove(std::filesystem::path(dir.path()) / "outbox");
    // A registration left behind by the failed mail would be answered with 6, "already waiting".
    // In the same way, the 9 above shows that the expired one no longer counted.
    EXPECT_EQ(final_answer(signup(client, "bo@example.com", "good-password")).res, 1) << "nothing was left waiting";
}

TEST_F(AccountsTest, RegistrationCanBeClosed) {
    // Closing registration must not close the game to new guests, so creating one still has to
    // work below.
    start([](Config& c) { c.accounts.signup_open = false; });
    const Guest g = new_guest("phone-1");
    ScriptedClient client(*svc, *clock, g.keys, g.reply);
    client.handshake();
    EXPECT_EQ(final_answer(signup(client, "ava@example.com", "good-password")).res, 3);
}

TEST_F(AccountsTest, APasswordIsResetThroughTheMailedLinkAndItsForm) {
    const UserId ava = member("ava@example.com", "old-password");
    // Here the sid only ties the picture to its answer. It is longer than a session's sid of 18,
    // which this form refuses.
    const std::string sid = net::Aes256gcm::NewKey(40);
    // The two paths differ only in one capital: "forgotpassword" fetches the picture and
    // "forgotPassword" sends the answer.
    auto reset = [&](const std::string& email, const std::string& cap, const std::string& with_sid) {
        return post("forgotPassword", {{"sid", with_sid}, {"email", email}, {"cap", cap}, {"_v", "20"}});
    };
    ASSERT_EQ(post("forgotpassword", {{"sid", sid}, {"_v", "20"}}).reply.res, 0);

    struct Case {
        const char* what;
        std::string email, cap, sid;
        int res;
        bool new_picture;
    };
    // The order matters, as the cases share one sid. Each refusal with `new_picture` replaces the
    // picture just spent, so the next case has one to answer; the right answer brings none, so the
    // last case finds nothing left.
    const std::vector<Case> cases = {
        {"no picture for this sid", "ava@example.com", answer, net::Aes256gcm::NewKey(40), 7, false},
        {"wrong answer", "ava@example.com", "WRONG", sid, 6, true},
        {"malformed address", "ava-at-example", answer, sid, 3, true},
        {"not a member", "nobody@example.com", answer, sid, 4, true},
        {"right", "ava@example.com", answer, sid, 0, false},
        {"the picture was used", "ava@example.com", answer, sid, 7, false},
    };
    for (const auto& c : cases) {
        const Posted p = reset(c.email, c.cap, c.sid);
        EXPECT_EQ(p.reply.res, c.res) << c.what;
        EXPECT_EQ(!p.reply.cap.empty(), c.new_picture) << c.what;
    }
    // A second mail so soon is refused; the first link is the one to use.
    const std::string sid2 = net::Aes256gcm::NewKey(45);
    ASSERT_EQ(post("forgotpassword", {{"sid", sid2}, {"_v", "20"}}).reply.res, 0);
    // The picture and its answer are in order, so 5 can only come from the mail sent a moment ago:
    // `reset_resend_ms` has not passed yet.
    EXPECT_EQ(reset("ava@example.com", answer, sid2).reply.res, 5);

    const auto mails = outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject: Reset your Kestrelo password\r\n"), std::string::npos);
    const std::string url = link_in(mails[0], "reset");
    const std::string token = token_of(url);

    // The link shows the form (and can be opened again until it is used).
    for (int i = 0; i < 2; ++i) {
        const Page form = get_page(path_of(url));
        EXPECT_EQ(form.status, 200);
        EXPECT_NE(form.body.find("<form method=\"post\" action=\"reset\""), std::string::npos);
        EXPECT_NE(form.body.find("name=\"t\" value=\"" + token + "\""), std::string::npos);
    }
    struct Submit {
        const char* what;
        httplib::Params form;
        int status;
        const char* says;
    };
    // The refused forms come before the right one to show that they leave the link usable. The 43
    // letters are well formed but unknown and get 410, while the broken token gets 400 before any
    // question of expiry.
    const std::vector<Submit> submits = {
        {"different passwords", {{"t", token}, {"pass", "new-password"}, {"pass2", "new-passw0rd"}}, 400, "not the same"},
        {"too short", {{"t", token}, {"pass", "short"}, {"pass2", "short"}}, 400, "8 to 20"},
        {"a field missing", {{"t", token}, {"pass", "new-password"}}, 400, "Fill in both"},
        {"a token never issued", {{"t", std::string(43, 'A')}, {"pass", "new-password"}, {"pass2", "new-password"}}, 410, "expired"},
        {"a broken token", {{"t", "<script>"}, {"pass", "new-password"}, {"pass2", "new-password"}}, 400, "not complete"},
        {"right", {{"t", token}, {"pass", "new-password"}, {"pass2", "new-password"}}, 200, "changed"},
        {"the same link again", {{"t", token}, {"pass", "other-password"}, {"pass2", "other-password"}}, 410, "expired"},
    };
    for (const auto& s : submits) {
        const Page p = post_page("reset", s.form);
        EXPECT_EQ(p.status, s.status) << s.what;
        EXPECT_NE(p.body.find(s.says), std::string::npos) << s.what << ": " << p.body;
        // One case sends "<script>" as its token, and the page must not repeat it as markup.
        EXPECT_EQ(p.body.find("<script>"), std::string::npos) << s.what;
    }
    EXPECT_EQ(get_page(path_of(url)).status, 410);

    EXPECT_EQ(signin(Bootstrap{}, "ava@example.com", "old-password").reply.res, 3);
    const Posted in = signin(Bootstrap{}, "ava@example.com", "new-password");
    EXPECT_EQ(in.reply.res, 0);
    EXPECT_EQ(in.reply.id, std::to_string(ava));
    expect_log_free_of({token, "old-password", "new-password", answer});
}

TEST_F(AccountsTest, AResetLinkExpiresAndTheNextMailMayGoAfterAWhile) {
    member("ava@example.com", "old-password");
    // Runs the whole request, picture and answer, under a sid of its own, so the results of two
    // calls differ only through the mail sent before.
    auto request = [&] {
        const std::string sid = net::Aes256gcm::NewKey(33);
        EXPECT_EQ(post("forgotpassword", {{"sid", sid}, {"_v", "20"}}).reply.res, 0);
        return post("forgotPassword", {{"sid", sid}, {"email", "ava@example.com"}, {"cap", answer}, {"_v", "20"}})
            .reply.res;
    };
    ASSERT_EQ(request(), 0);
    // Waiting exactly `reset_resend_ms` is enough for a second mail.
    clock->advance(config.accounts.reset_resend_ms);
    ASSERT_EQ(request(), 0);
    const auto mails = outbox();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(get_page(path_of(link_in(mails[0], "reset"))).status, 410) << "the newer link replaced it";
    const std::string url = link_in(mails[1], "reset");
    EXPECT_EQ(get_page(path_of(url)).status, 200);
    clock->advance(config.accounts.reset_ttl_ms);
    EXPECT_EQ(get_page(path_of(url)).status, 410);

    // Pages answer only what they should.
    EXPECT_EQ(get_page("/confirm").status, 400);
    // As long as the unknown token in the reset test, but made of characters that no token holds,
    // so it is refused as malformed with 400 and not as expired with 410.
    EXPECT_EQ(get_page("/reset?t=" + std::string(43, '%')).status, 400);
    const Page pg = get_page(path_of(url));
    EXPECT_EQ(pg.body.find("old-password"), std::string::npos);
}

TEST_F(AccountsTest, MalformedAccountFormsGetAClearRecord) {
    // Lengths the forms accept. Each case below spoils or leaves out one thing, so the refusal can
    // be put down to it.
    const std::string sid = net::Aes256gcm::NewKey(18), key = net::Aes256gcm::NewKey(32), key2 = net::Aes256gcm::NewKey(220);
    struct Case {
        const char* what;
        std::string path;
        httplib::Params form;
    };
    const std::vector<Case> cases = {
        {"guest picture without a device", "IamANewUser", {{"_v", "20"}}},
        {"guest picture with a long device", "IamANewUser", {{"d", std::string(300, 'd')}}},
        {"guest without keys", "IamANewUser2", {{"sid", sid}, {"cap", "ABCDE"}, {"d", "x"}}},
        {"guest with a short key", "IamANewUser2", {{"sid", sid}, {"key", net::Aes256gcm::NewKey(16)}, {"key2", key2}, {"cap", "A"}, {"d", "x"}}},
        {"sign-in with a sid of 20 bytes", "signin", {{"sid", net::Aes256gcm::NewKey(20)}, {"email", "a@b.cd"}, {"pass", "x"}, {"key", key}, {"key2", key2}}},
        {"sign-in without a password", "signin", {{"sid", sid}, {"email", "a@b.cd"}, {"key", key}, {"key2", key2}}},
        {"sign-in with a version that is no number", "signin", {{"sid", sid}, {"email", "a@b.cd"}, {"pass", "x"}, {"key", key}, {"key2", key2}, {"_v", "v20"}}},
        {"reset picture with a session's sid", "forgotpassword", {{"sid", sid}}},
        {"reset without an answer", "forgotPassword", {{"sid", net::Aes256gcm::NewKey(40)}, {"email", "a@b.cd"}}},
    };
    for (const auto& c : cases) {
        const Posted p = post(c.path, c.form);
        // Malformed forms get HTTP status 400, unlike refusals such as a wrong password, which
        // come with status 200 and only a result code.
        EXPECT_EQ(p.status, 400) << c.what;
        EXPECT_EQ(p.reply.res, 1) << c.what;
        EXPECT_FALSE(p.reply.data.empty()) << c.what;
    }
}

TEST_F(AccountsTest, MailGoesThroughSmtpWhenConfiguredAndSlowMailKeepsTheClientWaiting) {
    FakeSmtp smtp;
    // The port is known only once the fake server exists, so the service is started again with it.
    start([&](Config& c) {
        c.accounts.smtp_url = "smtp://127.0.0.1:" + std::to_string(smtp.port());
        c.accounts.mail_from = "game@kestrelo.example";
    });
    const Guest g = new_guest("phone-1");
    ScriptedClient client(*svc, *clock, g.keys, g.reply);
    client.handshake();

    // Must be set before the request goes out, or the mail could be finished before the test gets
    // to see the waiting.
    smtp.hold_data_reply();
    const std::int64_t cc = client.send_built([&](std::int64_t n) {
        return net::Request().str("part", "signup").num("cc", n).str("pass", "good-password").str("email", "ava@example.com");
    });
    auto is_11 = [](const net::receive_Base& m) {
        return m.part == "signup" && net::parse_record<signup_res_json>(*m.data)->res == 11;
    };
    ASSERT_EQ(client.exchange_until(is_11).size(), 1u);
    // While the mail server holds on, every couple of seconds of service time brings another 11.
    ASSERT_TRUE(smtp.wait_holding(10s));
    clock->advance(2001);
    const auto more = client.exchange_until(is_11, 10s, /*serve=*/false);
    ASSERT_FALSE(more.empty());
    EXPECT_TRUE(is_11(more.back()));
    smtp.release();
    const auto done = client.exchange_until([&](const net::receive_Base& m) { return m.cc == cc; }, 10s, false);
    EXPECT_EQ(final_answer(done).res, 1);

    const auto got = smtp.wait_done(10s);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mail_from, "<game@kestrelo.example>");
    EXPECT_EQ(got->rcpt_to, "<ava@example.com>");
    EXPECT_NE(got->message.find("From: Kestrelo <game@kestrelo.example>\r\n"), std::string::npos);
    const std::string url = link_in(got->message, "confirm");
    EXPECT_EQ(get_page(path_of(url)).status, 200);
    // With SMTP configured the message goes to the server instead of the outbox, not to both.
    EXPECT_TRUE(outbox().empty());
}

TEST_F(AccountsTest, AFailingMailServerMeansNoResetMail) {
    start([&](Config& c) { c.accounts.smtp_url = "smtp://127.0.0.1:1"; });  // nobody listens there
    member("ava@example.com", "old-password");
    const std::string sid = net::Aes256gcm::NewKey(40);
    ASSERT_EQ(post("forgotpassword", {{"sid", sid}, {"_v", "20"}}).reply.res, 0);
    // The answer to the picture was right, so 8 reports the failed mail and nothing the user did
    // wrong.
    EXPECT_EQ(post("forgotPassword", {{"sid", sid}, {"email", "ava@example.com"}, {"cap", answer}, {"_v", "20"}}).reply.res, 8);
    // Nothing was kept: the next try is not "already sent".
    const std::string sid2 = net::Aes256gcm::NewKey(40);
    ASSERT_EQ(post("forgotpassword", {{"sid", sid2}, {"_v", "20"}}).reply.res, 0);
    // A record kept from the failed try would turn this into 5, the answer for a mail sent too
    // recently, since the clock has not moved.
    EXPECT_EQ(post("forgotPassword", {{"sid", sid2}, {"email", "ava@example.com"}, {"cap", answer}, {"_v", "20"}}).reply.res, 8);
}

}  // namespace
}  // namespace service

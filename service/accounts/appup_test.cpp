// The "appup" bootstrap from the server side, without HTTPS around it.
#include <gtest/gtest.h>

#include "net/aes256gcm.h"
#include "service/accounts/appup.h"
#include "service/tests/temp_dir.h"

namespace service {
namespace {

using testing::TempDir;

// Each test gets its own storage with one administrator and one device, and drives appup() through
// form() and call(). The members sid, secret and next are shared between calls, so a test changes
// them itself when a later call must send something else.
class AppupTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.data_dir = dir.path();
        secret[5] = '+';  // so that one test can send it unencoded
        user = storage->create_user({.name = "Ava", .admin = true}, clock.now_ms());
        // Hashed after the "+" is in place, so the stored hash matches the secret that form()
        // later sends.
        storage->add_device(user, hash_secret(secret), "", "", clock.now_ms(), 16);
    }

    // A nullopt leaves the field out altogether. Without key2_old there is no key_old either, so
    // form(nullopt, nullopt) has the fields of a first start. The key is new on every call, while
    // sid and next repeat until a test changes them.
    FormFields form(std::optional<std::string> u_id, std::optional<std::string> key2_old) {
        FormFields f = {{"sid", sid}};
        if (u_id) f.emplace_back("u_id", *u_id);
        f.emplace_back("key", net::Aes256gcm::NewKey(32));
        if (key2_old) f.emplace_back("key_old", net::Aes256gcm::NewKey(32));
        f.emplace_back("key2", next);
        if (key2_old) f.emplace_back("key2_old", *key2_old);
        f.emplace_back("_v", "20");
        f.emplace_back("d", "device-1");
        f.emplace_back("dm", "Model X");
        return f;
    }

    HttpReply call(const FormFields& f) {
        AppupContext ctx{*storage, config, clock, log, "127.0.0.1", 4444,
                         [this](const SessionRow& row, const std::vector<std::string>& replaced) {
                             adopted.push_back(row);
                             (void)replaced;
                         }};
        return appup(f, ctx);
    }

    // Must stay above storage: members are built in declaration order, and the initialiser of
    // storage calls dir.path().
    TempDir dir;
    ManualClock clock;
    Config config;
    std::unique_ptr<Storage> storage = Storage::open(dir.path());
    std::vector<std::string> lines;
    LogFn log = [this](std::string_view l) { lines.emplace_back(l); };
    std::vector<SessionRow> adopted;
    UserId user = 0;
    std::string secret = net::Aes256gcm::NewKey(220), next = net::Aes256gcm::NewKey(230);
    std::string sid = net::Aes256gcm::NewKey(18);
};

TEST_F(AppupTest, AReturningDeviceIsAcceptedWithEverythingTheClientNeeds) {
    const auto r = call(form(std::to_string(user), secret));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body.res, 0);
    EXPECT_EQ(r.body.id, std::to_string(user));
    EXPECT_EQ(r.body.ip, "127.0.0.1");
    EXPECT_EQ(r.body.port, 4444);
    EXPECT_EQ(r.body.admin, 1);
    EXPECT_EQ(r.body._v, config.game.latest_client_version);
    EXPECT_EQ(r.body.rv_amount, config.game.rv_amount);
    EXPECT_EQ(r.body.hokm_table_level, stake_table_text(config.game.stake_table));
    ASSERT_EQ(adopted.size(), 1u);
    EXPECT_EQ(adopted[0].sid, sid);
    EXPECT_EQ(adopted[0].user, user);
    // The new second secret is now the proof; the device's next bootstrap uses it.
    std::swap(secret, next);
    // A new sid keeps this second bootstrap apart from the session accepted above, since a sid in
    // use can be answered with result 4.
    sid = net::Aes256gcm::NewKey(18);
    EXPECT_EQ(call(form(std::to_string(user), secret)).body.res, 0);
}

TEST_F(AppupTest, ResultsForDevicesThatCannotProveThemselves) {
    const std::string bo_secret = net::Aes256gcm::NewKey(220);
    const UserId banned = storage->create_user({.name = "Bo", .banned_until = 1'800'000'000'000}, clock.now_ms());
    storage->add_device(banned, hash_secret(bo_secret), "", "", clock.now_ms(), 16);
    struct Case {
        const char* what;
        std::optional<std::string> u_id, key2_old;
        int res;
    };
    // All cases share the fixture's sid and the same storage, so a refusal that changed something
    // could show up in a later case or in the final call.
    const std::vector<Case> cases = {
        {"first start: no user id", std::nullopt, std::nullopt, 3},
        {"unknown user", "999999", secret, 3},
        {"no second secret", std::to_string(user), std::nullopt, 3},
        {"wrong second secret", std::to_string(user), net::Aes256gcm::NewKey(220), 3},
        {"another user's secret", std::to_string(banned), secret, 3},
        {"suspended user", std::to_string(banned), bo_secret, 5},
    };
    for (const auto& c : cases) {
        const auto r = call(form(c.u_id, c.key2_old));
        EXPECT_EQ(r.status, 200) << c.what;
        EXPECT_EQ(r.body.res, c.res) << c.what;
        EXPECT_TRUE(r.body.ip.empty() && r.body.port == 0) << c.what << ": nothing to connect to";
    }
    // The ttl is the end of the suspension as an absolute time in milliseconds, the same number as
    // banned_until, and not the time left.
    EXPECT_EQ(call(form(std::to_string(banned), bo_secret)).body.ttl, 1'800'000'000'000);
    EXPECT_TRUE(adopted.empty());
    for (const auto& l : lines) {
        // Searching for the first 16 characters also finds a secret that was logged cut short.
        EXPECT_EQ(l.find(secret.substr(0, 16)), std::string::npos) << "no secret in the log: " << l;
    }
    // The device still proves itself after all those refusals.
    EXPECT_EQ(call(form(std::to_string(user), secret)).body.res, 0);
}

TEST_F(AppupTest, MalformedFormsAreRefusedWithAClearRecord) {
    // Overwrites a field that form() already wrote; a name that is not there would leave the form
    // valid, and the case would fail on its status.
    auto with = [&](const std::string& name, const std::string& value) {
        FormFields f = form(std::to_string(user), secret);
        for (auto& [k, v] : f)
            if (k == name) v = value;
        return f;
    };
    struct Case {
        const char* what;
        FormFields f;
    };
    FormFields repeated = form(std::to_string(user), secret);
    repeated.emplace_back("sid", sid);
    FormFields no_key = form(std::to_string(user), secret);
    std::erase_if(no_key, [](const auto& kv) { return kv.first == "key"; });
    // Each form differs from a good one in one respect, so the refusal can be tied to it. The 24
    // asterisks, for example, have the right length for a sid and only the wrong alphabet.
    const std::vector<Case> cases = {
        {"short sid", with("sid", "abc")},
        {"sid not base64", with("sid", std::string(24, '*'))},
        {"key of 16 bytes", with("key", net::Aes256gcm::NewKey(16))},
        {"no key", no_key},
        {"tiny second secret", with("key2", "AAAA")},
        {"user id not a number", with("u_id", "12x")},
        {"negative user id", with("u_id", "-4")},
        {"version not a number", with("_v", "twenty")},
        {"huge device text", with("dm", std::string(1000, 'm'))},
        {"repeated field", repeated},
    };
    for (const auto& c : cases) {
        const auto r = call(c.f);
        EXPECT_EQ(r.status, 400) << c.what;
        EXPECT_EQ(r.body.res, 1) << c.what;
        EXPECT_FALSE(r.body.data.empty()) << c.what;
    }
    EXPECT_TRUE(adopted.empty());
}

TEST_F(AppupTest, UnencodedPlusSignsAndOldClientsAreHandled) {
    // A "+" that arrived as a space still reads as the same base64.
    std::string spaced = secret;
    // SetUp put a "+" at index 5, so at least one character changes here whatever the random key
    // holds.
    for (char& ch : spaced)
        if (ch == '+') ch = ' ';
    EXPECT_EQ(call(form(std::to_string(user), spaced)).body.res, 0);

    config.game.app_min_version = 21;
    // The call above was accepted and made next the current proof. form() sends version 20, one
    // below the new minimum, so the answer is 10 although the secret is right.
    const auto r = call(form(std::to_string(user), next));
    EXPECT_EQ(r.body.res, 10);
    EXPECT_EQ(r.body.server_msg, 2);
}

}  // namespace
}  // namespace service

#pragma once

// A service on a manual clock with members connected over real UDP, for tests of the requests a
// connected user makes (profiles, names, passwords, leagues).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "net/aes256gcm.h"
#include "net/request.h"
#include "scripted_client.h"
#include "service/accounts/password.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service::testing {

struct Connected {
    UserId user = 0;
    std::unique_ptr<ScriptedClient> client;

    // Sends one request built by `build` (given the cc) and returns the answer carrying its cc.
    net::Json ask(const std::function<net::Request(std::int64_t cc)>& build, std::int64_t* cc_out = nullptr) {
        const std::int64_t cc = client->send_built(build);
        if (cc_out) *cc_out = cc;
        return answer_to(cc);
    }
    net::Json ask(const std::string& part) {
        return ask([&](std::int64_t cc) { return net::Request().num("cc", cc).str("part", part); });
    }
    // The answer to `cc`, served now (or already on its way when `serve` is false).
    net::Json answer_to(std::int64_t cc, bool serve = true) {
        const auto got = client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; },
                                                std::chrono::milliseconds(5000), serve);
        for (const auto& m : got)
            if (m.cc == cc && m.data) return net::parse_object(*m.data).value_or(net::Json::object());
        ADD_FAILURE() << "no answer to cc " << cc;
        return net::Json::object();
    }
};

class MemberSession : public ::testing::Test {
protected:
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1'766'462'400'000);
    Config config;
    std::unique_ptr<Service> svc;
    Started started;

    void start(const std::function<void(Config&)>& tweak = {}) {
        config.data_dir = dir.path();
        config.clock = clock;
        config.manual_io = true;
        config.log = [](std::string_view) {};
        config.accounts.password_cost = {1, 64, 1};  // cheap: the tests hash passwords
        if (tweak) tweak(config);
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }
    void TearDown() override {
        if (svc) svc->stop();
    }

    UserId member(const std::string& email, const std::string& name, std::int64_t chips,
                  const std::string& password = "password1") {
        const PasswordHasher hasher(config.accounts.password_cost);
        return *svc->storage().create_member({email, name, hasher.hash(password), false}, NewUser{.chips = chips},
                                             clock->now_ms());
    }
    UserId guest(std::int64_t chips) { return svc->provision_user({.name = "guest", .chips = chips}); }

    // A device of `user` that has bootstrapped and synced.
    Connected connect(UserId user) {
        Connected c;
        c.user = user;
        const std::string secret = net::Aes256gcm::NewKey(220);
        svc->provision_device(user, secret);
        const Bootstrap b;
        auto reply = appup(started, std::to_string(user), b, secret);
        EXPECT_TRUE(reply && reply->res == 0);
        c.client = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        c.client->set_my_id(std::to_string(user));
        c.client->handshake();
        return c;
    }
};

}  // namespace service::testing

// Rewarded videos and the administrators' requests over real loopback UDP in virtual time: what
// every claim is answered and credited (without a grant, too early, twice, two at once, inside the
// wait, over the daily caps of an account and of a device), and that only an account stored as an
// administrator gets the users count and the table names, whatever the client says of itself.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "hokm/rules_info.h"
#include "net/aes256gcm.h"
#include "scripted_client.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service {
namespace {

using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

struct Person {
    UserId user = 0;
    std::unique_ptr<ScriptedClient> client;
};

// An answer taken apart for comparison. A request that got no reply yields a default Answer, and
// its res of 0 equals none of the results these tests expect, so silence fails a check instead of
// passing it.
struct Answer {
    std::string part;
    int res = 0;
    std::int64_t ttl = -1;
    std::int64_t coin = -1;
    std::string grant;
    std::string zone;
    net::Json body;
};

class RewardsTest : public ::testing::Test {
protected:
    // Fills in the configuration without starting the service. start() runs later, on the first
    // person() or by hand, so a test can still change a value such as rv_cooldown_ms before then.
    void SetUp() override {
        config.data_dir = dir.path();
        config.clock = clock;
        config.manual_io = true;
        config.log = [this](std::string_view line) {
            std::lock_guard lock(log_mu);  // the HTTPS threads log too
            log += std::string(line) + "\n";
        };
        // With these numbers a watched video pays 50 chips, its grant has to be at least 10 s old,
        // a credit opens a wait of 600 s, and 3 credits fill a day. The balances expected below
        // follow from them: 1000 chips become 1050, then 1100.
        config.game.rv_amount = 50;
        config.game.rv_cooldown_ms = 600'000;
        config.game.rv_min_watch_ms = 10'000;
        config.game.rv_daily_cap = 3;
        config.game.rv_min_version = 20;
        config.game.start_chips = 1000;
    }
    void start() {
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    // The first call starts the service, so changes to config have to come before it. Two people
    // given the same device string share one phone; without one, the name makes a separate device.
    Person person(const std::string& name, const std::string& device = {}, bool admin = false) {
        if (!svc) start();
        Person p;
        p.user = svc->provision_user({.name = name, .email = admin ? name + "@example.com" : "", .chips = 1000, .admin = admin});
        // The same secret and device go to the service and into the bootstrap request, so the
        // account and device are provisioned before appup, and the client is built from the reply
        // appup brings back.
        const std::string secret = net::Aes256gcm::NewKey(220);
        const std::string d = device.empty() ? "device-of-" + name : device;
        svc->provision_device(p.user, secret, d);
        const Bootstrap b;
        auto reply = appup(started, std::to_string(p.user), b, secret, d);
        EXPECT_TRUE(reply && reply->res == 0);
        p.client = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        p.client->set_my_id(std::to_string(p.user));
        p.client->handshake();
        return p;
    }

    // Missing or malformed data becomes an empty object, so a bad answer shows up as default
    // values in the checks and not as an exception.
    static Answer read(const net::receive_Base& m) {
        Answer a;
        a.part = m.part.value_or("");
        a.body = net::parse_object(m.data.value_or("")).value_or(net::Json::object());
        net::field(a.body, "res", a.res);
        net::field(a.body, "ttl", a.ttl);
        net::field(a.body, "coin", a.coin);
        net::field(a.body, "grant", a.grant);
        net::field(a.body, "zone_id", a.zone);
        return a;
    }
    // The exchange may collect other messages before the wanted one, so the answer is picked out
    // by its cc, the number the request went out with.
    static Answer answer_of(Person& p, std::int64_t cc) {
        for (const auto& m : p.client->exchange_until([&](const net::receive_Base& m) { return m.cc == cc; }))
            if (m.cc == cc) return read(m);
        return {};
    }
    static std::int64_t send_ad_req(Person& p) {
        return p.client->send_built([](std::int64_t cc) { return net::Request().num("cc", cc).str("part", "ad_req"); });
    }
    static std::int64_t send_claim(Person& p, const std::string& grant) {
        return p.client->send_built([&](std::int64_t cc) {
            net::Request r;
            r.num("cc", cc).str("part", "ad_reward").str("service", "t");
            if (!grant.empty()) r.str("grant", grant);
            return r;
        });
    }
    static Answer ad_req(Person& p) { return answer_of(p, send_ad_req(p)); }
    static Answer claim(Person& p, const std::string& grant) { return answer_of(p, send_claim(p, grant)); }
    // A video asked for and watched to its end.
    Answer watch(Person& p) {
        const Answer a = ad_req(p);
        EXPECT_EQ(a.res, 1);
        // 15 s of virtual time is past the 10 s minimum, so the grant is old enough without any
        // real waiting.
        clock->advance(15'000);
        return claim(p, a.grant);
    }
    std::int64_t chips(const Person& p) { return svc->storage().find_user(p.user)->chips; }

    // Before the service: it logs while it stops.
    std::mutex log_mu;
    std::string log;
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    std::unique_ptr<Service> svc;
    Started started;
    std::string logged() {
        std::lock_guard lock(log_mu);
        return log;
    }
};

// One account goes through the steps in order, and each starts from the clock, the wait and the
// balance the one before left, so they can't be reordered or run alone.
TEST_F(RewardsTest, EveryClaimIsCreditedOnceAndOnlyForAGrantOldEnoughToHaveBeenWatched) {
    Person ava = person("Ava");
    struct Step {
        const char* what;
        std::function<Answer()> act;
        int res;
        std::int64_t ttl;    // -1: not checked
        std::int64_t chips;  // the stored balance after it
    };
    std::string grant;
    const std::vector<Step> steps = {
        {"a claim with no grant at all", [&] { return claim(ava, ""); }, 3, 0, 1000},
        {"a made-up grant", [&] { return claim(ava, "not-a-grant-of-ours"); }, 3, 0, 1000},
        {"a request: a grant and the zone", [&] {
             Answer a = ad_req(ava);
             grant = a.grant;
             EXPECT_EQ(a.zone, config.game.rv_zone_id);
             EXPECT_EQ(a.grant.size(), 24u);
             return a;
         }, 1, 0, 1000},
        {"claimed 3 s after the grant: too early, and the grant is spent", [&] {
             // 3 s is under the 10 s minimum. The refusal also uses the grant up, which the next
             // step relies on.
             clock->advance(3000);
             return claim(ava, grant);
         }, 3, 0, 1000},
        {"the same grant once the video could have ended", [&] {
             // The grant is now 23 s old, so its age would do; it is refused because the early
             // claim spent it.
             clock->advance(20'000);
             return claim(ava, grant);
         }, 3, 0, 1000},
        {"a new grant watched to its end", [&] { return watch(ava); }, 1, 600, 1050},
        {"the same grant again", [&] { return claim(ava, grant); }, 3, 600, 1050},
        {"a request 4 minutes later: the rest of the wait", [&] {
             // 600 s of wait less the 240 s gone by leaves a ttl of 360.
             clock->advance(240'000);
             return ad_req(ava);
         }, 3, 360, 1050},
        {"after the wait", [&] {
             clock->advance(360'000);
             return watch(ava);
         }, 1, 600, 1100},
    };
    for (const Step& s : steps) {
        const Answer a = s.act();
        EXPECT_EQ(a.res, s.res) << s.what;
        if (s.ttl >= 0) {
            EXPECT_EQ(a.ttl, s.ttl) << s.what;
        }
        EXPECT_EQ(chips(ava), s.chips) << s.what;
        // A granted request also has res 1, so the part is checked too: the coin is compared just
        // for a credited claim.
        if (a.res == 1 && a.part == "ad_reward") {
            EXPECT_EQ(a.coin, chips(ava)) << s.what;
        }
    }
    // Result 3 stands for several refusals, so the log is what shows that the 3 s claim was turned
    // down for its age.
    EXPECT_NE(logged().find("too early"), std::string::npos);
}

TEST_F(RewardsTest, TwoClaimsOfOneGrantAtOnceCreditItOnce) {
    Person ava = person("Ava");
    const Answer g = ad_req(ava);
    clock->advance(15'000);
    // Both leave before the service reads either.
    const std::int64_t first = send_claim(ava, g.grant), second = send_claim(ava, g.grant);
    // The predicate is never true, so the exchange runs to its time limit and collects both
    // answers; stopping at the first would hide a second credit.
    const auto got = ava.client->exchange_until([&](const net::receive_Base&) { return false; }, std::chrono::milliseconds(1500));
    int credited = 0, refused = 0;
    for (const auto& m : got) {
        if (m.cc != first && m.cc != second) continue;
        (read(m).res == 1 ? credited : refused)++;
    }
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(chips(ava), 1050);
}

TEST_F(RewardsTest, TheDailyCapHoldsForTheAccountAndForTheDevice) {
    config.game.rv_cooldown_ms = 60'000;
    Person ava = person("Ava", "phone-1"), bijan = person("Bijan", "phone-1"), cyrus = person("Cyrus", "phone-2");
    // Each round takes 75 s, 15 of watching and 60 of waiting, so after the third the wait is over
    // and what refuses the next request is the cap.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(watch(ava).res, 1) << i;
        clock->advance(60'000);
    }
    // Ava's day is full; so is her phone's, whoever plays on it; another phone is not.
    const Answer full = ad_req(ava);
    EXPECT_EQ(full.res, 3);
    // The first credit came at 15 s and it is now 225 s, so 210 s of its day have passed: 86400 -
    // 210 = 86190 s are left.
    const std::int64_t day_left_s = 24 * 3600 - (3 * 75'000 - 15'000) / 1000;  // her first credit ages out
    EXPECT_NEAR(static_cast<double>(full.ttl), static_cast<double>(day_left_s), 2);
    // Bijan has had no video himself; the three credits on phone-1 are what stop him.
    EXPECT_EQ(ad_req(bijan).res, 3);
    EXPECT_EQ(watch(cyrus).res, 1);
    EXPECT_EQ(chips(ava), 1150);
    EXPECT_EQ(chips(bijan), 1000);
    // ttl is in seconds and the clock in milliseconds. Once Ava's oldest credit is a day old, one
    // of her three places is free again.
    clock->advance(full.ttl * 1000);
    EXPECT_EQ(watch(ava).res, 1);
}

TEST_F(RewardsTest, SwitchedOffAndTooOldClientsAreToldSo) {
    config.game.rv_min_version = 21;  // the scripted client bootstraps as version 20
    Person old_client = person("Ava");
    EXPECT_EQ(ad_req(old_client).res, 4);
    // The running service is stopped before the configuration changes, and start() then builds a
    // new one on the same data directory.
    svc.reset();
    config.game.rv_open = false;
    config.game.rv_min_version = 0;
    start();
    Person p = person("Bijan");
    EXPECT_EQ(ad_req(p).res, 2);
    // While requests are answered 2 for switched off, a claim with an unknown grant still gets the
    // ordinary refusal, 3.
    EXPECT_EQ(claim(p, "x").res, 3);
    EXPECT_EQ(chips(p), 1000);
}

TEST_F(RewardsTest, OnlyAStoredAdministratorGetsTheUsersCountAndTheTableNames) {
    Person admin = person("Root", {}, true), guest = person("Ava");
    const auto users_count = [](Person& p, int adkey) {
        // The client's own word ("adkey") travels along and changes nothing.
        return answer_of(p, p.client->send_built([adkey](std::int64_t cc) {
            return net::Request().num("cc", cc).str("req", "1").num("adkey", adkey).num("part", 0);
        }));
    };
    const auto names = [](Person& p, std::int64_t from, std::int64_t to) {
        return answer_of(p, p.client->send_built([=](std::int64_t cc) {
            return net::Request().num("cc", cc).str("part", "856").num("from", from).num("to", to);
        }));
    };
    const Answer count = users_count(admin, 1);
    EXPECT_EQ(count.part, "admin");
    EXPECT_EQ(count.res, 1);
    EXPECT_EQ(count.body.value("users_scard", std::int64_t{0}), 2);
    EXPECT_EQ(count.body.value("req", 0), 1);
    const Answer refused = users_count(guest, 1);
    EXPECT_EQ(refused.part, "admin");
    EXPECT_EQ(refused.res, 2);
    EXPECT_FALSE(refused.body.contains("users_scard"));
    EXPECT_NE(logged().find("users count refused to user " + std::to_string(guest.user)), std::string::npos);

    const Answer none = names(admin, 1, 10);
    EXPECT_EQ(none.part, "448");
    EXPECT_EQ(none.body["t_name"].size(), 0u);

    hokm::hokm_Rules_Info rules;
    rules.title = "Friday <b>night</b>";
    rules.desc = "All welcome";
    EXPECT_EQ(answer_of(admin, admin.client->send_built([&](std::int64_t cc) {
                  net::Request r;
                  r.num("cc", cc);
                  hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
                  return r.str("part", "table_get");
              })).part,
              "table_get");
    const Answer listed = names(admin, 1, 10);
    EXPECT_EQ(listed.body["t_name"], net::Json::parse(R"(["1","Friday <b>night</b>","All welcome"])"));
    // The one table answers to position 1, so a range starting at 2 lies past it and is empty.
    EXPECT_EQ(names(admin, 2, 10).body["t_name"].size(), 0u);
    EXPECT_EQ(names(guest, 1, 10).res, 2);
}

}  // namespace
}  // namespace service

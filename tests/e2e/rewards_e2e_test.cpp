// Rewarded videos and the administrators' tools end to end: the real client core with its free-coin
// panel and video layer against the real service over loopback, on the service's manual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "core/message_box.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "e2e_fixture.h"
#include "lossy_relay.h"
#include "hokm/rules_info.h"
#include "net/request.h"
#include "net/aes256gcm.h"
#include "rewards/rewards.h"
#include "service/accounts/add_user.h"

using namespace e2e;
using kestrelo::input_enum;

namespace {

struct Person {
    service::UserId user = 0;
    std::unique_ptr<Client> client;
    kestrelo::Rewards* rewards = nullptr;
    kestrelo::mysocket& core() { return client->core(); }
};

// A user of the service whose client has bootstrapped and synced; `admin` as a sign-in stores it.
Person enter(ServiceUnderTest& s, service::UserId user, bool guest, int adkey = 0) {
    Person p;
    p.user = user;
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(user, key2, "device-" + std::to_string(user));
    p.client = std::make_unique<Client>(s.started);
    Client& c = *p.client;
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(user));
    c.prefs.set_int(kestrelo::pref::guest, guest ? 1 : 0);
    c.prefs.set_int(kestrelo::pref::adkey, adkey);
    c.prefs.set_int(kestrelo::pref::language, static_cast<int>(kestrelo::App_Language::English));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    c.install_game();
    p.rewards = kestrelo::install_rewards(*c.scene);
    c.core().start();
    EXPECT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::data && c.core().connected; }));
    return p;
}

std::int64_t stored_chips(ServiceUnderTest& s, const Person& p) { return s.svc->storage().find_user(p.user)->chips; }

}  // namespace

TEST(RewardsEndToEnd, AGuestWatchesAVideoIsCreditedOnceAndThenWaitsTheServicesTime) {
    ServiceUnderTest s([](service::Config& c) {
        c.game.rv_amount = 40;
        c.game.rv_cooldown_ms = 1'800'000;
    });
    Person guest = enter(s, s.svc->provision_user({.name = "Guest", .chips = 500}), true);
    kestrelo::mysocket& m = guest.core();
    kestrelo::ADmanager& ad = guest.rewards->ad_manager();
    EXPECT_EQ(ad.reward_video_amonut_coin, 40);  // from the start-up answer
    m.hooks.free_coin_open();
    ASSERT_TRUE(ad.btn_video()->interactable());

    ad.btn_video()->click();
    ASSERT_TRUE(run_until(*guest.client, s, [&] { return guest.rewards->video.shown(); }));
    EXPECT_TRUE(m.spinner_full_screen->shown());
    // Watched to its end: the claim goes, the service credits it.
    ASSERT_TRUE(run_until(*guest.client, s, [&] { return m.message->shown(); }, 3000));
    EXPECT_EQ(m.message->text()->text(), "You got 40 chips");
    EXPECT_FALSE(m.spinner_full_screen->shown());
    EXPECT_EQ(stored_chips(s, guest), 540);
    EXPECT_EQ(m.coin, 540);
    EXPECT_EQ(ad.txt_timer()->text(), "00:30:00");
    EXPECT_FALSE(ad.btn_video()->interactable());

    // Ten minutes on, a forced press (the countdown ignored) gets the service's own wait.
    m.message->btn_ok_onclick();
    run_until(*guest.client, s, [] { return false; }, 600 * 30);
    m.prefs().set_string(kestrelo::pref::ad_ttl, "0");
    ad.show();
    ad.btn_video()->click();
    ASSERT_TRUE(run_until(*guest.client, s, [&] { return !m.spinner_full_screen->shown(); }));
    EXPECT_FALSE(guest.rewards->video.shown());
    EXPECT_EQ(ad.txt_timer()->text(), "00:20:00");
    EXPECT_EQ(stored_chips(s, guest), 540);
    EXPECT_EQ(m.coin, 540);
}

TEST(RewardsEndToEnd, AnAdministratorMadeByAddUserSeesTheCountAndTheTableNamesAGuestDoesNot) {
    ServiceUnderTest s;
    std::ostringstream out, err;
    ASSERT_EQ(service::add_user(service::parse_add_user({"--data-dir", s.dir.path().toStdString(), "--email",
                                                         "root@example.com", "--name", "Root", "--admin"}),
                                "a-long-password", out, err),
              0)
        << err.str();
    const service::UserId admin_id = std::stoll(out.str().substr(out.str().find("id=") + 3));
    Person admin = enter(s, admin_id, false, 1);
    // A guest who claims to be an administrator.
    Person guest = enter(s, s.svc->provision_user({.name = "Guest"}), true, 1);
    // Both clients' frames run: routines go to the frame loop made last.
    const std::initializer_list<Client*> both = {admin.client.get(), guest.client.get()};

    for (Person* p : {&admin, &guest}) {
        kestrelo::Admin& panel = p->rewards->admin;
        p->core().hooks.admin_open();
        panel.btn_users_scard()->click();
        ASSERT_TRUE(run_until(both, s, [&] { return !p->core().spinner_full_screen->shown(); }));
    }
    EXPECT_EQ(admin.rewards->admin.txt_users_scard()->text(), "2");
    EXPECT_EQ(guest.rewards->admin.txt_users_scard()->text(), "");

    // The administrator makes a table (members may), as the creation form sends it.
    {
        kestrelo::mysocket& m = admin.core();
        hokm::hokm_Rules_Info rules;
        rules.title = "Friday <b>night</b>";
        rules.desc = "All welcome";
        net::Request r;
        const std::int64_t cc = m.get_cc();
        r.num("cc", cc);
        hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
        m.send_message(r.str("part", "table_get").open(), cc);
        ASSERT_TRUE(run_until(both, s, [&] { return !m.table_id.isEmpty(); }));
    }
    for (Person* p : {&admin, &guest}) {
        kestrelo::Ad& names = p->rewards->table_names;
        names.inp_from()->edit("1");
        names.inp_to()->edit("50");
        names.btn_list_onclick();
        ASSERT_TRUE(run_until(both, s, [&] { return !p->core().spinner_full_screen->shown(); }));
    }
    ASSERT_EQ(admin.rewards->table_names.row_list().size(), 1u);
    kestrelo::Tables_name& row = *admin.rewards->table_names.row_list()[0];
    EXPECT_EQ(row.txt_id()->text(), "1");
    EXPECT_EQ(row.txt_title()->text(), "Friday <b>night</b>");  // as typed: shown as plain text
    EXPECT_EQ(row.txt_desc()->text(), "All welcome");
    EXPECT_TRUE(guest.rewards->table_names.row_list().empty());
}

// Through a relay that loses a fifth of the datagrams each way and doubles and reorders others,
// video after video: a claim is credited at most once however often it travels, and after every
// round the client's chips are the service's.
TEST(RewardsEndToEnd, OverALossyLinkEveryVideoIsCreditedAtMostOnceAndTheChipsAgree) {
    ServiceUnderTest s([](service::Config& c) {
        c.game.rv_amount = 10;
        c.game.rv_cooldown_ms = 0;
        c.game.rv_daily_cap = 1000;
        c.udp_port = 0;
    });
    const auto service_port = static_cast<std::uint16_t>(s.started.udp_port);
    // KESTRELO_E2E_SEED varies the link when a fault is looked into.
    const char* seed = std::getenv("KESTRELO_E2E_SEED");
    LossyRelay relay(net::Endpoint{"127.0.0.1", service_port}, LossyRelay::Faults{},
                     seed && *seed ? std::strtoull(seed, nullptr, 10) : 20261226);
    CountingSocket* sock = nullptr;
    Client c(s.started, [&] {
        auto made = std::make_unique<CountingSocket>();
        sock = made.get();
        return made;
    });
    const service::UserId user = s.svc->provision_user({.name = "Lossy", .chips = 1000});
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(user, key2, "lossy-device");
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(user));
    c.prefs.set_int(kestrelo::pref::language, static_cast<int>(kestrelo::App_Language::English));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    c.install_game();
    kestrelo::Rewards* r = kestrelo::install_rewards(*c.scene);
    kestrelo::mysocket& m = c.core();
    int thanked = 0;
    m.start();
    ASSERT_TRUE(run_until(c, s, [&] { return m.input == input_enum::time; }));
    m.Set_Server_UDP_Address(relay.port(), "127.0.0.1");
    Arrivals at_service, at_client;
    auto frames_until = [&](auto done, int max) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            relay.pump_up(sock->sent_to(relay.port()));
            at_service.wait([&] { return static_cast<std::size_t>(s.svc->stats().received); },
                            sock->sent_to(service_port) + relay.up_out, [&](std::chrono::milliseconds w) { s.svc->poll_for(w); });
            s.svc->poll();
            relay.pump_down(static_cast<std::size_t>(s.svc->stats().sent), [&] { return sock->received_from(service_port); },
                            [&] { sock->collect(std::chrono::milliseconds(0)); });
            at_client.wait([&] { return sock->received_from(relay.port()); }, relay.down_out,
                           [&](std::chrono::milliseconds w) { sock->collect(w); });
            c.loop.tick(1.0 / 30);
            s.clock->advance(33);
        }
        return done();
    };
    const auto settled = [&] { return m.input == input_enum::data && m.connected && !m.spinner_full_screen->shown(); };
    ASSERT_TRUE(frames_until(settled, 30 * 120));
    m.hooks.free_coin_open();
    constexpr int rounds = 12;
    int watched = 0;
    for (int i = 0; i < rounds; ++i) {
        m.message->hide();
        // A wait of 0 still shows 00:00:00 for its second.
        ASSERT_TRUE(frames_until([&] { return r->ad_manager().btn_video()->interactable(); }, 30 * 5)) << i;
        r->ad_manager().btn_video()->click();
        // The video plays (or the request was lost and the session came back without it).
        ASSERT_TRUE(frames_until([&] { return r->video.shown() || settled(); }, 30 * 120)) << i;
        if (r->video.shown()) {
            ++watched;
            ASSERT_TRUE(frames_until([&] { return !r->video.shown(); }, 30 * 30)) << i;
        }
        ASSERT_TRUE(frames_until(settled, 30 * 120)) << i;
        if (m.message->shown() && m.message->text()->text().startsWith("You got")) ++thanked;
        // A reconnect's sync brings the service's balance; until then the answer's.
        ASSERT_TRUE(frames_until([&] { return m.coin == s.svc->storage().find_user(user)->chips; }, 30 * 120))
            << i << ": client " << m.coin << ", service " << s.svc->storage().find_user(user)->chips;
    }
    const std::int64_t credited = (s.svc->storage().find_user(user)->chips - 1000) / 10;
    EXPECT_LE(credited, watched);
    EXPECT_GE(credited, thanked);
    EXPECT_GT(watched, rounds / 2);
    std::printf("lossy rewards: %d rounds, %d videos watched, %lld credited, %d thanked, relay dropped %zu\n", rounds, watched,
                static_cast<long long>(credited), thanked, static_cast<std::size_t>(relay.dropped));
}

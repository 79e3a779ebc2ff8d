// Themes over real loopback UDP in virtual time: "43" keeps a user's own theme and answers "71";
// what is not a theme changes nothing; a quick-play table keeps its fixed theme.
#include <gtest/gtest.h>

#include <memory>

#include "net/aes256gcm.h"
#include "net/core_replies.h"
#include "scripted_client.h"
#include "service/service.h"
#include "service/themes/theme_text.h"
#include "temp_dir.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

struct Player {
    UserId user = 0;
    std::unique_ptr<ScriptedClient> client;
};

class ThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.data_dir = dir.path();
        config.clock = clock;
        config.manual_io = true;
        config.log = [](std::string_view) {};
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    Player join(const std::string& name) {
        Player p;
        p.user = svc->provision_user({.name = name, .level = 4, .chips = 1000, .theme = "0050010007"});
        const std::string secret = net::Aes256gcm::NewKey(220);
        svc->provision_device(p.user, secret);
        const Bootstrap b;
        auto reply = appup(started, std::to_string(p.user), b, secret);
        EXPECT_TRUE(reply && reply->res == 0);
        p.client = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        p.client->set_my_id(std::to_string(p.user));
        p.client->handshake();
        return p;
    }

    // Sends "43" and returns the "71" that answers it (its data, with the envelope's table id).
    static net::Json save(Player& p, const std::string& table, std::optional<std::string> val) {
        const std::int64_t cc = p.client->send_built([&](std::int64_t c) {
            net::Request r;
            r.num("cc", c).str("part", "43").str("t_id", table);
            if (val) r.str("val", *val);
            return r;
        });
        for (const auto& m : p.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; })) {
            if (m.cc != cc) continue;
            EXPECT_EQ(m.part, "71");
            EXPECT_FALSE(m.sender) << "the answer to the user's own request names no sender";
            net::Json j = *net::parse_object(*m.data);
            j["_table_id"] = m.table_id.value_or("");
            return j;
        }
        ADD_FAILURE() << "no answer to 43";
        return {};
    }
    static net::Sync sync(Player& p) {
        p.client->send("sync");
        for (const auto& m : p.client->exchange_until([](const net::receive_Base& m) { return m.part && m.part->rfind("sync", 0) == 0; }))
            if (m.part && m.part->rfind("sync", 0) == 0) return *net::parse_record<net::Sync>(*m.data);
        ADD_FAILURE() << "no sync";
        return {};
    }
    std::string theme_of(const Player& p) { return svc->storage().find_user(p.user)->theme; }

    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    std::unique_ptr<Service> svc;
    Started started;
};

TEST(ThemeText, RangesAndForms) {
    for (const char* good : {"0000000000", "0621135171", "0091009014", "0620000000"}) EXPECT_TRUE(well_formed_theme(good)) << good;
    for (const char* bad : {"0630000000", "0001136000", "0000000172", "9990000000", "0002000000", "000000000", "00000000000",
                            "", "00000a0000", " 000000000", "0000000\xd9\xa0"})
        EXPECT_FALSE(well_formed_theme(bad)) << bad;
}

TEST_F(ThemesTest, ASavedThemeBecomesTheUsersOwnAndTheNextSyncSaysSo) {
    Player ava = join("Ava");
    EXPECT_EQ(sync(ava).theme_h_tbl, "") << "no table, no table theme";
    const net::Json a = save(ava, "", "0421013099");
    EXPECT_EQ(a["res"], 1);
    EXPECT_EQ(a["val"], "0421013099");
    EXPECT_EQ(a["_table_id"], "");
    EXPECT_EQ(theme_of(ava), "0421013099");
    EXPECT_EQ(sync(ava).theme_h, "0421013099");
}

TEST_F(ThemesTest, WhatIsNotAThemeChangesNothingAndIsAnsweredWithTheThemeHeld) {
    Player ava = join("Ava");
    for (const std::optional<std::string>& bad : std::vector<std::optional<std::string>>{
             "9990000000", "0630000000", "0000000172", "0002000000", "000000000", "", std::nullopt, "0000000\"}"}) {
        const net::Json a = save(ava, "", bad);
        EXPECT_EQ(a["res"], 0) << bad.value_or("(none)");
        EXPECT_EQ(a["val"], "0050010007");
        EXPECT_EQ(theme_of(ava), "0050010007");
    }
}

TEST_F(ThemesTest, AtAQuickPlayTableTheThemeIsTheUsersAloneAndTheTableKeepsItsOwn) {
    std::vector<Player> p;
    for (const char* name : {"Ava", "Bahram", "Cyrus", "Dina"}) p.push_back(join(name));
    for (Player& x : p) {
        const std::int64_t cc =
            x.client->send_built([](std::int64_t c) { return net::Request().num("cc", c).str("game", "hokm").str("part", "qplay"); });
        x.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; });
    }
    std::string table;
    const auto entered = [](const net::receive_Base& m) {
        return m.part == "qplay" && net::parse_object(*m.data)->value("res", 0) == 7;
    };
    for (const auto& m : p[0].client->exchange_until(entered, 2000ms, false))
        if (entered(m)) table = (*net::parse_object(*m.data))["table_id"];
    ASSERT_FALSE(table.empty());

    const net::Json a = save(p[1], table, "0110010020");
    EXPECT_EQ(a["res"], 1);
    EXPECT_EQ(a["_table_id"], table) << "the sender sits at the table: it is named";
    EXPECT_EQ(theme_of(p[1]), "0110010020");
    // Nobody else hears of it, and the table's theme in a resynchronisation stays the fixed one.
    for (Player* other : {&p[0], &p[2]})
        for (const auto& m : other->client->exchange(-1, false, 300ms)) EXPECT_NE(m.part, "71");
    const net::Sync s = sync(p[1]);
    EXPECT_EQ(s.theme_h, "0110010020");
    EXPECT_EQ(s.theme_h_tbl, "0091009014");

    // A table the sender does not sit at is not named back.
    Player eve = join("Eve");
    EXPECT_EQ(save(eve, table, "0000000001")["_table_id"], "");
}

}  // namespace
}  // namespace service

// Themes over real loopback UDP in virtual time: "43" keeps a user's own theme and answers "71";
// what is not a theme changes nothing; a quick-play table keeps its fixed theme; the host of a room
// table dresses it for every member, and nobody else can.
#include <gtest/gtest.h>

#include <memory>

#include "hokm/rules_info.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/core_replies.h"
#include "scripted_client.h"
#include "service/room/room.h"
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

    Player join(const std::string& name, const std::string& theme = "0050010007") {
        Player p;
        p.user = svc->provision_user(
            {.name = name, .email = name + "@example.com", .level = 4, .chips = 1000, .theme = theme});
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

    // A room table: `host` creates it, the others join; each enters its stream.
    std::string room(Player& host, std::vector<Player*> members) {
        hokm::hokm_Rules_Info rules;
        rules.title = "Room";
        const net::Json made = request(host, "table_get", [&](net::Request& r) {
            hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
        });
        const std::string id = made["table_id"];
        host.client->enter_table(id, *net::base64_decode(made["key"].get<std::string>()), 0);
        for (Player* p : members) {
            const net::Json entry = request(*p, "table_join", [&](net::Request& r) { r.str("table_id", id); });
            EXPECT_EQ(entry["theme_h_tbl"], table_theme(id)) << "a joiner's entry carries the table's theme";
            p->client->enter_table(id, *net::base64_decode(entry["key"].get<std::string>()), entry["counter_t"]);
        }
        return id;
    }
    // The data of the personal answer to a request (a room's entry, a table's creation).
    static net::Json request(Player& p, const std::string& part, const std::function<void(net::Request&)>& members) {
        const std::int64_t cc = p.client->send_built([&](std::int64_t c) {
            net::Request r;
            r.num("cc", c);
            members(r);
            r.str("part", part);
            return r;
        });
        for (const auto& m : p.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc && !m.sender; }))
            if (m.cc == cc && !m.sender) return net::parse_object(m.data.value_or("")).value_or(net::Json::object());
        ADD_FAILURE() << "no answer to " << part;
        return {};
    }
    // Sends "43" and collects what reaches `p` until its request is answered.
    static std::vector<net::receive_Base> save_all(Player& p, const std::string& table, const std::string& val) {
        const std::int64_t cc = p.client->send_built(
            [&](std::int64_t c) { return net::Request().num("cc", c).str("part", "43").str("t_id", table).str("val", val); });
        return p.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; });
    }
    // The "71" messages among `got` as (sender, val, res).
    static std::vector<std::tuple<std::string, std::string, int>> themes_in(const std::vector<net::receive_Base>& got) {
        std::vector<std::tuple<std::string, std::string, int>> out;
        for (const auto& m : got)
            if (m.part == "71") {
                const net::Json j = *net::parse_object(*m.data);
                out.emplace_back(m.sender.value_or(""), j.value("val", ""), j.value("res", -1));
            }
        return out;
    }
    std::string table_theme(const std::string& id) {
        return svc->with_rooms([&](Rooms& rooms) {
            const RoomTable* t = rooms.table(id);
            return t ? t->theme : std::string("(no table)");
        });
    }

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

TEST_F(ThemesTest, TheHostsThemeDressesHisTableForEveryMemberAndANewcomer) {
    Player host = join("Ava", "0010010001");
    Player bahram = join("Bahram", "0020010002"), cyrus = join("Cyrus", "0030010003");
    const std::string id = room(host, {&bahram, &cyrus});
    EXPECT_EQ(table_theme(id), "0010010001") << "a new table wears its host's theme";

    // The host's answer is the table's broadcast, with him as its sender.
    const auto answer = themes_in(save_all(host, id, "0421013099"));
    ASSERT_EQ(answer.size(), 1U);
    EXPECT_EQ(answer[0], std::make_tuple(std::to_string(host.user), std::string("0421013099"), 1));
    EXPECT_EQ(theme_of(host), "0421013099");
    EXPECT_EQ(table_theme(id), "0421013099");
    for (Player* m : {&bahram, &cyrus}) {
        const auto heard = themes_in(m->client->exchange(-1, false, 300ms));
        ASSERT_EQ(heard.size(), 1U);
        EXPECT_EQ(heard[0], answer[0]);
    }
    // Back after a reconnect, and entering afterwards: the table's theme, each keeping his own.
    const net::Sync s = sync(bahram);
    EXPECT_EQ(s.theme_h_tbl, "0421013099");
    EXPECT_EQ(s.theme_h, "0020010002");
    Player dina = join("Dina");
    const net::Json entry = request(dina, "table_join", [&](net::Request& r) { r.str("table_id", id); });
    EXPECT_EQ(entry["theme_h_tbl"], "0421013099");
}

TEST_F(ThemesTest, AMembersOrAMalformedThemeNeverChangesTheTable) {
    Player host = join("Ava", "0010010001");
    Player bahram = join("Bahram", "0020010002"), cyrus = join("Cyrus", "0030010003");
    const std::string id = room(host, {&bahram, &cyrus});

    // A member's own theme is his alone: answered without a sender, naming his table.
    const net::Json mine = save(bahram, id, "0110010020");
    EXPECT_EQ(mine["res"], 1);
    EXPECT_EQ(mine["_table_id"], id);
    EXPECT_EQ(theme_of(bahram), "0110010020");
    // The host's malformed theme is refused like anyone's.
    const net::Json bad = save(host, id, "0630000000");
    EXPECT_EQ(bad["res"], 0);
    EXPECT_EQ(bad["val"], "0010010001");
    EXPECT_EQ(theme_of(host), "0010010001");
    // A host naming a table he does not host changes only his own theme.
    Player eve = join("Eve", "0040010004");
    const std::string other = room(eve, {});
    EXPECT_EQ(save(host, other, "0000000009")["res"], 1);
    EXPECT_EQ(table_theme(other), "0040010004");

    EXPECT_EQ(table_theme(id), "0010010001");
    for (Player* m : {&host, &cyrus}) EXPECT_TRUE(themes_in(m->client->exchange(-1, false, 300ms)).empty());
    EXPECT_EQ(sync(cyrus).theme_h_tbl, "0010010001");
}

TEST_F(ThemesTest, HostingPassesAndTheTableWearsTheNewHostsTheme) {
    Player host = join("Ava", "0010010001");
    Player bahram = join("Bahram", "0020010002");
    const std::string id = room(host, {&bahram});
    const std::int64_t cc = host.client->send_built([&](std::int64_t c) {
        return net::Request().num("cc", c).str("table_id", id).str("new_host", std::to_string(bahram.user)).str("part", "h_transfer");
    });
    host.client->exchange_until([cc](const net::receive_Base& m) { return m.cc == cc; });
    bool heard = false;
    for (const auto& m : bahram.client->exchange(-1, false, 300ms))
        if (m.part == "h_transfer") {
            heard = true;
            EXPECT_EQ(net::parse_object(*m.data)->value("theme_h", ""), "0020010002");
        }
    EXPECT_TRUE(heard);
    EXPECT_EQ(table_theme(id), "0020010002");
    // The old host is a member now: his theme stays his own.
    EXPECT_EQ(themes_in(save_all(host, id, "0500010050")).size(), 1U);
    EXPECT_EQ(table_theme(id), "0020010002");
    const auto answer = themes_in(save_all(bahram, id, "0600010060"));
    ASSERT_EQ(answer.size(), 1U);
    EXPECT_EQ(std::get<0>(answer[0]), std::to_string(bahram.user));
    EXPECT_EQ(table_theme(id), "0600010060");
}

}  // namespace
}  // namespace service

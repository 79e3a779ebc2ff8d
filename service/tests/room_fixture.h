/*
 * Runs a service with scripted clients and gives tests the steps to fill a table room and look at
 * it from both ends. SetUp lets the test class adjust the limits and then starts the service;
 * person() adds accounts to it while it runs. create() has to come before join(), ready(), play()
 * and fingerprint(), because it sets the table_id they share. A request goes out with a cc, and
 * answers() picks the message that replies to it from whatever the client receives. fingerprint()
 * reads the room inside the service, so a test can compare it before and after a request.
 */
#pragma once

// Table rooms over real loopback UDP in virtual time: people with their scripted clients, a table
// they create and join, their requests and the first answer to each, and a fingerprint of what a
// refusal must leave alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/json_helper.h"
#include "scripted_client.h"
#include "service/game/game_table.h"
#include "service/game/quick_play.h"
#include "service/room/room.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service::room_testing {

using namespace std::chrono_literals;
using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

struct Person {
    UserId user = 0;
    std::string id;
    std::unique_ptr<ScriptedClient> client;
};

// What a refusal must leave alone: the room's state and its stream.
struct Fingerprint {
    UserId host = 0;
    std::vector<UserId> members, ready;
    bool mute_p = false, mute_s = false, playing = false;
    int play_counter = 0;
    // The last number given on the table's stream. A broadcast raises it, so an equal print also
    // means that nothing was sent to the members.
    std::int64_t counter = 0;
    bool operator==(const Fingerprint&) const = default;
};

class RoomTest : public ::testing::Test {
protected:
    // A test's own limits, before the service starts.
    virtual void configure() {}

    void SetUp() override {
        config.data_dir = dir.path();
        config.clock = clock;
        config.manual_io = true;
        config.log = [](std::string_view) {};
        // Called before the Service is built from config, so the limits a test class sets are the
        // ones it starts with.
        configure();
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    Person person(const std::string& name, int level = 5, std::int64_t chips = 10'000) {
        Person p;
        p.user = svc->provision_user({.name = name, .email = name + "@example.com", .level = level, .chips = chips});
        p.id = std::to_string(p.user);
        // One secret for both sides: the service stores it for the device and appup uses it for
        // the bootstrap, so the device has to be provisioned first.
        const std::string secret = net::Aes256gcm::NewKey(220);
        svc->provision_device(p.user, secret);
        const Bootstrap b;
        auto reply = appup(started, p.id, b, secret);
        EXPECT_TRUE(reply && reply->res == 0);
        p.client = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        p.client->set_my_id(p.id);
        p.client->handshake();
        return p;
    }

    // The first message answering the request (its broadcast or its reply), by part. Another
    // member's broadcast carries his own request's counter, with him as its sender.
    static bool answers(const Person& p, std::int64_t cc, const net::receive_Base& m) {
        // Two people can use the same cc. If Ava's chat with cc 7 reaches Bahram while he waits
        // for his own 7, its sender is Ava and it is passed over; a reply without a sender counts
        // as his.
        return m.cc == cc && (!m.sender || *m.sender == p.id);
    }
    static std::string answer(Person& p, std::int64_t cc) {
        const auto got = p.client->exchange_until([&](const net::receive_Base& m) { return answers(p, cc, m); });
        for (const auto& m : got)
            if (answers(p, cc, m)) return m.part.value_or("");
        // Not a part the tests expect, so a missing answer reads clearly in a failed comparison.
        return "(nothing)";
    }
    static std::int64_t send(Person& p, const std::string& part, const std::function<void(net::Request&)>& members) {
        return p.client->send_built([&](std::int64_t cc) {
            net::Request r;
            r.num("cc", cc);
            members(r);
            r.str("part", part);
            return r;
        });
    }
    static std::string ask(Person& p, const std::string& part, const std::function<void(net::Request&)>& members) {
        return answer(p, send(p, part, members));
    }

    // The host's new table (level 1, so its fee is the stake table's second row).
    void create(Person& host, bool ace_rule = true) {
        hokm::hokm_Rules_Info rules;
        rules.level = 1;
        rules.r = ace_rule;
        rules.title = "Room";
        const std::int64_t cc = send(host, "table_get", [&](net::Request& r) {
            hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
        });
        const auto got = host.client->exchange_until([&](const net::receive_Base& m) { return answers(host, cc, m); });
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.back().part, "table_get");
        const net::Json j = *net::parse_object(*got.back().data);
        table_id = j["table_id"];
        // The table is new, so the host enters its stream at 0; join() passes the counter_t from
        // its answer instead, because the stream has moved on by then.
        host.client->enter_table(table_id, *net::base64_decode(j["key"].get<std::string>()), 0);
    }
    void join(Person& p) {
        const std::int64_t cc = send(p, "table_join", [&](net::Request& r) { r.str("table_id", table_id); });
        const auto got = p.client->exchange_until([&](const net::receive_Base& m) { return answers(p, cc, m); });
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got.back().part, "y_j_waiting");
        const net::Json j = *net::parse_object(*got.back().data);
        p.client->enter_table(table_id, *net::base64_decode(j["key"].get<std::string>()), j["counter_t"]);
    }
    void ready(Person& p, int val = 1) {
        ASSERT_EQ(ask(p, "ready", [&](net::Request& r) { r.str("table_id", table_id).num("val", val); }), "ready");
    }
    std::string play(Person& host, const std::string& type, const std::vector<const Person*>& named = {}) {
        return ask(host, "play", [&](net::Request& r) {
            r.str("table_id", table_id).str("game", "hokm").str("type", type);
            // p is left out when nobody is named; otherwise it goes in as a raw JSON array of ids,
            // not as a string.
            if (!named.empty()) {
                std::vector<std::string> ids;
                for (const Person* p : named) ids.push_back(p->id);
                r.raw("p", net::dump_compact(net::OrderedJson(ids)));
            }
        });
    }

    Fingerprint fingerprint() {
        // Read from the hub before entering the rooms, and stored in the print only if the table
        // exists; an unknown table gives a default print.
        const std::int64_t counter = svc->with_hub([&](Hub& hub) { return hub.table_last_counter(table_id); });
        return svc->with_rooms([&](Rooms& rooms) {
            Fingerprint f;
            const RoomTable* t = rooms.table(table_id);
            if (!t) return f;
            f.host = t->host;
            for (const auto& m : t->members) f.members.push_back(m.user);
            f.ready = t->ready;
            f.mute_p = t->mute_p;
            f.mute_s = t->mute_s;
            f.playing = rooms.playing(*t);
            f.play_counter = t->play_counter;
            f.counter = counter;
            return f;
        });
    }
    std::int64_t chips(const Person& p) { return svc->storage().find_user(p.user)->chips; }
    std::int64_t fee() const { return config.game.stake_table.at(1).entry_fee; }
    // Every person of the running game asks to end it: it ends by agreement, the fee comes back.
    void end_by_agreement(std::vector<Person*> seated) {
        int number = 0;
        svc->with_rooms([&](Rooms& rooms) {
            // Each request to end has to name the running game by its number, so the number is
            // read from the room first.
            number = rooms.table(table_id)->play_counter;
            return 0;
        });
        for (Person* p : seated)
            ask(*p, "req_end_g", [&](net::Request& r) { r.num("play_counter", number).str("table_id", table_id); });
        svc->tick();
        ASSERT_FALSE(fingerprint().playing);
    }
    // The stored game of the table's last start.
    std::optional<GameRow> last_game() {
        // Looks from id 20 downwards, so the newest game of this table is met first. A game with
        // an id above 20 is not found, which bounds how many games one test may start.
        for (std::int64_t id = 20; id > 0; --id)
            if (auto g = svc->storage().find_game(id); g && g->table_id == table_id) return g;
        return std::nullopt;
    }
    // Returns a set, so comparing players does not depend on the order in which they are stored.
    static std::set<std::string> ids_of(const std::string& players) {
        std::set<std::string> out;
        std::stringstream s(players);
        for (std::string id; std::getline(s, id, ',');) out.insert(id);
        return out;
    }

    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    // Declared after dir, clock and config, and so destroyed before them.
    std::unique_ptr<Service> svc;
    Started started;
    std::string table_id;
};

}  // namespace service::room_testing

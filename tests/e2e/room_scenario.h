#pragma once

// The table room's five-client scenario, shared by the end-to-end test (virtual time, in-process
// relays) and the soak run (real time, real sockets, the relay as its own process). `Net` makes the
// people, runs frames (`step`, `until`, `settle`) and tells the service's side (`room`, `seated`,
// `storage`, `abandoned`).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "e2e_fixture.h"
#include "hokm/rules_info.h"
#include "lossy_relay.h"
#include "net/request.h"
#include "room/table_room.h"
#include "service/game/game_table.h"
#include "service/game/quick_play.h"
#include "service/room/room.h"
#include "service/wire/hub.h"
#include "table/hokm_main.h"

namespace e2e::room {

using kestrelo::pro_State;
constexpr kestrelo::input_enum input_enum_data() { return kestrelo::input_enum::data; }

// One of the five: his account, his client with its counting socket and, in the lossy test, his relay.
struct Person {
    std::string name;
    service::UserId user = 0;
    CountingSocket* sock = nullptr;
    std::unique_ptr<Client> client;
    std::unique_ptr<LossyRelay> relay;
    Arrivals at_client;

    kestrelo::mysocket& core() { return client->core(); }
    QString id() const { return QString::number(user); }
    kestrelo::hokm__main* table() {
        return client && client->core().game_current_class ? dynamic_cast<kestrelo::hokm__main*>(client->core().game_current_class)
                                                            : nullptr;
    }
    kestrelo::table_room* room() { return table() ? kestrelo::table_room::of(*table()) : nullptr; }
    bool at(const std::string& table_id) { return room() && core().table_id.toStdString() == table_id; }
    bool in_lobby() { return client && client->scenes.loaded() == nullptr && core().table_id.isEmpty(); }
};

// The service's view of a table.
struct Room {
    bool exists = false;
    std::string host;
    std::set<std::string> members, ready;
    bool playing = false;
    bool mute_p = false;
    int play_counter = 0;
    std::string theme;
};

// The service's room table, as the clients should show it.
inline Room room_at(service::Service& svc, const std::string& table_id) {
    return svc.with_rooms([&](service::Rooms& rooms) {
        Room r;
        service::RoomTable* t = rooms.table(table_id);
        if (!t) return r;
        r.exists = true;
        r.host = std::to_string(t->host);
        for (const auto& m : t->members) r.members.insert(std::to_string(m.user));
        for (auto u : t->ready) r.ready.insert(std::to_string(u));
        r.playing = rooms.playing(*t);
        r.mute_p = t->mute_p;
        r.play_counter = t->play_counter;
        r.theme = t->theme;
        return r;
    });
}
// The players of the game running at the table, in the order they sit.
inline std::vector<std::string> seated_at(service::Service& svc, const std::string& table_id) {
    return svc.with_quick_play([&](service::QuickPlay& q) {
        std::vector<std::string> out;
        if (const service::GameTable* g = q.runner().table(table_id))
            for (int p = 0; p < 4; ++p) out.push_back(std::to_string(g->at(p).user));
        return out;
    });
}

// --- what a player does ------------------------------------------------------------------------------------

inline hokm::hokm_Rules_Info table_rules(bool ace_rule) {
    hokm::hokm_Rules_Info r;
    r.title = "Friday";
    r.level = 1;
    r.dast_count = 2;
    r.r = ace_rule;
    return r;
}

// The creation form's request and its rules text, as the lobby sends them.
inline void create_table(Person& p, const hokm::hokm_Rules_Info& rules) {
    kestrelo::mysocket& c = p.core();
    const QString text = QString::fromStdString(hokm::rules_text(rules));
    c.creation_form_rules = [text] { return text; };
    const std::int64_t cc = c.get_cc();
    net::Request r;
    r.num("cc", cc);
    hokm::write_request_members(hokm::RulesForm::table_get, rules, r);
    r.str("part", "table_get");
    c.send_message(r.open(), cc);
}

inline void join_table(Person& p, const std::string& table_id) {
    kestrelo::mysocket& c = p.core();
    const std::int64_t cc = c.get_cc();
    c.send_message(net::Request().num("cc", cc).str("table_id", table_id).str("part", "table_join").open(), cc);
}

// The person is at his table with a live connection (after a reconnect his table comes back).
template <class Net>
bool settled(Net& net, Person& p) {
    return net.until([&] { return p.room() != nullptr && p.core().connected && p.core().input == input_enum_data(); },
                     30 * 60);
}

// The person's own seat icon opens his menu.
inline kestrelo::main_Menu& own_menu(Person& p) {
    p.room()->users().seat_icon()->touch();
    return p.room()->menu();
}
inline void say_yes(Person& p) { p.core().message->btn_ok_onclick(); }
// Touches his ready icon unless he is ready or waits for the answer (again, after a request the
// link lost).
inline void ready_up(Person& p) {
    kestrelo::table_room* room = p.room();
    if (!room || !room->ready().me() || room->ready().get_me_status() || room->ready().me()->anim()) return;
    room->ready().me()->touch();
}
inline void request_end(Person& p) { own_menu(p).btn_request_end_game()->click(); }

inline QString starred(Person& p) {
    for (QObject* o : p.room()->users().members())
        if (auto* i = qobject_cast<kestrelo::user_Icon*>(o); i && i->star()) return i->id();
    return {};
}
inline std::set<std::string> listed(Person& p) {
    std::set<std::string> out;
    for (QObject* o : p.room()->users().members()) out.insert(qobject_cast<kestrelo::user_Icon*>(o)->id().toStdString());
    return out;
}
inline std::set<std::string> ready_listed(Person& p) {
    std::set<std::string> out;
    for (const QString& id : p.room()->ready().get_ids_of_ready()) out.insert(id.toStdString());
    return out;
}

// Every client at the table shows the service's members, ready list and host.
template <class Net>
bool agree(Net& net, const std::string& table_id, const std::vector<Person*>& at) {
    const Room r = net.room(table_id);
    for (Person* p : at) {
        if (!p->at(table_id)) return false;
        if (listed(*p) != r.members || ready_listed(*p) != r.ready) return false;
        if (starred(*p).toStdString() != r.host || p->core().host.toStdString() != r.host) return false;
    }
    return true;
}
template <class Net>
std::string describe(Net& net, const std::string& table_id, const std::vector<Person*>& at) {
    const Room r = net.room(table_id);
    std::string out = "service: host " + r.host + " playing " + std::to_string(r.playing) + " members";
    for (const auto& m : r.members) out += " " + m;
    out += " ready";
    for (const auto& m : r.ready) out += " " + m;
    for (Person* p : at) {
        out += "\n" + p->name + " (" + p->id().toStdString() + "): ";
        if (!p->at(table_id)) {
            out += "not at the table";
            continue;
        }
        kestrelo::mysocket& c = p->core();
        out += "host " + c.host.toStdString() + " star " + starred(*p).toStdString() + " playing " +
               std::to_string(c.is_playing) + " queue " + std::to_string(c.list_game_play.size()) + " in use " +
               std::to_string(c.game_play_in_use) + " next " + std::to_string(static_cast<int>(c.next_animation)) +
               " members";
        for (const auto& m : listed(*p)) out += " " + m;
        out += " ready";
        for (const auto& m : ready_listed(*p)) out += " " + m;
    }
    return out;
}

// Starts a game with `start` (the host's touches), waits for it everywhere, then ends it by the
// seated players' agreement.
template <class Net>
void play_and_end(Net& net, const std::string& table_id, const std::vector<Person*>& at,
                  const std::function<void()>& start, const std::string& type) {
    SCOPED_TRACE("start " + type);
    const int before = net.room(table_id).play_counter;
    start();
    ASSERT_TRUE(net.until([&] {
        if (!net.room(table_id).playing) return false;
        return std::all_of(at.begin(), at.end(), [](Person* p) { return p->core().is_playing; });
    })) << describe(net, table_id, at);
    EXPECT_EQ(net.room(table_id).play_counter, before + 1);
    const std::vector<std::string> seated = net.seated(table_id);
    EXPECT_EQ(seated.size(), 4u);
    std::vector<Person*> players;
    for (Person* p : at) {
        if (std::find(seated.begin(), seated.end(), p->id().toStdString()) != seated.end()) players.push_back(p);
        // Each client seats the same four, in the service's order of play.
        std::set<std::string> seen;
        for (const QString& id : p->core().players_Id) seen.insert(id.toStdString());
        EXPECT_EQ(seen, std::set<std::string>(seated.begin(), seated.end())) << p->name;
    }
    ASSERT_EQ(players.size(), 4u);
    // Each seated player asks to end it, and asks again after a while if it still runs (a request
    // given up on a bad link is gone; a second one of the same player counts once).
    int frames = 0;
    ASSERT_TRUE(net.until([&] {
        if (frames++ % (30 * 20) == 0)
            for (Person* p : players)
                if (p->room() && p->core().is_playing) request_end(*p);
        if (net.room(table_id).playing) return false;
        return std::all_of(at.begin(), at.end(), [](Person* p) { return !p->core().is_playing; });
    })) << describe(net, table_id, at);
    // Ended by agreement, the game cost nothing, on both sides.
    for (Person* p : at) EXPECT_EQ(p->core().coin, net.storage().find_user(p->user)->chips) << p->name;
}

template <class Net>
void scenario(Net& net) {
    Person& ava = net.add("Ava");
    Person& bahram = net.add("Bahram");
    Person& cyrus = net.add("Cyrus");
    Person& dara = net.add("Dara");
    Person& elham = net.add("Elham");
    std::vector<Person*> all{&ava, &bahram, &cyrus, &dara, &elham};

    // Ava's table, partners by the ace card; the others join.
    create_table(ava, table_rules(true));
    ASSERT_TRUE(net.until([&] { return ava.room() != nullptr && !ava.core().table_id.isEmpty(); }));
    const std::string t1 = ava.core().table_id.toStdString();
    for (Person* p : {&bahram, &cyrus, &dara, &elham}) join_table(*p, t1);
    ASSERT_TRUE(net.until([&] { return agree(net, t1, all) && net.room(t1).members.size() == 5; }))
        << describe(net, t1, all);

    // cre: four ready, the host not among them: Play starts at once.
    ASSERT_TRUE(net.until([&] {
        for (Person* p : {&bahram, &cyrus, &dara, &elham}) ready_up(*p);
        return net.room(t1).ready.size() == 4 && agree(net, t1, all);
    })) << describe(net, t1, all);
    ASSERT_TRUE(settled(net, ava));
    play_and_end(net, t1, all, [&] { own_menu(ava).btn_play()->click(); }, "cre");
    if (::testing::Test::HasFatalFailure()) return;

    // r, hr and cr: five ready, through the play sub-menu.
    const auto five_ready = [&] {
        ASSERT_TRUE(net.until([&] {
            for (Person* p : all) ready_up(*p);
            return net.room(t1).ready.size() == 5 && agree(net, t1, all);
        })) << describe(net, t1, all);
        ASSERT_TRUE(settled(net, ava));
        own_menu(ava).btn_play()->click();
        ASSERT_TRUE(ava.room()->menu().btn_random()->active());
    };
    five_ready();
    if (::testing::Test::HasFatalFailure()) return;
    play_and_end(net, t1, all, [&] { ava.room()->menu().btn_random()->click(); }, "r");
    if (::testing::Test::HasFatalFailure()) return;
    five_ready();
    if (::testing::Test::HasFatalFailure()) return;
    play_and_end(net, t1, all, [&] { ava.room()->menu().btn_i_random()->click(); }, "hr");
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(net.room(t1).ready.empty());
    five_ready();
    if (::testing::Test::HasFatalFailure()) return;
    play_and_end(
        net, t1, all,
        [&] {
            ava.room()->menu().btn_select_players()->click();
            kestrelo::pnl_custom_players& c = ava.room()->custom();
            for (Person* p : {&elham, &cyrus, &ava, &dara}) c.find(p->id())->tap();
            c.btn_ok()->click();
        },
        "cr");
    if (::testing::Test::HasFatalFailure()) return;

    // The host mutes the players; everyone's chat hears it, his toggle is on once answered.
    ASSERT_TRUE(settled(net, ava));
    own_menu(ava).tgl_mute_players()->background()->flip();
    ava.room()->menu().menu_hidden();
    ASSERT_TRUE(net.until([&] {
        return net.room(t1).mute_p && ava.room() && !ava.room()->menu().tgl_mute_players()->anim &&
               std::all_of(all.begin(), all.end(), [](Person* p) { return p->room() && p->room()->mute_p; });
    }));
    ASSERT_TRUE(settled(net, ava));
    EXPECT_TRUE(ava.room()->menu().tgl_mute_players()->background()->is_on());

    // Hosting goes to Bahram, from his icon in Ava's member list.
    ASSERT_TRUE(settled(net, ava));
    ava.room()->users().btn_users()->click();
    for (QObject* o : ava.room()->users().members())
        if (auto* i = qobject_cast<kestrelo::user_Icon*>(o); i->id() == bahram.id()) i->touch();
    ASSERT_TRUE(ava.room()->menu().btn_host_change()->active());
    ava.room()->menu().btn_host_change()->click();
    say_yes(ava);
    ASSERT_TRUE(net.until([&] { return net.room(t1).host == bahram.id().toStdString() && agree(net, t1, all); }))
        << describe(net, t1, all);
    EXPECT_EQ(ava.core().me_state, kestrelo::user_Me_state::spectator);
    EXPECT_EQ(bahram.core().me_state, kestrelo::user_Me_state::host);
    ASSERT_TRUE(settled(net, bahram));
    EXPECT_TRUE(bahram.room()->menu().tgl_mute_players()->background()->is_on()) << "the new host's toggles";

    // Elham leaves; then Bahram removes the table and everyone is back in the lobby.
    ASSERT_TRUE(settled(net, elham));
    own_menu(elham).btn_leave()->click();
    say_yes(elham);
    ASSERT_TRUE(net.until([&] { return elham.in_lobby() && net.room(t1).members.size() == 4; }));
    const std::vector<Person*> four{&ava, &bahram, &cyrus, &dara};
    ASSERT_TRUE(net.until([&] { return agree(net, t1, four); })) << describe(net, t1, four);
    ASSERT_TRUE(settled(net, bahram));
    own_menu(bahram).btn_remove()->click();
    say_yes(bahram);
    ASSERT_TRUE(net.until([&] { return std::all_of(all.begin(), all.end(), [](Person* p) { return p->in_lobby(); }); }));
    EXPECT_FALSE(net.room(t1).exists);

    // Cyrus's table, partners chosen: he seats the four ready ones himself.
    create_table(cyrus, table_rules(false));
    ASSERT_TRUE(net.until([&] { return cyrus.room() != nullptr && !cyrus.core().table_id.isEmpty(); }));
    const std::string t2 = cyrus.core().table_id.toStdString();
    for (Person* p : {&ava, &bahram, &dara, &elham}) join_table(*p, t2);
    ASSERT_TRUE(net.until([&] { return net.room(t2).members.size() == 5 && agree(net, t2, all); }))
        << describe(net, t2, all);
    ASSERT_TRUE(net.until([&] {
        for (Person* p : {&ava, &bahram, &dara, &elham}) ready_up(*p);
        return net.room(t2).ready.size() == 4 && agree(net, t2, all);
    })) << describe(net, t2, all);
    const std::vector<Person*> seats{&dara, &ava, &elham, &bahram};
    ASSERT_TRUE(settled(net, cyrus));
    play_and_end(
        net, t2, all,
        [&] {
            own_menu(cyrus).btn_play()->click();
            kestrelo::pnl_custom_players& c = cyrus.room()->custom();
            ASSERT_TRUE(c.shown());
            for (int s = 0; s < 4; ++s) {
                c.drag_start(seats[static_cast<std::size_t>(s)]->id());
                c.drop_on_seat(s);
                c.drag_end();
            }
            c.btn_ok()->click();
            // The service seats them as placed: 0 and 2 partners.
            ASSERT_TRUE(net.until([&] { return !net.seated(t2).empty(); }));
            std::vector<std::string> ids;
            for (Person* p : seats) ids.push_back(p->id().toStdString());
            EXPECT_EQ(net.seated(t2), ids);
        },
        "c");
    if (::testing::Test::HasFatalFailure()) return;

    // The host leaves: the service picks one of the others, and every client stars him.
    ASSERT_TRUE(settled(net, cyrus));
    own_menu(cyrus).btn_leave()->click();
    say_yes(cyrus);
    const std::vector<Person*> stay{&ava, &bahram, &dara, &elham};
    ASSERT_TRUE(net.until([&] {
        const Room r = net.room(t2);
        return cyrus.in_lobby() && r.members.size() == 4 && r.host != cyrus.id().toStdString() && agree(net, t2, stay);
    })) << describe(net, t2, stay);

    // Quiet for a while: still the same everywhere.
    net.settle(15);
    EXPECT_TRUE(agree(net, t2, stay)) << describe(net, t2, stay);
    for (Person* p : all) EXPECT_EQ(p->core().coin, net.storage().find_user(p->user)->chips) << p->name;
    EXPECT_TRUE(net.abandoned.empty()) << net.abandoned.front();
}

}  // namespace e2e::room

namespace e2e::room {

// --- the chat ------------------------------------------------------------------------------------------------

inline kestrelo::chat_Pnls& chat_of(Person& p) { return p.room()->chat(); }
inline void say(Person& p, const std::string& text) {
    chat_of(p).input()->edit(QString::fromStdString(text));
    chat_of(p).btn_send()->click();
}
// The messages of a full view as (number, text), oldest first; own ones only once delivered.
inline std::vector<std::pair<std::int64_t, std::string>> messages_shown(Person& p) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (kestrelo::chat_entry* e : chat_of(p).full_entries()) {
        if (auto* own = qobject_cast<kestrelo::pnl_Chat_me*>(e))
            out.emplace_back(own->state() == 1 ? own->counter : -1, own->text().toStdString());
        else if (auto* other = qobject_cast<kestrelo::pnl_chat_Other*>(e))
            out.emplace_back(other->msg_counter, other->text().toStdString());
    }
    return out;
}
// The service's chat history of the table, as (number, text), from message number `after` on.
inline std::vector<std::pair<std::int64_t, std::string>> messages_kept(service::Service& svc, const std::string& table_id,
                                                                       std::int64_t after = 0) {
    return svc.with_rooms([&](service::Rooms& rooms) {
        std::vector<std::pair<std::int64_t, std::string>> out;
        if (const service::RoomTable* t = rooms.table(table_id))
            for (const auto& e : t->events())
                if (e.value("part", "") == "chat" && e.value("counter", std::int64_t{0}) > after)
                    out.emplace_back(e.value("counter", std::int64_t{0}), e.value("msg", ""));
        return out;
    });
}
template <class Net>
std::string describe_chat(Net& net, const std::string& table_id, const std::vector<Person*>& at) {
    std::string out = "service:";
    for (const auto& [n, t] : messages_kept(net.svc(), table_id)) out += " " + std::to_string(n) + "=" + t;
    for (Person* p : at) {
        out += "\n" + p->name + ":";
        if (!p->at(table_id)) {
            out += " not at the table";
            continue;
        }
        for (const auto& [n, t] : messages_shown(*p)) out += " " + std::to_string(n) + "=" + t;
    }
    return out;
}
template <class T>
T* newest_entry(Person& p, const std::function<bool(T&)>& pred) {
    const auto& full = chat_of(p).full_entries();
    for (auto it = full.rbegin(); it != full.rend(); ++it)
        if (auto* e = qobject_cast<T*>(*it); e && pred(*e)) return e;
    return nullptr;
}
// The host's request entry for `who`, in his full view, still answerable.
inline kestrelo::request_Join* request_of(Person& host, Person& who) {
    return newest_entry<kestrelo::request_Join>(
        host, [&](kestrelo::request_Join& r) { return r.user == who.id() && r.btn_accept()->interactable(); });
}
// What a private table does with a join request: kept, and told to the host.
template <class Net>
void ask_to_join(Net& net, const std::string& table_id, Person& who) {
    const std::int64_t now = net.svc().with_hub([](service::Hub& h) { return h.clock().now_ms(); });
    net.svc().with_rooms([&](service::Rooms& rooms) {
        const auto user = net.storage().find_user(who.user);
        return user && rooms.table(table_id) && rooms.ask_host(*rooms.table(table_id), *user, now);
    });
}

// Six people: four at Ava's table chat, delete their own message for everybody, the host deletes
// one with a ban, accepts one join request and bans another requester, and a member comes back
// after a reconnect. Every full view shows the messages the service keeps.
template <class Net>
void chat_scenario(Net& net) {
    Person& ava = net.add("Ava");
    Person& bahram = net.add("Bahram");
    Person& cyrus = net.add("Cyrus");
    Person& dara = net.add("Dara");
    Person& elham = net.add("Elham");
    Person& farhad = net.add("Farhad");
    create_table(ava, table_rules(true));
    ASSERT_TRUE(net.until([&] { return ava.room() != nullptr && !ava.core().table_id.isEmpty(); }));
    const std::string t = ava.core().table_id.toStdString();
    for (Person* p : {&bahram, &cyrus, &dara}) join_table(*p, t);
    std::vector<Person*> four{&ava, &bahram, &cyrus, &dara};
    ASSERT_TRUE(net.until([&] { return agree(net, t, four) && net.room(t).members.size() == 4; })) << describe(net, t, four);

    const auto shown_everywhere = [&](const std::vector<Person*>& at, std::int64_t after_for_last = -1) {
        return net.until([&] {
            for (Person* p : at) {
                if (!p->at(t)) return false;
                const std::int64_t after = p == at.back() && after_for_last >= 0 ? after_for_last : 0;
                if (messages_shown(*p) != messages_kept(net.svc(), t, after)) return false;
            }
            return true;
        });
    };
    // Everyone says something; Ava's text has quotes, backslashes, a line break, emoji and tags.
    const std::string nasty = "He said \"hi\" \\ a\\b\nline two \xf0\x9f\x8e\x89 <color=red>red</color>";
    for (Person* p : four) ASSERT_TRUE(settled(net, *p));
    say(ava, nasty);
    say(bahram, "Bahram's own, to take back");
    say(cyrus, "Cyrus says something rude");
    say(dara, "Dara: salam \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85");
    ASSERT_TRUE(shown_everywhere(four)) << describe_chat(net, t, four);
    EXPECT_EQ(messages_kept(net.svc(), t).size(), 4u);
    // In whatever order the service numbered them, Ava's text reads as she typed it.
    const auto at_dara = messages_shown(dara);
    EXPECT_TRUE(std::any_of(at_dara.begin(), at_dara.end(), [&](const auto& m) { return m.second == nasty; }))
        << describe_chat(net, t, four);

    // Bahram takes his back, for everybody.
    ASSERT_TRUE(settled(net, bahram));
    auto* own = newest_entry<kestrelo::pnl_Chat_me>(bahram, [](kestrelo::pnl_Chat_me& e) { return e.state() == 1; });
    ASSERT_NE(own, nullptr);
    own->touch();
    ASSERT_TRUE(chat_of(bahram).menu().btn_delete_for_all()->active());
    chat_of(bahram).menu().btn_delete_for_all()->click();
    ASSERT_TRUE(net.until([&] { return messages_kept(net.svc(), t).size() == 3; }));
    ASSERT_TRUE(shown_everywhere(four)) << describe_chat(net, t, four);

    // Ava deletes Cyrus's for everybody and bans him in the same step.
    ASSERT_TRUE(settled(net, ava));
    auto* rude = newest_entry<kestrelo::pnl_chat_Other>(ava, [&](kestrelo::pnl_chat_Other& e) { return e.user_id == cyrus.id(); });
    ASSERT_NE(rude, nullptr);
    rude->touch();
    kestrelo::menu_in_Chat& menu = chat_of(ava).menu();
    menu.btn_delete()->click();
    menu.tgl_delete_for_all()->background()->flip();
    menu.tgl_ban_user()->background()->flip();
    menu.btn_ok()->click();
    const std::vector<Person*> three{&ava, &bahram, &dara};
    ASSERT_TRUE(net.until([&] { return cyrus.in_lobby() && net.room(t).members.size() == 3 && agree(net, t, three); }))
        << describe(net, t, three);
    ASSERT_TRUE(shown_everywhere(three)) << describe_chat(net, t, three);
    EXPECT_TRUE(net.until([&] { return chat_of(ava).bans().is_ban(cyrus.id()); }));

    // Elham asks to join and is accepted; Farhad asks and is banned from his request.
    ask_to_join(net, t, elham);
    ASSERT_TRUE(net.until([&] { return ava.room() && request_of(ava, elham) != nullptr; }));
    ASSERT_TRUE(settled(net, ava));
    request_of(ava, elham)->btn_accept()->click();
    ASSERT_TRUE(net.until([&] { return elham.at(t) && settled(net, elham) && net.room(t).members.size() == 4; }));
    const std::int64_t joined_at = net.svc().with_hub([&](service::Hub& h) { return h.table_last_counter(t); });
    ask_to_join(net, t, farhad);
    ASSERT_TRUE(net.until([&] { return ava.room() && request_of(ava, farhad) != nullptr; }));
    ASSERT_TRUE(settled(net, ava));
    request_of(ava, farhad)->btn_ban()->click();
    ASSERT_TRUE(net.until([&] { return chat_of(ava).bans().is_ban(farhad.id()); }));
    EXPECT_TRUE(farhad.in_lobby());
    std::vector<Person*> now{&ava, &bahram, &dara, &elham};
    ASSERT_TRUE(net.until([&] { return agree(net, t, now); })) << describe(net, t, now);
    ASSERT_TRUE(settled(net, elham));
    say(elham, "Thanks for letting me in");
    ASSERT_TRUE(shown_everywhere(now, joined_at)) << describe_chat(net, t, now);

    // Dara's connection starts over: back at the table, the same chat.
    ASSERT_TRUE(settled(net, dara));
    dara.core().req_time_of_server();
    ASSERT_TRUE(net.until([&] { return dara.at(t) && settled(net, dara) && !messages_shown(dara).empty(); }));
    ASSERT_TRUE(shown_everywhere(now, joined_at)) << describe_chat(net, t, now);
    net.settle(10);
    EXPECT_TRUE(shown_everywhere(now, joined_at)) << describe_chat(net, t, now);
    EXPECT_TRUE(net.abandoned.empty()) << net.abandoned.front();
    if (std::getenv("KESTRELO_E2E_DEBUG")) std::fprintf(stderr, "%s\n", describe_chat(net, t, now).c_str());
}

}  // namespace e2e::room

#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "core/spinner.h"
#include "net/json_helper.h"
#include "table/table_fixture.h"
#include "table_room.h"
#include "user_icon.h"

namespace kestrelo::testing {

// A table with its room, on a core without a service: the user (u_me, level 5) at table t1, which
// he hosts unless a test says otherwise. Messages reach the table as the core hands them over.
struct RoomFixture : TableFixture {
    table_room room{table};
    std::vector<std::string> chat;  // system lines: kind:id:name

    // `before_room` runs on the core before the room is wired (features registering their calls).
    explicit RoomFixture(const std::function<void(mysocket&)>& before_room = {}) {
        mysocket& c = core();
        if (before_room) before_room(c);
        room.init_main(&c);
        c.table_id = "t1";
        c.hokm_level_int = 5;
        c.hokm_level = mysocket::card_level(5);
        c.coin = 1000;
        // Two stake rows: the beginners' (fee 50) and one above it (fee 100).
        c.hz.set("Beginners,Nokhostin,Mobtadi,30,10,100,50,Bronze,Mefraq,Boronz,40,20,180,100");
        // The lines are recorded on their way to the chat.
        table.hooks.chat_system = [this, to_chat = table.hooks.chat_system](chat_message_action k, const QString& id,
                                                                            const QString& name) {
            chat.push_back(std::to_string(static_cast<int>(k)) + ":" + id.toStdString() + ":" + name.toStdString());
            if (to_chat) to_chat(k, id, name);
        };
    }

    // The user enters a waiting table from its snapshot: `host`, the members (the user among them),
    // the ids on the ready list, the rules' ace-card flag and stake row.
    void enter_waiting(const std::string& host, const std::vector<users_class>& members,
                       const std::vector<std::string>& ready = {}, bool ace_rule = true, int level = 0) {
        nlohmann::ordered_json j;
        j["host_id"] = host;
        j["time"] = core().time_get();
        j["table_id"] = "t1";
        j["key"] = "a2VzdHJlbG8tZGVtby10YWJsZS1rZXktMzItYnl0ZXM=";
        j["counter_t"] = 3;
        j["users"] = net::jsonHelper::ToJson(members);
        j["ready"] = ready;
        j["bans"] = "{\"Items\":[]}";
        j["mute_p"] = 0;
        j["mute_s"] = 1;
        j["msgs"] = "{\"Items\":[]}";
        j["play_counter"] = 2;
        j["level"] = level;
        j["r"] = ace_rule;
        table.sync_tbl("sync_tbl_w", j.dump());
    }
    static std::vector<users_class> five() {
        return {{"Ava", 5, "u_me"}, {"Bahar", 6, "u_b"}, {"Cyrus", 7, "u_c"}, {"Dara", 3, "u_d"}, {"Elham", 8, "u_e"}};
    }

    // A table message from `sender` (broadcasts carry the actor; refusals none).
    void deliver(const std::string& part, const nlohmann::json& data = nlohmann::json::object(),
                 std::optional<std::string> sender = std::nullopt) {
        net::receive_Base m;
        m.part = part;
        m.table_id = "t1";
        m.id = "t1";
        m.sender = std::move(sender);
        nlohmann::json d = data;
        d["part"] = part;
        m.data = d.dump();
        table.recive_data(m);
    }

    // Requests sent, parsed, with the given part.
    std::vector<nlohmann::ordered_json> sent(const std::string& part) {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& r : core().transport->requestList) {
            auto j = nlohmann::ordered_json::parse(r.message_json, nullptr, false);
            if (j.is_object() && j.value("part", "") == part) out.push_back(j);
        }
        return out;
    }
    // The members the request was built with (the transport's send time left out).
    static std::vector<std::string> keys(const nlohmann::ordered_json& j) {
        std::vector<std::string> k;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "t") k.push_back(it.key());
        return k;
    }

    main_Menu& menu() { return room.menu(); }
    ready_panel& ready() { return room.ready(); }
    users_panel& users() { return room.users(); }
    pnl_custom_players& custom() { return room.custom(); }
    user_Icon* member(const QString& id) {
        for (QObject* o : users().members())
            if (auto* i = qobject_cast<user_Icon*>(o); i && i->id() == id) return i;
        return nullptr;
    }
    int count_members(const QString& id) {
        int n = 0;
        for (QObject* o : users().members()) n += qobject_cast<user_Icon*>(o)->id() == id;
        return n;
    }
    QStringList ready_ids() {
        QStringList out;
        for (QObject* o : ready().icons()) out << qobject_cast<user_Icon*>(o)->id();
        return out;
    }
    // The names of the menu's buttons on show.
    std::set<std::string> shown() {
        main_Menu& m = menu();
        const std::vector<std::pair<ui::Button*, const char*>> all = {
            {m.btn_play(), "play"},         {m.btn_select_players(), "select"}, {m.btn_random(), "random"},
            {m.btn_i_random(), "i_random"}, {m.btn_request_end_game(), "end"},  {m.btn_ban(), "ban"},
            {m.btn_host_change(), "host"},  {m.btn_remove(), "remove"},         {m.btn_leave(), "leave"},
            {m.btn_table_specification(), "table_info"}, {m.btn_rule(), "rule"},      {m.btn_sound(), "sound"},
            {m.btn_theme(), "theme"},       {m.btn_ranking(), "ranking"},       {m.btn_help(), "help"},
            {m.btn_profile(), "profile"},   {m.btn_cancel(), "cancel"}};
        std::set<std::string> out;
        for (const auto& [b, name] : all)
            if (b->active()) out.insert(name);
        if (m.tgl_mute_players()->active()) out.insert("mute_p");
        if (m.tgl_mute_spectators()->active()) out.insert("mute_s");
        return out;
    }
    bool message_shows(const Text& t) { return core().message->shown() && core().message->text()->text() == core().tr_(t); }
    void answer_yes() { core().message->btn_ok_onclick(); }
};

}  // namespace kestrelo::testing

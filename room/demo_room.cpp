#include "demo_room.h"

#include "core/mysocket.h"
#include "engine/routine.h"
#include "hokm/rules_info.h"
#include "net/json_helper.h"
#include "table/demo_table.h"
#include "table/hokm_main.h"
#include "table_room.h"

namespace kestrelo::demo_room {

namespace {
const char* const ids[6] = {demo_table::my_id, "u_sara", "u_reza", "u_nima", "u_mina", "u_omid"};
const char* const names[6] = {"Ava", "Sara", "Reza", "Nima", "Mina", "Omid"};
constexpr int levels[6] = {6, 7, 9, 11, 4, 8};

table_room* room_of(mysocket* core) {
    auto* t = core->game_current_class ? dynamic_cast<hokm__main*>(core->game_current_class) : nullptr;
    return t ? table_room::of(*t) : nullptr;
}

engine::Routine open(mysocket* core, QString what) {
    co_await engine::until([core] { return room_of(core) && !core->table_id.isEmpty() && core->input == input_enum::data; });
    co_await engine::wait(0.5);
    table_room* room = room_of(core);
    if (!room) co_return;
    if (what == "menu") {
        room->users().seat_icon()->touch();
    } else if (what == "seats") {
        room->users().seat_icon()->touch();
        room->menu().btn_play()->click();
    } else if (what == "rules" || what == "info") {
        room->users().seat_icon()->touch();
        (what == "rules" ? room->menu().btn_rule() : room->menu().btn_table_specification())->click();
    } else if (what == "members") {
        room->users().btn_users()->click();
    }
    // "tip": the table as it opened, with whatever the tutorial shows a new guest there.
}
}  // namespace

bool known(const QString& what) {
    return what == "menu" || what == "members" || what == "seats" || what == "rules" || what == "info" || what == "tip";
}

std::string snapshot(std::int64_t now, bool ace_rule) {
    std::vector<users_class> users;
    for (int i = 0; i < 6; ++i) users.push_back({names[i], levels[i], ids[i]});
    net::OrderedJson j = net::OrderedJson::object();
    j["host_id"] = demo_table::my_id;
    j["time"] = now;
    j["table_id"] = "demo";
    j["key"] = "a2VzdHJlbG8tZGVtby10YWJsZS1rZXktMzItYnl0ZXM=";
    j["counter_t"] = 12;
    j["users"] = net::jsonHelper::ToJson(users);
    j["ready"] = {ids[1], ids[3], ids[4], ids[2], ids[0]};
    j["bans"] = "{\"Items\":[]}";
    j["mute_p"] = 0;
    j["mute_s"] = 1;
    j["msgs"] = "{\"Items\":[]}";
    j["play_counter"] = 2;
    hokm::hokm_Rules_Info rules;
    rules.title = "Kestrelo";
    rules.desc = "Friendly games, every evening";
    rules.dast_count = 3;
    rules.sna = true;
    rules.r = ace_rule;
    hokm::write_rules_members(rules, j);
    return j.dump();
}

void start(mysocket& core, const QString& what) {
    demo_table::enter(core, names[0], levels[0], "sync_tbl_w", snapshot(core.time_get(), what != "seats"));
    core.routines().start(open(&core, what));
}

}  // namespace kestrelo::demo_room

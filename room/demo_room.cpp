/*
 * Opens a demonstration table from locally built data and then drives its interface through the
 * same touches and clicks a user would make. start() enters the table with the JSON from
 * snapshot() and hands the rest to the coroutine open(), which waits for the room to be up before
 * it acts on `what`. The member tables at the top feed the snapshot, its replayed events and the
 * chat entries alike, so the same people appear throughout.
 */
#include "demo_room.h"

#include "core/mysocket.h"
#include "engine/routine.h"
#include "hokm/rules_info.h"
#include "net/json_helper.h"
#include "table/demo_table.h"
#include "table/hokm_main.h"
#include "chat_pnls.h"
#include "table_room.h"

namespace kestrelo::demo_room {

namespace {
// `ids`, `names` and `levels` are read by one index, so they must keep the same order and length.
// Index 0 is the local user: start() enters with names[0] and levels[0].
const char* const ids[6] = {demo_table::my_id, "u_sara", "u_reza", "u_nima", "u_mina", "u_omid"};
const char* const names[6] = {"Ava", "Sara", "Reza", "Nima", "Mina", "Omid"};
constexpr int levels[6] = {6, 7, 9, 11, 4, 8};

// Gives null while no game is loaded or the loaded one is not a hokm__main; open() polls it for
// that reason.
table_room* room_of(mysocket* core) {
    auto* t = core->game_current_class ? dynamic_cast<hokm__main*>(core->game_current_class) : nullptr;
    return t ? table_room::of(*t) : nullptr;
}

// `what` is taken by value because the coroutine goes on after start() has returned, when a
// reference to the caller's string could dangle.
engine::Routine open(mysocket* core, QString what) {
    co_await engine::until([core] { return room_of(core) && !core->table_id.isEmpty() && core->input == input_enum::data; });
    co_await engine::wait(0.5);
    // Looked up again after the pause, since the table may have closed during that half second.
    table_room* room = room_of(core);
    if (!room) co_return;
    if (what == "chat" || what == "chat-menu") {
        chat_Pnls& chat = room->chat();
        chat.receive_data_chat_other(31, ids[3], names[3], QString::fromUtf8("Next round I deal \xe2\x99\xa0"));
        chat.req_join(7, "u_kian", core->num2lang(mysocket::card_level(5)), "Kian");
        chat.btn_chat_onclick();
        if (what == "chat-menu") {
            // Looks for a chat entry by ids[5], who has a message in recent_events(). The touch
            // opens the entry's menu, then come delete and the delete-for-all switch; OK is not
            // pressed, so the choice stays on screen.
            for (chat_entry* e : chat.full_entries())
                if (auto* other = qobject_cast<pnl_chat_Other*>(e); other && other->user_id == ids[5]) {
                    other->touch();
                    chat.menu().btn_delete()->click();
                    chat.menu().tgl_delete_for_all()->background()->flip();
                    break;
                }
        }
    } else if (what == "menu") {
        room->users().seat_icon()->touch();
    } else if (what == "seats") {
        room->users().seat_icon()->touch();
        // Play leads to the seats because start() turns the ace-card rule off for "seats" and five
        // members are ready, above the minimum of four.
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

// Must be kept in step with the branches of open(). "tip" has no branch there, as it needs nothing
// beyond the opened table.
bool known(const QString& what) {
    return what == "menu" || what == "members" || what == "seats" || what == "chat" || what == "chat-menu" || what == "rules" ||
           what == "info" || what == "tip";
}

namespace {
// The table's recent events as a member's replay brings them: joins, readiness, a mute, messages.
std::string recent_events() {
    net::OrderedJson items = net::OrderedJson::array();
    std::int64_t n = 0;
    // Numbers the events in the order they are added: the five joins get 1 to 5 and the last
    // message 11, just below the snapshot's `counter_t` of 12.
    const auto event = [&](net::OrderedJson e) {
        e["counter"] = ++n;
        items.push_back(std::move(e));
    };
    // Starts at 1, so the local user gets no join event of his own.
    for (int i = 1; i < 6; ++i) event({{"part", "u_j"}, {"sender", ids[i]}});
    event({{"part", "chat"}, {"sender", ids[1]}, {"msg", "Salam! Who deals first?"}});
    event({{"part", "chat"}, {"sender", ids[0]}, {"msg", "Ace card decides \xe2\x80\x94 get ready \"quickly\""}});
    event({{"part", "ready"}, {"sender", ids[1]}, {"val", 1}});
    event({{"part", "chat"}, {"sender", ids[5]}, {"msg", "<color=red>plain text</color> stays plain\nsecond line"}});
    // Agrees with `mute_s` set to 1 in snapshot(); change both together.
    event({{"part", "mute_s"}, {"val", 1}});
    event({{"part", "chat"}, {"sender", ids[2]}, {"msg", "\xf0\x9f\x91\x8d"}});
    return net::dump_compact(net::OrderedJson{{"Items", std::move(items)}});
}
}  // namespace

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
    // Five of the six are ready; ids[5] is left out, so the member list and the ready list differ.
    j["ready"] = {ids[1], ids[3], ids[4], ids[2], ids[0]};
    j["bans"] = "{\"Items\":[]}";
    j["mute_p"] = 0;
    j["mute_s"] = 1;
    // The events go in as a string holding JSON, like `bans`, and not as a nested object.
    j["msgs"] = recent_events();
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
    // Started after enter(), though open() would in any case wait for the table id and for input
    // to reach the data state.
    core.routines().start(open(&core, what));
}

}  // namespace kestrelo::demo_room

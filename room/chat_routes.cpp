// What the table hands the chat: its messages by part, lost requests, its hooks, and the replay of
// the table's recent events after joining.
#include <nlohmann/json.hpp>

#include "chat_pnls.h"
#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "net/record.h"
#include "net/request.h"
#include "table/hokm_main.h"
#include "table_room.h"
#include "users_panel.h"

namespace kestrelo {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

// The payload is JSON carried as text inside the message. Missing or unreadable data becomes an
// empty object, so the readers below return their defaults instead of failing.
net::Json data_of(const net::receive_Base& m) { return net::parse_object(m.data.value_or("")).value_or(net::Json::object()); }

// A missing key and a value of another type both give an empty string, which callers treat as
// absent.
std::string str(const net::Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Accepts JSON integers and nothing else: 5 gives 5, while "5", 5.0 or a missing key gives 0.
std::int64_t num(const net::Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}
}  // namespace

// Connects the table's and the room's callbacks to the chat's methods. The lambdas hold this, so
// they must not be called once the chat is gone.
void chat_Pnls::install_routes(hokm__main& t) {
    mysocket& m = *manager_;
    auto& h = t.hooks;
    h.chat_init = [this](int mute_p, int mute_s, const std::string& bans) { init(mute_p, mute_s, bans); };
    h.chat_register = [this](const users_class& u) { user_add_to_table(q(u.id), q(u.name)); };
    // Back at the table: the replay rebuilds the chat as the service keeps it.
    h.chat_load = [this](const std::string& msgs) {
        // sync_messages just appends, so without the clear a second load would show the history
        // twice.
        clear_chats();
        sync_messages(msgs);
    };
    h.chat_you_joined = [this] { show_message(chat_message_action::joined_table, manager_->my_id, manager_->my_name, true); };
    h.chat_clear = [this] { clear_chats(); };
    // Role and game state may both have changed, so the input and the layout are worked out again.
    h.chat_status = [this] {
        txt_msg_status_refresh();
        pnl_timer_position_in_playing_change();
    };
    h.chat_badge_in_game = [this] { pnl_timer_position_in_playing_change(); };
    h.chat_line = [this](const QString& text, bool transient) { show_message_1(text, transient); };
    h.chat_system = [this](chat_message_action kind, const QString& id, const QString& name) {
        show_message(kind, id, name, true);
    };
    auto& rh = room_->hooks;
    // Any part other than "mute_p" is taken as the spectators' mute.
    rh.mute = [this](const std::string& part, int val) { part == "mute_p" ? set_mute_p(val) : set_mute_s(val); };
    rh.chat_input_refresh = [this] { txt_msg_status_refresh(); };
    rh.bans_clear = [this] { bans_.clear(); };
    rh.bans_request = [this] {
        mysocket& c = *manager_;
        const std::int64_t request_cc = c.get_cc();
        // The counter goes both into the message and to send_message; the answer comes back as
        // "bans_t_get" below.
        c.send_message(net::Request().num("cc", request_cc).str("t_id", c.table_id.toStdString()).str("part", "bans_t_get").open(),
                       request_cc);
    };
    // With users_ as the context object the connection ends when that panel is destroyed, so the
    // lambda does not call into a dead one.
    connect(&bans_, &bans_pnl::listChanged, users_, [this] {
        users_->bans_changed();
        users_->counter_refresh_later();
    });

    // Messages.
    t.on_table_part("chat", [this](const net::receive_Base& in) {
        const net::Json d = data_of(in);
        const QString sender = q(in.sender.value_or(""));
        const int result = static_cast<int>(num(d, "result"));
        // A chat message under the local id is the answer to an own request. It updates the
        // waiting entries found by in.cc and adds no line. Result 3 means muted; of the rest, 1 is
        // delivered and any other value is a failure.
        if (sender == manager_->my_id) {
            if (result == 3)
                chat_send_but_mute(in.cc);
            else
                receive_data_chat(in.cc, result, in.counter);
            return;
        }
        // From others, just delivered messages with a known sender are shown.
        if (sender.isEmpty() || result != 1) return;
        // Shown as it came: the text holds what its author typed.
        receive_data_chat_other(in.counter, sender, name_of(sender), q(str(d, "data")));
    });
    // A lost request counts as a failure: result 0 puts both copies in state 0, ready for a
    // resend.
    t.on_table_request_lost("chat", [this](const std::string&, std::int64_t, std::int64_t c) { receive_data_chat(c, 0, 0); });
    t.on_table_part("del_msg", [this](const net::receive_Base& in) {
        const QString sender = q(in.sender.value_or(""));
        del_msg_o(num(data_of(in), "msg_counter"), sender);
    });
    // Uses the message number handed over with the loss, since the entry is looked up by counter
    // and not by cc.
    t.on_table_request_lost("del_msg", [this](const std::string&, std::int64_t counter, std::int64_t) {
        req_lose_del_msg(counter);
    });
    // Answers the local request, so the entry is found by in.cc. For "hdel_o" below the message
    // number in the data does that job.
    t.on_table_part("hdel", [this](const net::receive_Base& in) {
        const net::Json d = data_of(in);
        hdel(in.cc, q(str(d, "del")), q(str(d, "ban")));
    });
    t.on_table_part("hdel1", [this](const net::receive_Base& in) { hdel1(in.cc); });
    t.on_table_part("hdel_o", [this](const net::receive_Base& in) {
        const net::Json d = data_of(in);
        hdel_o(num(d, "msg_counter"), q(str(d, "del")));
    });
    t.on_table_request_lost("hdel", [this](const std::string&, std::int64_t counter, std::int64_t) { req_lose_hdel(counter); });

    // Join requests, on the host's side.
    t.on_table_part("table_join_req", [this](const net::receive_Base& in) {
        const net::Json d = data_of(in);
        // The number is turned into a card level and then into text in the user's language, as the
        // request entry shows it.
        const QString level = manager_->num2lang(mysocket::card_level(static_cast<int>(num(d, "level"))));
        // in.counter becomes the table counter that links the two copies of the request.
        req_join(in.counter, q(in.sender.value_or("")), level, q(str(d, "name")));
    });
    t.on_table_part("accepted_t_r_j", [this](const net::receive_Base& in) {
        const net::Json d = data_of(in);
        const users_class u{str(d, "name"), static_cast<int>(num(d, "level")), str(d, "user")};
        if (u.id.empty()) return;
        // Membership is updated for each accepted user, whoever did the accepting. If it was the
        // local user, the request entries are also settled by in.cc; otherwise a joined line is
        // enough.
        room_->member_joined(u);
        if (q(in.sender.value_or("")) == manager_->my_id)
            accepted_t_r_j(in.cc, q(u.id), q(u.name));
        else
            show_message(chat_message_action::joined_table, q(u.id), q(u.name), true);
    });
    const std::vector<std::pair<std::string, const Text*>> refusals = {
        {"accepted_t_r_j1", &messages::hokm_7},  {"accepted_t_r_j2", &messages::hokm_8},
        {"accepted_t_r_j3", &messages::hokm_9},  {"accepted_t_r_j4", &messages::hokm_10},
        {"accepted_t_r_j5", &messages::hokm_11}, {"req_ban1", &messages::hokm_16},
        {"req_ban2", &messages::hokm_17}};
    // The list is local, so each handler keeps its own copy of the part and of the pointer to the
    // text.
    for (const auto& [part, text] : refusals)
        t.on_table_part(part, [this, part = part, text = text](const net::receive_Base& in) {
            manager_->message->show(manager_->tr_(*text), message_box_buttons::none, false, false, 4, message_Box::Callback{});
            // Besides the message box, the waiting request entries are released, and the part
            // tells them which refusal it was.
            req_j_err(part, in.cc);
        });
    t.on_table_part("req_ban", [this](const net::receive_Base& in) { req_ban(in.cc); });
    for (const char* part : {"host_accept_t_r_j", "req_ban"})
        t.on_table_request_lost(part, [this](const std::string& p, std::int64_t, std::int64_t c) { req_j_lose(p, c); });

    // The ban list.
    t.on_table_part("bans_t_get", [this](const net::receive_Base& in) {
        bans_.set_list(str(data_of(in), "bans"));
        // set_list replaced the bans, so the users panel is asked to count again.
        users_->counter_refresh_later();
    });
    t.on_table_part("unban_t", [this](const net::receive_Base& in) { unban(in.cc); });
    t.on_table_part("unban_t1", [this](const net::receive_Base& in) { req_lose_unban(in.cc); });
    t.on_table_request_lost("unban_t", [this](const std::string&, std::int64_t, std::int64_t c) { req_lose_unban(c); });
    (void)m;
}

// --- the replay -------------------------------------------------------------------------------------------

void chat_Pnls::sync_messages(const std::string& data) {
    const auto root = net::parse_object(data);
    if (!root) return;
    const auto items = root->find("Items");
    if (items == root->end() || !items->is_array()) return;
    mysocket& m = *manager_;
    // Unlike show_message, this raises no message box, so old host changes do not pop up again.
    const auto line = [&](chat_message_action action, const QString& id) {
        add(new Pnl_Chat_Msg(false, action, id, system_text(action, id, name_of(id)), this));
    };
    const auto text_line = [&](const QString& text) {
        add(new Pnl_Chat_Msg(false, chat_message_action::table_message, QString(), text, this));
    };
    for (const auto& e : *items) {
        if (!e.is_object()) continue;
        const std::string part = str(e, "part");
        const QString sender = q(str(e, "sender"));
        if (part == "chat") {
            const QString text = q(str(e, "msg"));
            if (sender == m.my_id) {
                auto* own = new pnl_Chat_me(manager_, false, text, this);
                own->counter = num(e, "counter");
                // Stored messages were delivered. State 1 lets a touch open the menu, and the
                // counter lets a later deletion find the entry.
                own->set_state(1);
                add(own);
            } else if (!sender.isEmpty()) {
                add(new pnl_chat_Other(manager_, false, num(e, "counter"), sender, name_of(sender), text, this));
            }
        } else if (part == "hdel_o") {
            // Adds the line but does not call member_removed: the replay tells what happened and
            // must not change who is at the table now.
            if (const QString del = q(str(e, "del")); !del.isEmpty()) line(chat_message_action::remove, del);
            // A removal without a message carries 0 or no number, and hdel_o_msg ignores both.
            hdel_o_msg(num(e, "msg_counter"));
        } else if (part == "del_msg_o") {
            del_msg_o(num(e, "msg_counter"), sender);
        } else if (part == "left_t_o") {
            line(chat_message_action::left_table, sender);
            // If the one who left was host, the same event also names the successor, which makes a
            // second line.
            if (const QString host = q(str(e, "host")); !host.isEmpty()) line(chat_message_action::select_host_as_random, host);
        } else if (part == "h_transfer_o") {
            line(chat_message_action::change_host_to, q(str(e, "new_host")));
        } else if (part == "u_accepted_t_r_j") {
            line(chat_message_action::joined_table, q(str(e, "user")));
        } else if (part == "u_j") {
            // Here the user who joined is the sender; in the accepted request above it is the
            // "user" field.
            line(chat_message_action::joined_table, sender);
        } else if (part == "ready") {
            // Any value but 1, a missing one included, reads as not ready.
            line(num(e, "val") == 1 ? chat_message_action::ready : chat_message_action::unready, sender);
        } else if (part == "rules") {
            text_line(m.tr_(messages::rules_changed));
        } else if (part == "mute_p" || part == "mute_s") {
            // Writes the line alone. An old mute must not touch the indicators or the input, which
            // init sets from the current state.
            mute_line(part, static_cast<int>(num(e, "val")), false);
        } else if (part == "play") {
            text_line(how_play_game(q(str(e, "type")), m.app_language));
        }
    }
}

}  // namespace kestrelo

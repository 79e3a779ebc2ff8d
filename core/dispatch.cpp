// The per-frame step: one received datagram opened, reassembled, gated, ordered and routed by part.
#include <QStringList>

#include "engine/log.h"
#include "join_requests.h"
#include "message_box.h"
#include "mysocket.h"
#include "net/core_replies.h"
#include "net/inbound.h"
#include "net/record.h"
#include "net/request.h"
#include "preference_keys.h"
#include "pnl_games.h"
#include "spinner.h"

namespace kestrelo {

namespace {
// These parts carry a whole session state, so they pass the gate while input is sync and are kept
// out of normal traffic.
bool is_sync_part(std::string_view p) { return p == "sync" || p == "sync_tbl_w" || p == "sync_tbl_p"; }

// Decides by handshake state which parts may go on to ordering. What is refused is dropped, not
// kept for later. With input at none nothing passes, not even a message without a part, which
// update_step hands in as an empty string; under data that empty part does pass.
bool passes_gate(input_enum input, std::string_view part) {
    switch (input) {
        case input_enum::none: return false;
        case input_enum::time: return part == "time";
        case input_enum::sync: return is_sync_part(part);
        case input_enum::data: return part != "time" && !is_sync_part(part);
    }
    return false;
}

// Parts whose owners are features built on top of the core; until one registers, the row does
// nothing but say so once per message.
constexpr const char* feature_parts[] = {
    "tables", "table_join1", "table_join2", "table_join3", "table_join4", "table_join5", "table_join6",
    "table_join7", "table_join8", "profile", "edit_username", "change_pass", "change_pass_3", "qplay", "fglist",
    "rank_1", "rank_3", "get_award", "ad_req", "ad_reward", "448", "admin"};
}  // namespace

// Registering a part again replaces its earlier handler. route looks here before feature_parts, so
// a feature takes over its part by registering it.
void mysocket::on_part(const std::string& part, PartHandler handler) { routes_[part] = std::move(handler); }

// Takes at most one datagram a frame. data_in_use is the gate: it is set before the datagram is
// opened and cleared when the message is refused or done with, but stays set when a handler has to
// finish first. While it is set, nothing is popped and the play queue does not advance from here
// either.
void mysocket::update_step() {
    if (data_in_use || !client) return;
    auto datagram = client->pop();
    if (!datagram) {
        game_play_run();
        return;
    }
    data_in_use = true;

    const std::string sid_text = sid.toStdString(), table = table_id.toStdString();
    // Gives a view into the array, not a copy, so the keys must not change while the frame is
    // being read.
    auto bytes = [](const QByteArray& b) {
        return net::as_bytes(std::string_view(b.constData(), static_cast<std::size_t>(b.size())));
    };
    net::FrameResult r = net::read_frame(datagram->text, {sid_text, bytes(key), table, bytes(key_table)}, *order,
                                         [](std::string_view line) { engine::log_line(line); });
#ifndef NDEBUG
    const bool log_plaintext = true;  // development builds
#else
    const bool log_plaintext = test;
#endif
    if (r.kind == net::FrameResult::Kind::bad_json && log_plaintext)
        engine::log_line(std::string(messages::receive_bad_json) + " " + r.text);
    // Anything short of a complete message ends the step here: the gate is released, and neither
    // ordering nor the play queue runs.
    if (r.kind != net::FrameResult::Kind::message) {
        data_in_use = false;
        return;
    }
    if (log_plaintext) engine::log_line("in: " + r.frame->text);
    if (!passes_gate(input, r.frame->message.part.value_or(""))) {
        data_in_use = false;
        return;
    }

    // Handlers set these flags during the ordering below. One left over from an earlier datagram
    // would hold the gate or skip the queue without cause.
    keep_gate_ = false;
    skip_queue_ = false;
    std::string last_part;
    const std::string me = my_id.toStdString();
    // The callback is written for several calls: keep_gate_ stays set once one message asks for
    // it, while last_part keeps the latest. If it is not called at all, last_part stays empty and
    // the gate is released below.
    order->order(std::move(r.frame->message), std::move(r.frame->text), r.frame->arrival, {me, table}, [&](net::receive_Base& m) {
        last_part = m.part.value_or("");
        if (!route(m)) keep_gate_ = true;
    });
    if (!skip_queue_) game_play_run();
    // A sync keeps the gate shut because the scene change it starts can run on as a routine after
    // this step returns.
    if (keep_gate_ || is_sync_part(last_part)) return;  // the handler releases the gate
    data_in_use = false;
}

// Hides the spinner first, so that a wait which this message ends does not stay on the screen.
void mysocket::notice(const Text& text, double seconds) {
    spinner_full_screen->hide();
    message->show(tr_(text), message_box_buttons::none, false, false, seconds, message_Box::Callback{});
}

// Gives the message to the first owner found: a registered handler, then the feature list, then
// the table scene. Returns false when the gate must stay shut. For y_accepted_t_r_j_w that depends
// on keep_gate_, which its handler sets when the app is too old for the table. Syncs return true,
// as update_step tests for them itself.
bool mysocket::route(net::receive_Base& m) {
    const std::string part = m.part.value_or("");
    if (auto it = routes_.find(part); it != routes_.end()) {
        it->second(m);
        return !(part == "time" || part == "server_msg" || (part == "y_accepted_t_r_j_w" && keep_gate_));
    }
    for (const char* p : feature_parts) {
        if (part == p) {
            engine::log_line("no handler yet for " + part);
            return true;
        }
    }
    // Everything else belongs to the table the user is at.
    const QString msg_table = QString::fromStdString(m.table_id.value_or(""));
    const QString msg_id = QString::fromStdString(m.id);
    // The table may be named in table_id or in id. A message for another table, or one that comes
    // with no table scene loaded, is dropped without a log line.
    if (game_current == game_Current::hokm && !table_id.isEmpty() && (msg_table == table_id || msg_id == table_id) &&
        game_current_class)
        game_current_class->recive_data(m);
    return true;
}

void mysocket::install_core_routes() {
    // False while the user is at no table, so an empty table_id in the message cannot match an
    // empty one here.
    auto same_table = [this](const net::receive_Base& m) {
        return !table_id.isEmpty() && QString::fromStdString(m.table_id.value_or("")) == table_id;
    };
    // Stores a copy; game_play_run hands it over when the table's animations have come that far.
    auto queue = [this](const net::receive_Base& m) { list_game_play.push_back(m); };

    on_part("time", [this](const net::receive_Base& m) {
        skip_queue_ = true;
        apply_time_reply(m);
    });
    for (const char* p : {"sync", "sync_tbl_w"}) on_part(p, [this](const net::receive_Base& m) { sync_in_update(m); });
    // Plays queued before a snapshot are out of date, so they go first. Marking play as in use
    // does not block the snapshot itself: game_play_run lets a sync_tbl_p at the front through in
    // the same step.
    on_part("sync_tbl_p", [this](const net::receive_Base& m) {
        list_game_play.clear();
        game_play_in_use = true;
        list_game_play.push_back(m);
    });
    on_part("server_msg", [this](const net::receive_Base& m) { server_message(m.status); });
    on_part("updating_soon", [this](const net::receive_Base&) { update_soon(); });
    on_part("table_get", [this](const net::receive_Base& m) { routines_.start(game_scene_load(m, true)); });
    on_part("table_get5", [this](const net::receive_Base&) {
        if (hooks.table_creation_setup) hooks.table_creation_setup(game_current);
        notice(messages::wait_a_moment, 4);
    });
    on_part("table_get9", [this](const net::receive_Base&) {
        spinner_full_screen->hide();
        message->show(tr_(messages::create_table_register), message_box_buttons::ok, true, false, 0, message_Box::Callback{});
    });
    on_part("y_j_waiting", [this](const net::receive_Base& m) { routines_.start(game_scene_load(m, true)); });
    // Works on a copy because the part is rewritten to y_j_waiting, so that the scene is loaded as
    // for an ordinary entry. The request is forgotten before the version check and is therefore
    // gone even when the app is too old to enter.
    on_part("y_accepted_t_r_j_w", [this](const net::receive_Base& in) {
        net::receive_Base m = in;
        if (QString::fromStdString(m.game.value_or("")) != QString::fromLatin1(game_name(game_current)))
            btn_tables_back_on_click();
        join_requests::forget(prefs(), QString::fromStdString(m.table_id.value_or("")));
        if (m.game.value_or("") == "hokm" && app_version < m._v) {
            server_message(3);
            keep_gate_ = true;
            return;
        }
        m.part = "y_j_waiting";
        routines_.start(game_scene_load(m, true));
    });
    on_part("y_j_play", queue);
    on_part("y_accepted_t_r_j_p", queue);
    for (const char* p : {"play", "cope", "_5ta", "get_cards", "card"}) on_part(p, queue);
    // Seat 0 asks for its cards when hokm arrives, not when it is played, so one message causes
    // one request however long it waits in the queue.
    on_part("hokm", [this, queue](const net::receive_Base& m) {
        if (players_Id[0] == my_id) {
            const std::int64_t cc = get_cc();
            send_message(net::Request().num("cc", cc).str("t_id", table_id.toStdString()).str("part", "get_cards").open(), cc);
        }
        queue(m);
    });
    on_part("left_t", [this, same_table](const net::receive_Base& m) {
        if (same_table(m)) routines_.start(y_del_t(table_id, tr_(messages::you_left_the_table)));
    });
    on_part("left_t1", [this, same_table](const net::receive_Base& m) {
        if (same_table(m)) notice(messages::left_table, 6);
    });
    for (const char* p : {"del_t", "del_t_o"})
        on_part(p, [this, same_table](const net::receive_Base& m) {
            if (same_table(m)) routines_.start(y_del_t(table_id, tr_(messages::manager_17)));
        });
    on_part("del_t1", [this](const net::receive_Base&) { notice(messages::manager_18, 6); });
    on_part("del_t2", [this](const net::receive_Base&) { notice(messages::del_table_in_playing, 6); });
    on_part("y_del_t", [this, same_table](const net::receive_Base& m) {
        if (same_table(m)) routines_.start(y_del_t(table_id, tr_(messages::manager_16)));
    });
    on_part("play1", [this](const net::receive_Base&) { spinner_full_screen->hide(); });
    on_part("play2", [this](const net::receive_Base&) { notice(messages::players_not_enough, 6); });
    on_part("play3", [this](const net::receive_Base&) { notice(messages::manager_22, 6); });
    on_part("play4", [this](const net::receive_Base&) { notice(messages::manager_23, 6); });
    // Result 11 is not final: the matching request gets a new time and a zero resend count, so its
    // schedule starts over instead of running out. Any other result, including the 0 left by
    // unreadable data, goes to the signup_reply handler if there is one.
    on_part("signup", [this](const net::receive_Base& m) {
        net::Json j = net::parse_object(m.data.value_or("")).value_or(net::Json::object());
        int res = 0;
        std::int64_t signup_cc = 0;
        net::field(j, "res", res);
        net::field(j, "signup_cc", signup_cc);
        if (res == 11) {
            for (auto& r : transport->requestList)
                if (r.cc == signup_cc) {
                    r.time = time_get();
                    r.resend_count = 0;
                }
            return;
        }
        if (auto it = routes_.find("signup_reply"); it != routes_.end()) it->second(m);
    });
    on_part("am_i_a_member", [this](const net::receive_Base& m) {
        net::Json j = net::parse_object(m.data.value_or("")).value_or(net::Json::object());
        int member = 0;
        net::field(j, "member", member);
        spinner_full_screen->hide();
        if (member == 1) {
            signup_complete_keys_set();
            message->show(tr_(messages::member1), message_box_buttons::ok, true, false, 0, message_Box::Callback{});
        } else {
            message->show(tr_(messages::to_complete_signup), message_box_buttons::ok, true, false, 0, message_Box::Callback{});
        }
    });
    on_part("71", [this](const net::receive_Base& m) {
        net::Json j = net::parse_object(m.data.value_or("")).value_or(net::Json::object());
        std::string val;
        net::field(j, "val", val);
        // Without a sender this is the user's own theme. A refused text comes back empty and
        // replaces the old theme too.
        if (!m.sender) theme = received_theme(val);
        const QString t = QString::fromStdString(m.table_id.value_or("")), id = QString::fromStdString(m.id);
        if (game_current == game_Current::hokm && !table_id.isEmpty() && (t == table_id || id == table_id) &&
            game_current_class)
            game_current_class->theme_changed(m.sender.value_or(""), m.data.value_or(""));
    });
    on_part("my_t_c", [this](const net::receive_Base& m) { order->my_table_counter_res(m.data.value_or("")); });
    on_part("none", [](const net::receive_Base&) {});
}

// On entry time_diff still holds the local send time in milliseconds; on success it becomes the
// offset to server time. Sent at 10000 and answered at 10400 with server time 50000, half is 200
// and time_diff becomes 200 + (50000 - 10400) = 39800, so local 10400 reads as 50200.
void mysocket::apply_time_reply(const net::receive_Base& m) {
    input = input_enum::none;
    net::Time_ t;
    net::field(net::parse_object(m.data.value_or("")).value_or(net::Json::object()), "time", t.time);
    const double local = real_time() * 1000;
    const double half = (local - time_diff) * 0.5;
    // A round trip over one second makes the estimate too rough. A reply after 1.2 s gives half =
    // 600 and the request is repeated.
    if (half > 500) {
        // The object is passed as a parameter, not captured: the lambda is a temporary and its
        // captures would be gone when the coroutine resumes, while parameters are kept in the
        // coroutine's frame.
        routines_.start([](mysocket* self) -> engine::Routine {
            co_await engine::wait(1);
            self->req_time_of_server();
        }(this));
        return;
    }
    time_diff = half + (static_cast<double>(t.time) - local);
    connected = true;
    message->show(tr_(messages::syncing), message_box_buttons::none, false, false, 0, message_Box::Callback{});
    // Comes after time_diff is set, because request ages are measured against time_get().
    clean_join_requests();
    req_sync();
}

void mysocket::clean_join_requests() { join_requests::prune(prefs(), time_get()); }

// Applies a whole session state. route calls it for sync and sync_tbl_w, gpiu_run for a sync_tbl_p
// taken from the queue.
void mysocket::sync_in_update(const net::receive_Base& message_in) {
    players_Id = {"0", "0", "0", "0"};
    net::Sync s;
    net::Codec<net::Sync>::read(net::parse_object(message_in.data.value_or("")).value_or(net::Json::object()), s);
    theme = received_theme(s.theme_h);
    theme_tbl = received_theme(s.theme_h_tbl);
    // The personal stream, key "0", starts again: the next message on it is expected to carry
    // counter 1.
    order->counter_dic["0"] = 1;
    order->reqLose_dic["0"] = 1;
    my_name = QString::fromStdString(s.name);
    hokm_level_int = s.hokm_level;
    hokm_level = card_level(s.hokm_level);
    if (hooks.tutorial_level) hooks.tutorial_level(s.hokm_level);
    coin = s.coin;
    hokm_score = s.hokm_score;
    emit standingChanged();
    transport->udp_resend_time = s.udp_resend_time * 1000;
    transport->udp_send_client_2_server_rate = s.udp_client_send_rate;

    const std::string part = message_in.part.value_or("");
    // A table snapshot loads its table's scene. A plain sync unloads an open table scene, or, with
    // none open, goes back to the table list at once.
    if (part == "sync_tbl_w" || part == "sync_tbl_p") {
        routines_.start(game_scene_load(message_in, true));
    } else if (scenes().loaded()) {
        routines_.start(unload_scene(false, false));
    } else {
        if (hooks.table_list_not_loaded) hooks.table_list_not_loaded();
        btn_tables_back_on_click();
        after_scene_load_u();
    }
    order->chunk_dic.clear();
    // After sync_tbl_p play stays in use, so that no queued play starts before the table itself
    // releases it.
    if (part == "sync_tbl_w" || part == "sync") game_play_in_use = false;
    if (s.qplay == 1) {
        if (hooks.qplay_resume) hooks.qplay_resume();
    } else if (part == "sync") {
        if (hooks.after_plain_sync) hooks.after_plain_sync();
    }
    // Later syncs, as after a reconnect, must not start a second keep-alive beside the first.
    if (!i_am_be_in_run) {
        i_am_be_in_run = true;
        routines_.start(i_am_be());
    }
}

// Plays at most one message a call. An entry message at the front discards the rest of the queue;
// otherwise the first message matching next_animation is taken. With card and then hokm queued and
// hokm awaited, hokm is played and card stays.
void mysocket::game_play_run() {
    if (list_game_play.empty()) return;
    if (game_play_in_use && list_game_play.front().part.value_or("") != "sync_tbl_p") return;
    game_play_in_use = true;
    const std::string first = list_game_play.front().part.value_or("");
    const bool entry = first == "y_j_play" || first == "y_accepted_t_r_j_p" || first == "sync_tbl_p";
    net::receive_Base taken;
    if (entry) {
        taken = list_game_play.front();
        list_game_play.clear();
    } else if (first == animation_name(next_animation)) {
        taken = list_game_play.front();
        list_game_play.pop_front();
    } else {
        auto it = std::find_if(list_game_play.begin() + 1, list_game_play.end(), [&](const net::receive_Base& m) {
            return m.part.value_or("") == animation_name(next_animation);
        });
        // Nothing to play yet: the gate stays open, or a reply the table waits for (its first five, its
        // hand) would queue behind later plays and wait for ever.
        if (it == list_game_play.end()) {
            game_play_in_use = false;
            return;
        }
        taken = *it;
        list_game_play.erase(it);
    }
    gpiu_run(std::move(taken));
}

// Moves next_animation on before delivering the item. For a table message play is still in use on
// return; the table ends it through game_play_in_use_SET.
void mysocket::gpiu_run(net::receive_Base item) {
    const std::string part = item.part.value_or("");
    if (game_current == game_Current::hokm) {
        // _5ta is awaited after cope just when the user has seat 0 and the loaded table reports
        // hakem() as 0; otherwise hokm comes next.
        const bool me_first = players_Id[0] == my_id;
        if (part == "play") next_animation = animation_list::cope;
        else if (part == "cope")
            next_animation = (!me_first || !game_current_class || game_current_class->hakem() != 0) ? animation_list::hokm
                                                                                                    : animation_list::_5ta;
        else if (part == "_5ta") next_animation = animation_list::hokm;
        else if (part == "hokm") next_animation = me_first ? animation_list::get_cards : animation_list::card;
        else if (part == "get_cards") next_animation = animation_list::card;
    }
    if (part == "y_j_play") {
        routines_.start(game_scene_load(item, true));
    } else if (part == "y_accepted_t_r_j_p") {
        if (QString::fromStdString(item.game.value_or("")) != QString::fromLatin1(game_name(game_current)))
            btn_tables_back_on_click();
        join_requests::forget(prefs(), QString::fromStdString(item.table_id.value_or("")));
        // From here on an accepted request enters the table exactly as y_j_play does.
        item.part = "y_j_play";
        if (item.game.value_or("") == "hokm" && app_version < item._v)
            server_message(3);
        else
            routines_.start(game_scene_load(item, true));
    } else if (part == "sync_tbl_p") {
        sync_in_update(item);
    } else {
        const QString t = QString::fromStdString(item.table_id.value_or("")), id = QString::fromStdString(item.id);
        if (game_current == game_Current::hokm && !table_id.isEmpty() && (t == table_id || id == table_id) &&
            game_current_class)
            game_current_class->recive_data(item);
    }
}

}  // namespace kestrelo

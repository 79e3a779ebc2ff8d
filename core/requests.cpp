// Requests: numbering, sending, the once-per-second checker, abandon and reconnect.
#include "engine/log.h"
#include "message_box.h"
#include "mysocket.h"
#include "net/record.h"
#include "net/request.h"
#include "net/request_counter.h"
#include "preference_keys.h"
#include "spinner.h"

namespace kestrelo {

// Address, session id, key and counter are all set before the first time request, because that
// request takes its number from get_cc() and goes out through the same transport. The counter
// starts from the stored user_counter, or from "1" when none is stored.
void mysocket::reques_start(int udp_port, const QString& udp_ip) {
    Set_Server_UDP_Address(udp_port, udp_ip);
    transport->sid = sid.toStdString();
    transport->key.assign(key.begin(), key.end());
    request_checker_.stop();
    request_checker_ = routines_.start(timerRequestCheck());
    transport->start_counter(net::start_cc(prefs().get_string(pref::user_counter, "1").toStdString()));
    req_time_of_server();
}

void mysocket::Set_Server_UDP_Address(int port, const QString& ip) {
    transport->Set_Server_UDP_Address(port, ip.toStdString());
}

std::int64_t mysocket::get_cc() { return transport->get_cc(); }

void mysocket::send_message(const std::string& open_text, std::int64_t cc) {
    // The practice table sends nothing; the caller gets no error, only a log line.
    if (practice) {
        engine::log_line("practice: nothing is sent");
        return;
    }
    // Copied again before each send, so a message goes out with the session id and key held now,
    // not those of an earlier session.
    transport->sid = sid.toStdString();
    transport->key.assign(key.begin(), key.end());
    transport->send_message(open_text, cc);
}

void mysocket::send_message_time(const std::string& text, std::int64_t cc) {
    if (practice) {
        engine::log_line("practice: nothing is sent");
        return;
    }
    transport->sid = sid.toStdString();
    transport->key.assign(key.begin(), key.end());
    transport->send_message_time(text, cc);
}

void mysocket::requestListDell_Add(const std::string& key_text) { transport->requestListDell_Add(key_text); }

engine::Routine mysocket::timerRequestCheck() {
    for (;;) {
        co_await engine::wait(1);
        // A lost request is handled in a routine of its own, because that handling stops and
        // replaces this checker.
        if (auto lost = transport->timerRequestCheck(*order)) routines_.start(req_time_lose_handel(std::move(*lost)));
    }
}

engine::Routine mysocket::req_time_lose_handel(net::msg req) {
    // Lets the checker's own step finish first; the code below may stop that routine.
    co_await engine::next_frame();
    const net::Cleanup first = net::cleanup_of(req);
    engine::log_line("request abandoned: part \"" + first.part + "\" cc " + std::to_string(req.cc) + " record " + req.id);
    auto is_handshake = [](const std::string& part) { return part == "time" || part == "sync"; };
    // A reconnect is already under way, so only this request's own cleanup runs. The pending
    // requests were dropped when it began, and a lost "time" is simply asked again.
    if (!connected) {
        req_time_lose_handel_part(first.game, first.part, first.counter, req.cc);
        co_return;
    }
    spinner_full_screen->show();
    request_checker_.stop();
    input = input_enum::none;
    connected = false;
    message->show(tr_(messages::manager_24), message_box_buttons::none, false, false, 0, message_Box::Callback{});
    // Handshake parts are left out: a lost "time" would send a time request here and a second one
    // would follow at the end.
    if (!is_handshake(first.part)) req_time_lose_handel_part(req.game, first.part, first.counter, req.cc);
    // Each request still pending gets the same cleanup as the lost one, so its feature does not go
    // on waiting for an answer from the broken connection.
    for (const auto& c : transport->drop_pending()) req_time_lose_handel_part(c.game, c.part, c.counter, c.cc);
    order->zarfZakhireh.clear();
    req_time_of_server();
}

// One handler per part: registering the same part again replaces the earlier one.
void mysocket::on_request_lost(const std::string& part, LostHandler handler) { lost_[part] = std::move(handler); }

// Tries the cases in a fixed order. "time" is sent again; an empty part, "lost" and "table_join"
// need no cleanup and return before the lookup, so a handler registered for them would not run.
// Then comes the part's own handler, and last the open hokm table, if the request belongs to that
// game.
void mysocket::req_time_lose_handel_part(int game, const std::string& part, std::int64_t counter, std::int64_t cc) {
    if (part == "time") {
        req_time_of_server();
        return;
    }
    if (part.empty() || part == "lost" || part == "table_join") return;
    if (auto it = lost_.find(part); it != lost_.end()) {
        it->second(game, counter, cc);
        return;
    }
    if (game == static_cast<int>(game_current) && game_current == game_Current::hokm && !table_id.isEmpty() &&
        game_current_class)
        game_current_class->req_lose(part, counter, cc);
}

void mysocket::req_time_of_server() {
    input = input_enum::time;
    const std::int64_t cc = get_cc();
    // The personal stream is rebased on the same number the request carries, before it is sent, so
    // the answer is matched against the new base.
    order->rebase_personal(cc);
    data_in_use = false;
    time_diff = real_time() * 1000;
    send_message_time(net::Request().num("cc", cc).str("part", "time").complete(), cc);
    // Stopped before it is started again, so only one checker runs and its one-second wait begins
    // anew after this send.
    request_checker_.stop();
    request_checker_ = routines_.start(timerRequestCheck());
}

// The second handshake step. Panels, queued records and both request lists are cleared before the
// new number is taken, so nothing from before the reconnect mixes with the state the sync brings.
// The checker is not restarted here; the one started with the time request goes on.
void mysocket::req_sync() {
    all_pnls_hide();
    if (hooks.help_close && hooks.help_shown && hooks.help_shown()) hooks.help_close();
    order->zarfZakhireh.clear();
    transport->requestList.clear();
    transport->requestListDel.clear();
    input = input_enum::sync;
    const std::int64_t cc = get_cc();
    order->rebase_personal(cc);
    data_in_use = false;
    send_message(net::Request().num("cc", cc).str("part", "sync").open(), cc);
}

void mysocket::ranking_call() {
    // The ranking panel sends "rank_1" and takes its answer; without one nothing would.
    if (hooks.ranking_call) hooks.ranking_call();
}

void mysocket::lists_clear() {
    // Set here, unlike in req_sync(); after_scene_load_u(), a real table's load or a new handshake
    // sets it back to false.
    data_in_use = true;
    order->zarfZakhireh.clear();
    transport->requestList.clear();
    transport->requestListDel.clear();
    list_game_play.clear();
}

void mysocket::dictionary_add(const QString& k, std::int64_t value) { order->dictionary_add(k.toStdString(), value); }

void mysocket::dictionary_dell(const QString& t_id) {
    // Only a null id is skipped; an empty string that is not null goes through. Leaving a table
    // resets table_id to a null QString, so a second removal does nothing.
    if (t_id.isNull()) return;
    order->dictionary_dell(t_id.toStdString());
}

void mysocket::my_table_counter_req() {
    // While reconnecting the table's stream is about to be rebuilt by the sync: asking how far it got
    // then only adds a request nothing will answer.
    if (input != input_enum::data || !connected) return;
    order->my_table_counter_req(table_id.toStdString());
}

}  // namespace kestrelo

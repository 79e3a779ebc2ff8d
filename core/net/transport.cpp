/*
 * Seals requests, sends them over UDP and keeps them in requestList until they are answered or
 * given up. Incoming messages leave acknowledgement keys in requestListDel, and timerRequestCheck,
 * meant to be called regularly, matches the two lists, resends what is overdue and hands back a
 * request that has waited too long. drop_pending then empties both lists and reports which
 * requests had no answer. Lost-message and lost-piece requests share the same list but end by the
 * state of StreamOrder.
 */
#include "net/transport.h"

#include <algorithm>

#include "net/aes256gcm.h"
#include "net/gcm.h"
#include "net/receive_base.h"
#include "net/request_counter.h"
#include "net/stream_order.h"

namespace net {
namespace {

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

bool is_handshake(std::string_view part) { return part == "time" || part == "sync"; }

}  // namespace

Cleanup cleanup_of(const msg& record) {
    Cleanup c;
    c.game = record.game;
    // When the stored JSON does not parse, only the game is filled in and the other fields keep
    // their defaults.
    if (auto rb = parse_record<receive_Base>(record.message_json)) {
        c.part = rb->part.value_or("");
        c.counter = rb->counter;
        c.cc = rb->cc;
    }
    return c;
}

Transport::Transport(DatagramSocket& socket, TransportHooks hooks) : socket_(socket), hooks_(std::move(hooks)) {}

void Transport::Set_Server_UDP_Address(int port, std::string ip) {
    Server_UDP_Port = port;
    Server_UDP_IP = std::move(ip);
}

void Transport::start_counter(std::int64_t stored_user_counter) { cc = start_cc(stored_user_counter); }

std::int64_t Transport::get_cc() {
    cc = next_cc(cc);
    return cc;
}

// Returns an empty string on failure, which send_copies takes as nothing to send. Each call uses a
// new IV, while a resend repeats the stored bytes unchanged.
std::string Transport::seal(std::string_view plaintext) const {
    if (key.size() != gcm::kKeySize) {
        log("cannot seal a datagram: the session key has " + std::to_string(key.size()) + " bytes, not 32");
        return {};
    }
    auto text = Aes256gcm::encrypt(plaintext, key, Aes256gcm::NewIv(), sid);
    if (text.empty()) log("cannot seal a datagram: sid must be 24 characters");
    return text;
}

void Transport::send_copies(ByteView datagram, int copies, bool log_errors) {
    if (datagram.empty()) return;  // sealing failed and said so
    // Checked before the cast to 16 bits, which would turn a port such as 65537 into 1.
    if (Server_UDP_Port <= 0 || Server_UDP_Port > 65535) {
        if (log_errors) log("udp send skipped: no server address");
        return;
    }
    const Endpoint to{Server_UDP_IP, static_cast<std::uint16_t>(Server_UDP_Port)};
    for (int i = 0; i < copies; ++i) {
        if (auto ec = socket_.send_to(to, datagram)) {
            if (log_errors) log("udp send failed: " + ec.message());
            // One failed send ends the loop, so the remaining copies are not tried.
            return;
        }
    }
}

// open_text is a JSON object without its closing brace: {"cc":71 becomes {"cc":71,"t":5000}. The
// request is recorded even when sending failed, so the timer tries it again.
void Transport::send_message(std::string_view open_text, std::int64_t request_cc) {
    const std::int64_t t = now();
    std::string plaintext;
    plaintext.reserve(open_text.size() + 24);
    plaintext.append(open_text).append(",\"t\":").append(std::to_string(t)).append("}");
    Bytes datagram = to_bytes(seal(plaintext));
    send_copies(datagram, udp_send_client_2_server_rate, true);
    if (hooks_.store_counter) hooks_.store_counter(request_cc);
    requestList.emplace_back(game(), std::string(kOrdinaryRequest), request_cc, std::move(datagram), t,
                             std::move(plaintext));
}

// Takes a finished text, so no time is added and the brace must already be there. It sends one
// copy more than an ordinary request and does not store the counter.
void Transport::send_message_time(std::string_view text, std::int64_t request_cc) {
    Bytes datagram = to_bytes(seal(text));
    send_copies(datagram, udp_send_client_2_server_rate + 1, true);
    requestList.emplace_back(game(), std::string(kOrdinaryRequest), request_cc, std::move(datagram), now(),
                             std::string(text));
}

void Transport::send_message(ByteView datagram) { send_copies(datagram, udp_send_client_2_server_rate, false); }

void Transport::requestListDell_Add(std::string ack) {
    // Newest first: a repeat is nearly always of a key just added (the other pieces of one reply).
    if (std::find(requestListDel.rbegin(), requestListDel.rend(), ack) != requestListDel.rend()) return;
    // At the limit the oldest key gives way; if its request is still waiting, it will be sent
    // again as unanswered.
    if (requestListDel.size() >= kMaxAcks) requestListDel.erase(requestListDel.begin());
    requestListDel.push_back(std::move(ack));
}

namespace {

// Takes the acknowledgement key out of the list when it is there.
bool take_ack(std::vector<std::string>& acks, std::string_view ack) {
    const auto it = std::find(acks.begin(), acks.end(), ack);
    if (it == acks.end()) return false;
    acks.erase(it);
    return true;
}

// Whether a record needs no more sends.
bool answered(const msg& r, std::vector<std::string>& acks, const StreamOrder& order) {
    if (r.id == kOrdinaryRequest) {
        // A piece request ends by its key or by the state of its message, so it also ends when the
        // key is gone.
        if (r.chunk_info) return take_ack(acks, *r.chunk_info) || order.piece_arrived(*r.chunk_info);
        return take_ack(acks, std::to_string(r.cc));
    }
    const std::string_view stream = r.id == kLostPersonalMessage ? std::string_view("0") : std::string_view(r.id);
    const auto expected = order.expected(stream);
    if (!expected) return true;  // the stream is gone (the user left that table)
    // With 9 expected, a request for 7 is done because 7 was handled; one for 10 is done only if
    // 10 is already buffered.
    return r.cc < *expected || order.buffered(stream, r.cc);
}

}  // namespace

// With R = 3000 and t = 20000, records from 17000 on are left alone and unanswered ones from
// before 8000 are abandoned.
std::optional<msg> Transport::timerRequestCheck(const StreamOrder& order) {
    const std::int64_t t = now();
    const std::int64_t r = udp_resend_time;
    const std::int64_t time_now = t - r;
    const std::int64_t time_lose = t - 4 * r;
    for (auto it = requestList.begin(); it != requestList.end();) {
        if (it->time >= time_now) {
            ++it;
            continue;
        }
        // Comes before the age limit, so a request whose answer is in is never reported as lost,
        // however old it is.
        if (answered(*it, requestListDel, order)) {
            it = requestList.erase(it);
            continue;
        }
        if (it->time < time_lose) {
            // Moved out before the erase destroys the record. The pass stops here, and the records
            // behind it wait for the next call.
            msg lost = std::move(*it);
            requestList.erase(it);
            return lost;
        }
        // The record's time never changes; resend_count moves the limit instead. At a count of 2
        // the next send comes once the record is older than 2 R, so a pass sends it at most once.
        if (it->time < t - it->resend_count * r) {
            if (it->message.empty()) it->message = to_bytes(seal(it->message_json));  // a lost-piece request
            send_message(it->message);
            ++it->resend_count;
        }
        ++it;
    }
    return std::nullopt;
}

std::vector<Cleanup> Transport::drop_pending() {
    std::vector<Cleanup> cleanups;
    for (const msg& r : requestList) {
        if (r.id != kOrdinaryRequest) continue;
        // The answer came in but no timer pass has matched it yet, so this request needs no
        // cleanup.
        if (take_ack(requestListDel, std::to_string(r.cc))) continue;
        Cleanup c = cleanup_of(r);
        if (!is_handshake(c.part)) cleanups.push_back(std::move(c));
    }
    // Both lists go together, or a key left behind could later answer a new request with the same
    // cc.
    requestList.clear();
    requestListDel.clear();
    return cleanups;
}

}  // namespace net

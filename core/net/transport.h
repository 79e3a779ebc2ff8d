#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/bytes.h"
#include "net/datagram_socket.h"
#include "net/log.h"
#include "net/request_record.h"

namespace net {

class StreamOrder;

// What the transport is given rather than owning: no clock, no store, no timers of its own.
struct TransportHooks {
    std::function<std::int64_t()> server_time;          // server time now, ms
    LogFn log;                                          // plain lines
    std::function<void(std::int64_t cc)> store_counter;  // after every send_message: "user_counter"
    std::function<int()> current_game;                  // game_Current, kept in new records
};

// The per-feature clean-up a dropped request needs, read from its JSON.
struct Cleanup {
    int game = 0;
    std::string part;
    std::int64_t counter = 0;
    std::int64_t cc = 0;

    bool operator==(const Cleanup&) const = default;
};
Cleanup cleanup_of(const msg& record);

// Numbered, sealed, tracked requests. The caller runs the once-per-second check and the abandon
// procedure as its own routines; this class only does the bookkeeping:
//
//   // every second:
//   if (auto lost = transport.timerRequestCheck(order)) start_abandon(std::move(*lost));
//   // abandon while connected, after the lost request's own clean-up (cleanup_of(*lost)):
//   for (const auto& c : transport.drop_pending()) req_time_lose_handel_part(c.game, c.part, c.counter, c.cc);
//   order.zarfZakhireh.clear();
class Transport {
public:
    Transport(DatagramSocket& socket, TransportHooks hooks);

    std::int64_t cc = 1;
    int udp_resend_time = 3000;  // R, ms
    int udp_send_client_2_server_rate = 1;
    std::string Server_UDP_IP;
    int Server_UDP_Port = 0;
    std::list<msg> requestList;               // awaiting acknowledgement, oldest first
    std::vector<std::string> requestListDel;  // acknowledgement keys not yet matched
    std::string sid;
    Bytes key;

    void Set_Server_UDP_Address(int port, std::string ip);
    void start_counter(std::int64_t stored_user_counter);
    std::int64_t get_cc();  // advances cc and returns it

    // The datagram text for `plaintext` under a fresh nonce ("" and a log line when the key is unusable).
    std::string seal(std::string_view plaintext) const;

    // An open request (no closing brace): appends "t" and the brace, seals, sends `rate` copies,
    // reports cc to store_counter and keeps the record.
    void send_message(std::string_view open_text, std::int64_t cc);
    // A complete request sent unchanged as rate + 1 copies; kept, but cc is not stored.
    void send_message_time(std::string_view text, std::int64_t cc);
    // Raw datagram, rate copies, untracked (resends). The first error ends the copies silently.
    void send_message(ByteView datagram);

    // Records an acknowledgement key unless already held. Keys nothing waits for would pile up,
    // so past kMaxAcks the oldest goes.
    static constexpr std::size_t kMaxAcks = 1024;
    void requestListDell_Add(std::string key);

    // One pass of the request checker: drops answered records, resends due ones, and returns the
    // first record older than 4 R (taken out of the list) for the abandon procedure.
    std::optional<msg> timerRequestCheck(const StreamOrder& order);

    // Abandon procedure, emptying the list: returns the clean-ups of the unanswered ordinary
    // requests, in list order, and clears requestListDel. The ordering buffer is the caller's to clear.
    std::vector<Cleanup> drop_pending();

    std::int64_t now() const { return hooks_.server_time(); }
    int game() const { return hooks_.current_game ? hooks_.current_game() : 0; }
    void log(std::string_view line) const {
        if (hooks_.log) hooks_.log(line);
    }

private:
    void send_copies(ByteView datagram, int copies, bool log_errors);

    DatagramSocket& socket_;
    TransportHooks hooks_;
};

}  // namespace net

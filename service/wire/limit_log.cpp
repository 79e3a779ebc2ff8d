/*
 * Turns limits into readable text and records when one is reached. A hit first bumps that limit's
 * counter, and only the hit that finds it at zero builds a message, using the name lookup, and
 * passes it to the log callback.
 */
#include "service/wire/limit_log.h"

#include <string>

namespace service {

// The views point at string literals, so they stay valid for the whole run.
std::string_view limit_name(Limit l) {
    switch (l) {
        case Limit::sessions: return "sessions in memory";
        case Limit::devices: return "devices per user";
        case Limit::tables: return "table streams";
        case Limit::table_members: return "members per table stream";
        case Limit::history: return "history per stream";
        case Limit::pending_pieces: return "pieces of split messages per stream";
        case Limit::reply_store: return "stored replies per session";
        case Limit::source_rate: return "datagrams per second per source address";
        case Limit::sources: return "source addresses tracked";
        case Limit::lost_rate: return "resends for lost requests per second per session";
        case Limit::datagram_size: return "inbound datagram size";
        case Limit::message_size: return "outbound message size";
        case Limit::https_queue: return "HTTPS requests waiting for a worker";
        case Limit::https_connections: return "HTTPS connections open";
        case Limit::https_per_address: return "HTTPS connections from one address";
        case Limit::challenges: return "picture challenges held";
        case Limit::challenge_rate: return "picture challenges per minute per client address";
        case Limit::signin_failures: return "failed sign-ins per e-mail address or client address";
        case Limit::account_queue: return "registrations waiting for their mail";
        // Leaves the switch for the fallback text, which also covers values outside the enum.
        case Limit::count_: break;
    }
    return "limit";
}

// l must be below count_, since it indexes the array unchecked. cap only appears in the message.
void LimitLog::hit(Limit l, std::uint64_t cap) {
    // fetch_add returns the old value, so three racing hits get 0, 1 and 2 and just one logs. The
    // increment comes first in the condition, so hits count even when log_ is empty.
    if (hits_[static_cast<std::size_t>(l)].fetch_add(1, std::memory_order_relaxed) == 0 && log_)
        log_("limit reached: " + std::string(limit_name(l)) + " (" + std::to_string(cap) +
             "); later hits are counted, not logged");
}

}  // namespace service

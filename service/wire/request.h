#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/record.h"

namespace service {

// One decrypted client datagram, checked for the shape its kind must have.
struct Request {
    enum class Kind {
        time,           // {"cc":N,"part":"time"}
        ordinary,       // {"cc":N,...,"part":P,...,"t":T}
        lost_message,   // {"counter":n,"part":"lost"}: personal-stream message n
        lost_table,     // {"counter":n,"id":"T","part":"lost"}: table T's message n
        lost_piece,     // {"counter":"C/i","part":"lost"}: piece i of split message C
    };
    Kind kind = Kind::ordinary;
    std::int64_t cc = 0;       // 1..99999 for time and ordinary requests
    std::string part;
    std::int64_t counter = 0;  // lost kinds: the message counter
    int piece = 0;             // lost_piece: 1..256
    std::string table;         // lost_table
    std::int64_t t = 0;        // ordinary: the client's send time
    net::Json body;            // the whole object, for handlers
};

inline constexpr std::size_t kMaxPartLength = 64;
inline constexpr std::size_t kMaxStreamIdLength = 64;

// nullopt for anything that is not one of the kinds above; `why` (optional) says what was wrong.
std::optional<Request> parse_request(std::string_view text, std::string* why = nullptr);

}  // namespace service

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/record.h"

namespace net {

// The inbound envelope: the keys every message may carry beside its own payload.
struct receive_Base {
    std::optional<std::string> part;
    int status = 0;
    std::optional<std::string> game;
    int _v = 0;
    std::optional<std::string> data;  // on arrival: the whole decrypted text, for handlers to map
    std::int64_t counter = 0;
    std::int64_t counter_t = 0;
    std::optional<std::string> sender;  // absent on replies addressed only to this user
    std::int64_t cc = 0;
    std::string id = "0";  // stream: "0" personal, else a table id
    std::optional<std::string> table_id;
};
NET_RECORD(receive_Base, part, status, game, _v, data, counter, counter_t, sender, cc, id, table_id)

}  // namespace net

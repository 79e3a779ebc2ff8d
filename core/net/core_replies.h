#pragma once

#include <cstdint>
#include <string>

#include "net/record.h"

namespace net {

// Replies the client core reads itself.

struct Time_ {
    std::int64_t time = 0;  // server time, ms
};
NET_RECORD(Time_, time)

struct Sync {
    int app_min_version = 0;
    std::string name;
    int hokm_min_version = 0;
    int hokm_level = 0;
    std::int64_t hokm_score = 0;
    std::int64_t coin = 0;
    int udp_resend_time = 0;  // seconds
    int udp_client_send_rate = 1;
    int qplay = 0;
    std::string theme_h;
    std::string theme_h_tbl;
};
NET_RECORD(Sync, app_min_version, name, hokm_min_version, hokm_level, hokm_score, coin, udp_resend_time,
           udp_client_send_rate, qplay, theme_h, theme_h_tbl)

// How far the server has got on a table's stream.
struct my_t_c {
    std::int64_t l_c = 0;
    std::string t_id;
};
NET_RECORD(my_t_c, l_c, t_id)

}  // namespace net

#pragma once

#include <cstdint>
#include <string>

#include "net/record.h"

namespace net {

// The reply of every HTTPS endpoint.
struct http_res {
    int res = 0;
    int server_msg = 0;
    std::string cap;  // base64 captcha picture
    std::string id;
    int port = 0;
    int admin = 0;
    std::string ip;
    std::string t_app_id;
    std::string email;
    int rv_amount = 0;
    int _v = 0;
    std::int64_t ttl = 0;  // end of a suspension, server ms; -1 open-ended
    std::string hokm_table_level;
    std::string data;
};
NET_RECORD(http_res, res, server_msg, cap, id, port, admin, ip, t_app_id, email, rv_amount, _v, ttl,
           hokm_table_level, data)

}  // namespace net

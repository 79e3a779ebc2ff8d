#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/http_res.h"
#include "service/clock.h"
#include "service/config.h"
#include "service/log.h"
#include "service/storage/storage.h"
#include "service/wire/form_fields.h"
#include "service/wire/https_server.h"

namespace service {

// A reply with only a result code; 400 and 500 carry what went wrong in `data`.
HttpReply result_reply(int res, int status = 200, std::string data = {});
HttpReply bad_request(const std::string& what);

// Result 0 of a bootstrap, guest creation or sign-in: the user's id and administrator flag, where
// the game server listens, and the start-up values of the game.
HttpReply handover_reply(const User& user, const GameSettings& game, const std::string& udp_host, int udp_port);

// What the bootstrap needs from the rest of the service.
struct AppupContext {
    Storage& storage;
    const Config& config;
    const Clock& clock;
    const LogFn& log;
    std::string udp_host;  // the advertised UDP address
    int udp_port = 0;
    // Hands an accepted session to the UDP side, with the sids it replaced.
    std::function<void(const SessionRow&, const std::vector<std::string>&)> adopt;
};

// The "appup" bootstrap. A returning device proves itself with its second secret ("key2_old")
// before its new key ("key") and new second secret ("key2") are adopted for session "sid".
// Results: 0 accepted; 3 no such user or device (new device); 4 try again (sid in use);
// 5 user suspended (ttl); 6 device suspended; 10 with server_msg 2 when the client is too old;
// 1 server error. A malformed form gets HTTP 400 with result 1.
HttpReply appup(const FormFields& form, const AppupContext& ctx);

}  // namespace service

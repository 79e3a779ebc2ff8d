#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "net/bytes.h"
#include "net/record.h"

namespace net {

// A request kept for resends until acknowledged.
struct msg {
    std::int64_t time = 0;  // server ms from which the resend schedule counts
    std::int64_t cc = 0;    // request counter; for a lost-message request the missing counter
    Bytes message;          // the datagram as first built (a lost piece's: when first due); resends reuse it
    std::string id = "0";   // "0" ordinary or lost piece, "-1" lost personal message, else a table id
    std::string message_json;
    std::optional<std::string> chunk_info;  // lost piece: counter "/" index
    int game = 0;                           // game_Current when made
    int resend_count = 1;

    msg() = default;
    msg(int game_, std::string id_, std::int64_t cc_, Bytes message_, std::int64_t time_, std::string msg_json)
        : time(time_), cc(cc_), message(std::move(message_)), id(std::move(id_)), message_json(std::move(msg_json)),
          game(game_) {}
    msg(int game_, std::string id_, std::string chunk_info_, Bytes message_, std::int64_t time_, std::string msg_json)
        : time(time_), message(std::move(message_)), id(std::move(id_)), message_json(std::move(msg_json)),
          chunk_info(std::move(chunk_info_)), game(game_) {}
};
NET_RECORD(msg, time, cc, message, id, message_json, chunk_info, game, resend_count)

// Record ids with a meaning of their own.
inline constexpr std::string_view kOrdinaryRequest = "0";
inline constexpr std::string_view kLostPersonalMessage = "-1";
inline constexpr std::string_view kResumePlaceholder = "-11";

}  // namespace net

#pragma once

// Reading a table request's members, shared by the room's handlers.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "net/record.h"
#include "service/storage/storage.h"
#include "service/wire/hub.h"

namespace service::room_requests {

inline std::optional<UserId> parse_user(const std::string& text) {
    UserId id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

inline std::string body_text(const RequestContext& ctx, const char* key) {
    std::string v;
    net::field(ctx.request.body, key, v);
    return v;
}

// A refusal: its part and the table it is about, so the client's table takes it.
inline net::OrderedJson refusal(const std::string& part, const std::string& table_id) {
    return net::OrderedJson{{"part", part}, {"table_id", table_id}};
}

inline bool has_control(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

}  // namespace service::room_requests

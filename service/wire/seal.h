#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/bytes.h"

namespace service {

// The largest datagram UDP over IPv4 carries.
inline constexpr std::size_t kMaxUdpPayload = 65507;

// Datagram length for a plaintext of n bytes: tag, nonce and GCM tag, then base64 of the ciphertext.
constexpr std::size_t sealed_size(std::size_t n) { return 72 + (n + 2) / 3 * 4; }

// Seals one message for a stream tagged `tag` with a fresh nonce per datagram. When the sealed text
// would exceed `max_datagram` and `may_split` is set, the text is cut (at UTF-8 character
// boundaries) into 2 to 256 pieces, each headed "#counter,index,count[,ccN]#". nullopt when the
// message cannot be sent within those bounds.
std::optional<std::vector<std::string>> seal_message(std::string_view text, std::int64_t counter, std::int64_t cc,
                                                     net::ByteView key, std::string_view tag,
                                                     std::size_t max_datagram, bool may_split);

}  // namespace service

#pragma once

#include <string>
#include <string_view>

namespace service {

inline constexpr std::size_t kMaxEmailLength = 254;

// The client's e-mail pattern, read with ASCII word characters: dot-separated local atoms of
// letters, digits, "_" and "-" (one atom alone: two characters or one letter), "@", then a dotted
// IPv4 address or host labels that start with a letter (two characters or more) and a top-level
// label of two letters or more. Linear in the length; nothing longer than kMaxEmailLength passes.
bool email_ok(std::string_view email);

// Addresses are kept and compared in lower case, as the client sends them.
std::string normalise_email(std::string_view email);

}  // namespace service

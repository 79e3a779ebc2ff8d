/*
 * Turns stored columns into the storage's User and SecretHash values, with the matching select
 * lists kept beside the reader.
 */
#pragma once

// Row readers shared by the storage's source files.
#include <algorithm>
#include <string_view>

#include "service/storage/storage.h"

namespace service::rows {

// Copies only when the lengths match, so a blob of another size neither overruns the hash nor
// fills part of it.
inline SecretHash to_hash(const net::Bytes& b) {
    SecretHash h{};
    if (b.size() == h.size()) std::copy(b.begin(), b.end(), h.begin());
    return h;
}

// Reads the columns of kUserColumns, starting at `first`.
inline User read_user(const Statement& st, int first = 0) {
    User u;
    u.id = st.i64(first);
    u.name = st.text(first + 1);
    u.email = st.text(first + 2);
    u.level = static_cast<int>(st.i64(first + 3));
    u.score = st.i64(first + 4);
    u.chips = st.i64(first + 5);
    u.admin = st.i64(first + 6) != 0;
    u.theme = st.text(first + 7);
    u.banned_until = st.i64(first + 8);
    u.bot = st.i64(first + 9) != 0;
    return u;
}

// The ten fields stand in the order read_user indexes them, and kUserColumns repeats them; change
// all three together.
inline constexpr std::string_view kUserFields =
    "id, name, coalesce(email, ''), level, score, chips, admin, theme, banned_until, is_bot";
inline constexpr std::string_view kUserColumns =
    "SELECT id, name, coalesce(email, ''), level, score, chips, admin, theme, banned_until, is_bot FROM users WHERE id = ?";

}  // namespace service::rows

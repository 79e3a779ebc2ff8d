/*
 * Supplies the built-in game tables, converts stake tables and prize lists from text, and checks a
 * complete Config. Bad text gives nullopt, while validate_config answers with a message, empty
 * when all is well. The parsers check mainly form and leave most ranges to validate_config, so a
 * parsed stake table still has to pass through it. No state is kept between calls; only
 * default_data_dir looks outside its arguments, at the environment.
 */
#include "service/config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

namespace service {
namespace {

// Accepts a number only if it fills the whole field apart from surrounding spaces: "12x" stops
// before the end and fails, as do an empty field, a leading plus sign and a value too large for
// int. "-5" succeeds, so callers must check the sign themselves.
bool parse_int(std::string_view s, int& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && !s.empty();
}

// Strips carriage returns too, because getline removes only the newline and a file with CRLF line
// ends would otherwise leave one in the last field. The result points into the caller's text and
// must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Order counts: free games and quick play take their scores and chips from row 0, so a row placed
// before Beginners would change them. The numbers are win score, lose score, win chips and entry
// fee.
std::vector<StakeRow> default_stake_table() {
    return {
        {"Beginners", "نوآموزان", "مبتدی", 10, 5, 90, 50},
        {"Bronze", "مفرغ", "برنز", 20, 10, 180, 100},
        {"Silver", "سیم", "نقره", 40, 20, 450, 250},
        {"Gold", "زر", "طلا", 80, 40, 900, 500},
        {"Platinum", "زرسپید", "پلاتین", 160, 80, 1800, 1000},
        {"Diamond", "الماس", "الماس", 320, 160, 4500, 2500},
    };
}

std::vector<FreeGameKind> default_free_games() {
    return {
        {"Quick game, 1 hand", "بازی تند، یک دست", "بازی سریع، یک دست", 1},
        {"Short game, 3 hands", "بازی کوتاه، سه دست", "بازی کوتاه، سه دست", 3},
        {"Full game, 7 hands", "بازی کامل، هفت دست", "بازی کامل، هفت دست", 7},
    };
}

// Rows get no separator of their own, so row i starts at field 7 * i and a comma inside a title
// would shift every field after it.
std::string stake_table_text(const std::vector<StakeRow>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (const std::string* title : {&r.title_en, &r.title_fa, &r.title_far}) {
            // Only the very first title goes without a comma in front. This relies on that title
            // being non-empty, which validate_config demands.
            if (!out.empty()) out += ',';
            out += *title;
        }
        for (int n : {r.win_score, r.lose_score, r.win_chips, r.entry_fee}) {
            out += ',';
            out += std::to_string(n);
        }
    }
    return out;
}

// Stops at the first malformed line and returns no partial table. Negative numbers pass here and
// are refused by validate_config; the error text is written only on failure.
std::optional<std::vector<StakeRow>> parse_stake_table(const std::string& text, std::string& error) {
    std::vector<StakeRow> rows;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const std::string_view l = trim(line);
        // Skipped lines have already been counted, so the number in an error message matches the
        // line in the file.
        if (l.empty() || l.front() == '#') continue;
        std::vector<std::string_view> f;
        for (std::size_t start = 0;;) {
            const auto comma = l.find(',', start);
            // The text after the last comma is a field even when empty, so a row with a trailing
            // comma has eight fields and is refused.
            f.push_back(trim(l.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        StakeRow r;
        // The count must be tested first: the later conditions index f[0] to f[6], and
        // short-circuiting keeps them from running on a shorter row.
        if (f.size() != 7 || f[0].empty() || f[1].empty() || f[2].empty() || !parse_int(f[3], r.win_score) ||
            !parse_int(f[4], r.lose_score) || !parse_int(f[5], r.win_chips) || !parse_int(f[6], r.entry_fee)) {
            error = "stake table line " + std::to_string(line_no) +
                    ": expected three titles and four whole numbers separated by commas";
            return std::nullopt;
        }
        // The fields are views into the line buffer, which the next getline overwrites, so the
        // titles are copied into the row here.
        r.title_en = f[0];
        r.title_fa = f[1];
        r.title_far = f[2];
        rows.push_back(std::move(r));
    }
    if (rows.empty()) {
        error = "stake table has no rows";
        return std::nullopt;
    }
    return rows;
}

// Runs from basic settings to leagues and returns at the first rule broken, so fixing one problem
// may reveal another. A new setting with a limited range needs its check here.
std::string validate_config(const Config& c) {
    const Limits& l = c.limits;
    if (c.data_dir.empty()) return "data directory is not set";
    if (c.host.empty()) return "listening address is not set";
    if (c.https_port < 0 || c.https_port > 65535) return "HTTPS port out of range";
    if (c.udp_port < 0 || c.udp_port > 65535) return "UDP port out of range";
    if (l.max_sessions == 0 || l.max_devices_per_user == 0 || l.max_tables == 0 || l.max_table_members == 0)
        return "session, device and table caps must be at least 1";
    if (l.history_messages == 0 || l.history_bytes == 0 || l.pending_pieces == 0 || l.reply_bytes == 0)
        return "history caps must be at least 1";
    if (l.replay_window == 0 || l.replay_window > 49999) return "replay window must be 1 to 49999";
    if (l.datagrams_per_second == 0 || l.max_sources == 0 || l.lost_per_second == 0)
        return "rate limits must be at least 1";
    if (l.max_datagram_bytes < 73 || l.max_datagram_bytes > 65507) return "max datagram must be 73 to 65507 bytes";
    if (l.chunk_datagram_bytes < 256 || l.chunk_datagram_bytes > 65507)
        return "chunk datagram size must be 256 to 65507 bytes";
    if (l.https_threads == 0 || l.https_queue == 0 || l.https_body_bytes < 1024)
        return "HTTPS workers and queue must be at least 1, bodies at least 1024 bytes";
    if (l.https_connections == 0 || l.https_per_address == 0 || l.https_request_ms <= 0)
        return "HTTPS connection caps and the request deadline must be positive";
    if (l.session_idle_ms <= 0 || l.session_ttl_ms <= 0) return "session times must be positive";
    const GameSettings& g = c.game;
    if (g.udp_resend_time_s < 1 || g.udp_client_send_rate < 1) return "resend time and send rate must be at least 1";
    if (g.send_copies < 1 || g.send_copies > 8) return "send copies must be 1 to 8";
    if (g.default_theme.size() != 10 || g.default_theme.find_first_not_of("0123456789") != std::string::npos)
        return "default theme must be ten digits";
    if (g.stake_table.empty()) return "stake table has no rows";
    for (const auto& r : g.stake_table) {
        for (const std::string* t : {&r.title_en, &r.title_fa, &r.title_far})
            if (t->empty() || t->find(',') != std::string::npos) return "stake titles must be non-empty, without commas";
        if (r.win_score < 0 || r.lose_score < 0 || r.win_chips < 0 || r.entry_fee < 0)
            return "stake numbers must not be negative";
    }
    for (const auto& k : g.free_games) {
        if (k.title_en.empty() || k.title_fa.empty() || k.title_far.empty()) return "free-game titles must be non-empty";
        if (k.hands < 1 || k.hands > 7) return "free-game hands must be 1 to 7";
    }
    if (g.qplay_silence_ms <= 0 || g.qplay_bot_wait_ms < 0 || g.qplay_bot_step_ms < 0)
        return "quick-play times must not be negative (silence positive)";
    if (g.qplay_hands < 1 || g.qplay_hands > 7) return "quick-play hands must be 1 to 7";
    if (g.qplay_turn_seconds < 10 || g.qplay_turn_seconds > 30) return "quick-play turn must be 10 to 30 seconds";
    if (g.bot_chips < 0) return "bot chips must not be negative";
    if (g.rv_amount < 0 || g.rv_min_watch_ms < 0 || g.rv_grant_ttl_ms <= 0 || g.rv_cooldown_ms < 0 ||
        g.rv_cooldown_ms > 86'400'000 || g.rv_daily_cap < 1)
        return "rewarded videos: amount and waits must not be negative, cooldown at most a day, a cap of at least 1";
    const AccountSettings& a = c.accounts;
    if (a.challenge_ttl_ms <= 0 || a.max_challenges == 0 || a.challenges_per_address == 0)
        return "challenge lifetime, store and rate must be positive";
    if (a.signin_failures_per_email == 0 || a.signin_failures_per_address == 0 || a.signin_window_ms <= 0)
        return "sign-in limits must be positive";
    if (a.confirm_ttl_ms <= 0 || a.reset_ttl_ms <= 0 || a.reset_resend_ms < 0) return "link lifetimes must be positive";
    const PasswordCost& p = a.password_cost;
    // Argon2 needs at least 8 KiB for each lane, so the floor moves with the lanes: 8 KiB for one,
    // 32 KiB for four.
    if (p.passes < 1 || p.lanes < 1 || p.memory_kib < 8 * p.lanes) return "Argon2 cost too low";
    if (!mail_address_ok(a.mail_from)) return "mail sender address is not a plain address";
    if (!a.public_url.empty() && a.public_url.rfind("https://", 0) != 0 && a.public_url.rfind("http://", 0) != 0)
        return "public URL must start with https:// or http://";
    // The cast makes bytes from 0x80 up compare as 128 to 255 whether or not char is signed.
    // Control characters and non-ASCII text are refused along with the characters the message
    // names.
    for (char ch : a.public_url)
        if (static_cast<unsigned char>(ch) <= ' ' || ch == '"' || ch == '<' || ch == '>' || static_cast<unsigned char>(ch) >= 0x7f)
            return "public URL must not contain spaces, quotes or angle brackets";
    if (!a.smtp_url.empty() && a.smtp_url.rfind("smtp://", 0) != 0 && a.smtp_url.rfind("smtps://", 0) != 0)
        return "SMTP URL must start with smtp:// or smtps://";
    // An @ anywhere in the URL is refused, not just one before the host.
    if (a.smtp_url.find('@') != std::string::npos)
        return "SMTP URL must not hold credentials (use the SMTP user and password file)";
    if (a.free_renames < 0 || a.rename_price < 0) return "free renames and the rename price must not be negative";
    const LeagueSettings& l2 = c.leagues;
    // 14 hours either way is 840 minutes; the default of 210 is three and a half hours ahead of
    // UTC.
    if (l2.utc_offset_minutes < -14 * 60 || l2.utc_offset_minutes > 14 * 60) return "league UTC offset must be -840 to 840 minutes";
    if (l2.week_start < 0 || l2.week_start > 6) return "league week start must be 0 (Sunday) to 6 (Saturday)";
    if (l2.rebuild_ms < 1000) return "league lists must be rebuilt at most every second";
    if (l2.list_size < 1 || l2.list_size > 1000) return "league lists must hold 1 to 1000 players";
    if (l2.snapshots_kept < 2) return "at least two league snapshots of each kind must be kept";
    // An empty list passes, since parse_prize_list returns an empty vector for it and not nullopt;
    // that league then has no prizes.
    for (const std::string* p : {&l2.prizes_day, &l2.prizes_week, &l2.prizes_month})
        if (!parse_prize_list(*p)) return "league prizes must be comma-separated whole numbers";
    return {};
}

// Reads the entries from left to right: for "1000,600" the first spans offsets 0 to 4, the next
// starts at 5 and ends at the text's end, which stops the loop. Unlike the stake table, spaces are
// not trimmed, so "1000, 600" is refused.
std::optional<std::vector<std::int64_t>> parse_prize_list(const std::string& text) {
    std::vector<std::int64_t> out;
    if (text.empty()) return out;
    std::size_t from = 0;
    for (;;) {
        // When no comma is left, find returns npos; clamping it to the size gives the last entry a
        // real end and gives the loop its stop value.
        const std::size_t comma = std::min(text.find(',', from), text.size());
        std::int64_t v = 0;
        const char* first = text.data() + from;
        const char* last = text.data() + comma;
        auto [p, ec] = std::from_chars(first, last, v);
        // The first test catches empty entries, as in "5,,3" or after a trailing comma. Zero is a
        // valid prize, and 1'000'000'000 is the largest.
        if (first == last || ec != std::errc{} || p != last || v < 0 || v > 1'000'000'000) return std::nullopt;
        out.push_back(v);
        if (comma == text.size()) break;
        from = comma + 1;
    }
    return out;
}

// Checks form only, not whether the mailbox exists. Text is needed on both sides of the first @,
// and since control characters are refused, a line break cannot carry a second header into a mail.
bool mail_address_ok(const std::string& address) {
    const auto at = address.find('@');
    if (address.empty() || address.size() > 254 || at == std::string::npos || at == 0 || at + 1 == address.size())
        return false;
    for (char ch : address)
        if (static_cast<unsigned char>(ch) <= ' ' || static_cast<unsigned char>(ch) >= 0x7f || ch == '<' || ch == '>' ||
            ch == '"' || ch == ',' || ch == ';')
            return false;
    return true;
}

// A variable that is set but empty counts as unset. With neither variable usable the result is a
// relative path, so the data then depends on the working directory at start.
std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kestrelo-service";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kestrelo-service";
    return "kestrelo-service-data";
}

}  // namespace service

/*
 * Turns command-line words into a Config through a single table of options, which the parser and
 * the help text share. Each entry carries its name, a function that shows its default and a setter
 * that checks and stores a value. Parsing starts from the defaults and runs the setters in the
 * order of the arguments, so a later option overrides an earlier one. It stops at the first bad
 * argument or at a request for help.
 */
#include "service/cli.h"

#include <charconv>
#include <functional>
#include <limits>
#include <sstream>

#include "service/file_util.h"

namespace service {
namespace {

constexpr int kDefaultHttpsPort = 7443;
constexpr int kDefaultUdpPort = 7444;

// Stores the number only if the whole text parses and lies within min and max, so a refused value
// leaves `out` as it was. For a port limited to 0 to 65535, "70000" parses but is out of range,
// and "80x" stops before the end of the text. A number too large for T fails in from_chars, and so
// does a minus sign when T is unsigned.
template <class T>
bool number(const std::string& s, T& out, T min = std::numeric_limits<T>::min(), T max = std::numeric_limits<T>::max()) {
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size() || s.empty() || v < min || v > max) return false;
    out = v;
    return true;
}

// One row of the table. An empty `arg` marks a flag, and the parser then takes no value for it.
// `set` returns false to refuse a value; it fills `error` only when it has a better message than
// the general "bad value" one.
struct Option {
    std::string name;
    std::string arg;  // empty for flags without a value
    std::string help;
    std::function<std::string(const Config&)> shown;  // the default, for --help
    std::function<bool(Config&, const std::string&, std::string& error)> set;
};

// Builds an option for one member of Limits. The pointer to member lets the same two lambdas read
// and write whichever field is named. Only a lower bound is given; the upper one is the largest
// value of T, so 5000000000 is refused for a 32-bit field.
template <class T>
Option count(std::string name, std::string help, T Limits::*field, T min) {
    return {std::move(name), "N", std::move(help),
            [field](const Config& c) { return std::to_string(c.limits.*field); },
            [field, min](Config& c, const std::string& v, std::string&) { return number(v, c.limits.*field, min); }};
}

// The same idea as `count`, for the int members of GameSettings, with the placeholder shown in the
// help left to the caller.
Option game_int(std::string name, std::string arg, std::string help, int GameSettings::*field, int min) {
    return {std::move(name), std::move(arg), std::move(help),
            [field](const Config& c) { return std::to_string(c.game.*field); },
            [field, min](Config& c, const std::string& v, std::string&) { return number(v, c.game.*field, min); }};
}

// The order of the entries is the order of the help text. Names must be unique, because the lookup
// in parse_command_line would silently use the last of two equal ones.
std::vector<Option> options() {
    using L = Limits;
    std::vector<Option> o;
    // An empty value can arrive as `--data-dir=`. The setter stores it before it refuses, which is
    // why the config in an error result must not be used; the same pattern recurs in the text
    // options below.
    o.push_back({"--data-dir", "DIR", "certificate, pin and database", [](const Config& c) { return c.data_dir; },
                 [](Config& c, const std::string& v, std::string&) { c.data_dir = v; return !v.empty(); }});
    o.push_back({"--host", "ADDR", "listening address for HTTPS and UDP", [](const Config& c) { return c.host; },
                 [](Config& c, const std::string& v, std::string&) { c.host = v; return !v.empty(); }});
    o.push_back({"--https-port", "N", "HTTPS port (0 picks a free one)",
                 [](const Config& c) { return std::to_string(c.https_port); },
                 [](Config& c, const std::string& v, std::string&) { return number(v, c.https_port, 0, 65535); }});
    o.push_back({"--udp-port", "N", "UDP port (0 picks a free one)",
                 [](const Config& c) { return std::to_string(c.udp_port); },
                 [](Config& c, const std::string& v, std::string&) { return number(v, c.udp_port, 0, 65535); }});
    // The text is kept as given; no port is split off or checked at this point.
    o.push_back({"--advertise", "HOST[:PORT]", "UDP address given to clients",
                 [](const Config&) { return std::string("the listening one"); },
                 [](Config& c, const std::string& v, std::string&) { c.advertise = v; return !v.empty(); }});
    o.push_back({"--stake-table", "FILE", "stake table, a row a line: 3 titles, win/lose score, win chips, fee",
                 [](const Config&) { return std::string("built in"); },
                 [](Config& c, const std::string& v, std::string& error) {
                     // The file is read while the command line is parsed, so an unreadable or
                     // malformed table ends parsing with an error. The current table is replaced
                     // only after the whole text has been parsed.
                     const auto text = read_file(v);
                     if (!text) {
                         error = "cannot read " + v;
                         return false;
                     }
                     auto rows = parse_stake_table(*text, error);
                     if (!rows) return false;
                     c.game.stake_table = std::move(*rows);
                     return true;
                 }});
    o.push_back(game_int("--resend-time", "SECONDS", "client resend interval told at sync", &GameSettings::udp_resend_time_s, 1));
    o.push_back(game_int("--send-rate", "N", "copies of each request the client sends", &GameSettings::udp_client_send_rate, 1));
    o.push_back(game_int("--send-copies", "N", "copies of each datagram the service sends", &GameSettings::send_copies, 1));
    o.push_back(game_int("--min-client-version", "N", "older clients are asked to update", &GameSettings::app_min_version, 0));
    o.push_back(game_int("--latest-client-version", "N", "newest client version announced", &GameSettings::latest_client_version, 0));
    o.push_back(game_int("--start-level", "N", "level of new users", &GameSettings::start_level, 0));
    o.push_back(game_int("--rv-amount", "N", "chips per rewarded video", &GameSettings::rv_amount, 0));
    // The type is spelled out because the field is 64-bit while the literal 0 is an int, and the
    // compiler could not deduce one T from both. The int fields do without it; the unsigned ones
    // below need it for the same reason.
    o.push_back({"--start-chips", "N", "chips of new users", [](const Config& c) { return std::to_string(c.game.start_chips); },
                 [](Config& c, const std::string& v, std::string&) { return number<std::int64_t>(v, c.game.start_chips, 0); }});
    // Unlike most text options here, this one accepts an empty value.
    o.push_back({"--t-app-id", "ID", "rewarded-video application id", [](const Config& c) { return c.game.t_app_id; },
                 [](Config& c, const std::string& v, std::string&) { c.game.t_app_id = v; return true; }});
    // Flags ignore the value handed to them and can only switch the setting off; no option here
    // switches it back on.
    o.push_back({"--no-qplay", "", "quick play answers that it is switched off",
                 [](const Config& c) { return std::string(c.game.qplay_open ? "on" : "off"); },
                 [](Config& c, const std::string&, std::string&) { c.game.qplay_open = false; return true; }});
    // For settings given in seconds but held in milliseconds: 90 is stored as 90000, and the help
    // divides by 1000 again, so a default with a fraction of a second would be shown rounded down.
    // The limit of 86,400 is one day in seconds. The value is parsed into a local first, so a
    // refused one never reaches the field.
    const auto seconds = [](std::string name, std::string help, std::int64_t GameSettings::*field, std::int64_t min) {
        return Option{std::move(name), "SECONDS", std::move(help),
                      [field](const Config& c) { return std::to_string(c.game.*field / 1000); },
                      [field, min](Config& c, const std::string& v, std::string&) {
                          std::int64_t s = 0;
                          if (!number<std::int64_t>(v, s, min, 86'400)) return false;
                          c.game.*field = s * 1000;
                          return true;
                      }};
    };
    o.push_back(seconds("--qplay-bot-wait", "quick play: bots fill empty seats after this wait",
                        &GameSettings::qplay_bot_wait_ms, 0));
    o.push_back(seconds("--rv-cooldown", "rewarded videos: the wait between two credited videos",
                        &GameSettings::rv_cooldown_ms, 0));
    o.push_back(seconds("--rv-min-watch", "rewarded videos: a claim sooner after its grant is refused",
                        &GameSettings::rv_min_watch_ms, 0));
    o.push_back(game_int("--rv-daily-cap", "N", "rewarded videos credited per account and per device a day",
                         &GameSettings::rv_daily_cap, 1));
    o.push_back(game_int("--rv-min-version", "N", "older clients are asked to update before a video",
                         &GameSettings::rv_min_version, 0));
    o.push_back({"--no-rv", "", "rewarded videos answer that they are switched off",
                 [](const Config& c) { return std::string(c.game.rv_open ? "on" : "off"); },
                 [](Config& c, const std::string&, std::string&) { c.game.rv_open = false; return true; }});
    // The least value is 1 here, while the other waits built by `seconds` may be 0.
    o.push_back(seconds("--qplay-silence", "quick play: a player without keep-alive this long leaves the queue",
                        &GameSettings::qplay_silence_ms, 1));
    o.push_back({"--tables-page", "N", "lobby: rows of one page of the table list (1 to 100)",
                 [](const Config& c) { return std::to_string(c.game.tables_page_rows); },
                 [](Config& c, const std::string& v, std::string&) { return number(v, c.game.tables_page_rows, 1, 100); }});
    o.push_back({"--lobby-notice", "TITLE|TEXT", "lobby: a notice atop the table list",
                 [](const Config& c) { return c.game.lobby_notice_title.empty() ? std::string("none") : c.game.lobby_notice_title; },
                 [](Config& c, const std::string& v, std::string&) {
                     // The first bar splits title from text, so "News|a|b" gives the title "News"
                     // and the text "a|b". Without a bar the whole value is the title. The text
                     // then needs its own case, because npos + 1 wraps round to 0 and substr would
                     // copy the title into it. "|text" has an empty title and is refused.
                     const auto bar = v.find('|');
                     c.game.lobby_notice_title = v.substr(0, bar);
                     c.game.lobby_notice_text = bar == std::string::npos ? std::string() : v.substr(bar + 1);
                     return !c.game.lobby_notice_title.empty();
                 }});
    o.push_back({"--qplay-hands", "N", "quick play: hands to win a game (1 to 7)",
                 [](const Config& c) { return std::to_string(c.game.qplay_hands); },
                 [](Config& c, const std::string& v, std::string&) { return number(v, c.game.qplay_hands, 1, 7); }});
    // An empty optional stands for by-stake, so the setting has no separate value for that mode.
    o.push_back({"--bot-strength", "S", "how well the bots play: easy, normal, strong, or by-stake (by the table's stake row)",
                 [](const Config& c) { return std::string(c.game.bot_strength ? hokm::strength_name(*c.game.bot_strength) : "by-stake"); },
                 [](Config& c, const std::string& v, std::string&) {
                     if (v == "by-stake") {
                         c.game.bot_strength.reset();
                         return true;
                     }
                     // An unknown name also leaves the optional empty, which looks just like
                     // by-stake. The return value is what turns it into an error, so it must not
                     // be dropped.
                     c.game.bot_strength = hokm::strength_from_name(v);
                     return c.game.bot_strength.has_value();
                 }});
    o.push_back({"--qplay-seconds", "N", "quick play: seconds of a turn (10 to 30)",
                 [](const Config& c) { return std::to_string(c.game.qplay_turn_seconds); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number(v, c.game.qplay_turn_seconds, 10, 30);
                 }});
    o.push_back({"--public-url", "URL", "base address of the links in mail",
                 [](const Config&) { return std::string("https:// and the advertised or listening host"); },
                 [](Config& c, const std::string& v, std::string&) { c.accounts.public_url = v; return !v.empty(); }});
    o.push_back({"--mail-from", "ADDRESS", "sender of the service's mail", [](const Config& c) { return c.accounts.mail_from; },
                 [](Config& c, const std::string& v, std::string&) { c.accounts.mail_from = v; return !v.empty(); }});
    o.push_back({"--smtp-url", "URL", "send mail by SMTP (smtp://HOST:PORT with STARTTLS, or smtps://)",
                 [](const Config&) { return std::string("an outbox folder in the data directory"); },
                 [](Config& c, const std::string& v, std::string&) { c.accounts.smtp_url = v; return !v.empty(); }});
    o.push_back({"--smtp-user", "USER", "SMTP user name", [](const Config&) { return std::string("none"); },
                 [](Config& c, const std::string& v, std::string&) { c.accounts.smtp_user = v; return !v.empty(); }});
    o.push_back({"--smtp-password-file", "FILE", "file holding the SMTP password (first line)",
                 [](const Config&) { return std::string("none"); },
                 [](Config& c, const std::string& v, std::string& error) {
                     const auto text = read_file(v);
                     if (!text) {
                         error = "cannot read " + v;
                         return false;
                     }
                     // Cuts at the first carriage return or line feed, so a file ending in either
                     // style of line break gives the bare password. With no line break
                     // find_first_of returns npos and the whole text is taken. Only the path, not
                     // the password, stands among the program's arguments.
                     c.accounts.smtp_password = text->substr(0, text->find_first_of("\r\n"));
                     return true;
                 }});
    o.push_back({"--no-signup", "", "guests cannot register an address for now",
                 [](const Config& c) { return std::string(c.accounts.signup_open ? "open" : "closed"); },
                 [](Config& c, const std::string&, std::string&) { c.accounts.signup_open = false; return true; }});
    // `seconds` accepts only members of GameSettings, so this option repeats its conversion for an
    // account setting, with a least value of 1.
    o.push_back({"--challenge-seconds", "N", "lifetime of a picture challenge",
                 [](const Config& c) { return std::to_string(c.accounts.challenge_ttl_ms / 1000); },
                 [](Config& c, const std::string& v, std::string&) {
                     std::int64_t s = 0;
                     if (!number<std::int64_t>(v, s, 1, 86'400)) return false;
                     c.accounts.challenge_ttl_ms = s * 1000;
                     return true;
                 }});
    o.push_back({"--signin-failures-per-email", "N", "failed sign-ins per e-mail address per 15 minutes",
                 [](const Config& c) { return std::to_string(c.accounts.signin_failures_per_email); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number<std::uint32_t>(v, c.accounts.signin_failures_per_email, 1);
                 }});
    o.push_back({"--signin-failures-per-address", "N", "failed sign-ins per client address per 15 minutes",
                 [](const Config& c) { return std::to_string(c.accounts.signin_failures_per_address); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number<std::uint32_t>(v, c.accounts.signin_failures_per_address, 1);
                 }});
    // The upper limit 4u << 20 is 4,194,304 KiB, which is 4 GiB for each hash. Argon2 itself needs
    // at least 8 KiB for each lane.
    o.push_back({"--argon2-memory-kib", "N", "memory of each password hash",
                 [](const Config& c) { return std::to_string(c.accounts.password_cost.memory_kib); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number<std::uint32_t>(v, c.accounts.password_cost.memory_kib, 8, 4u << 20);
                 }});
    o.push_back({"--argon2-passes", "N", "passes of each password hash",
                 [](const Config& c) { return std::to_string(c.accounts.password_cost.passes); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number<std::uint32_t>(v, c.accounts.password_cost.passes, 1, 100);
                 }});
    o.push_back({"--free-renames", "N", "name changes that cost nothing",
                 [](const Config& c) { return std::to_string(c.accounts.free_renames); },
                 [](Config& c, const std::string& v, std::string&) { return number(v, c.accounts.free_renames, 0); }});
    o.push_back({"--rename-price", "N", "chips each further name change costs",
                 [](const Config& c) { return std::to_string(c.accounts.rename_price); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number<std::int64_t>(v, c.accounts.rename_price, 0);
                 }});
    // The range is 14 hours either way, -840 to 840 minutes; an offset of five and a half hours is
    // 330. A negative value may follow as a separate word, since the parser takes the next word as
    // the value whatever it starts with.
    o.push_back({"--league-utc-offset", "MINUTES", "where the leagues' day starts, east of UTC",
                 [](const Config& c) { return std::to_string(c.leagues.utc_offset_minutes); },
                 [](Config& c, const std::string& v, std::string&) {
                     return number(v, c.leagues.utc_offset_minutes, -14 * 60, 14 * 60);
                 }});
    o.push_back({"--league-week-start", "DAY", "first day of a league week, 0 Sunday to 6 Saturday",
                 [](const Config& c) { return std::to_string(c.leagues.week_start); },
                 [](Config& c, const std::string& v, std::string&) { return number(v, c.leagues.week_start, 0, 6); }});
    // The list is parsed here only to check it; the original text is what gets stored, so whoever
    // uses the setting has to parse it again.
    const auto prizes = [](std::string name, std::string help, std::string LeagueSettings::*field) {
        return Option{std::move(name), "LIST", std::move(help), [field](const Config& c) { return c.leagues.*field; },
                      [field](Config& c, const std::string& v, std::string&) {
                          if (!parse_prize_list(v)) return false;
                          c.leagues.*field = v;
                          return true;
                      }};
    };
    o.push_back(prizes("--prizes-day", "chips for places 1, 2, ... of a daily league", &LeagueSettings::prizes_day));
    o.push_back(prizes("--prizes-week", "chips for places 1, 2, ... of a weekly league", &LeagueSettings::prizes_week));
    o.push_back(prizes("--prizes-month", "chips for places 1, 2, ... of a monthly league", &LeagueSettings::prizes_month));
    // The limits from here on must be at least 1, so none of them can be switched off with 0.
    // Three have a higher floor: the inbound datagram, the outbound datagram and the HTTPS body.
    o.push_back(count<std::size_t>("--max-sessions", "sessions held in memory", &L::max_sessions, 1));
    o.push_back(count<std::size_t>("--max-devices-per-user", "devices remembered per user", &L::max_devices_per_user, 1));
    o.push_back(count<std::size_t>("--max-tables", "table streams", &L::max_tables, 1));
    o.push_back(count<std::size_t>("--max-table-members", "sessions per table stream", &L::max_table_members, 1));
    o.push_back(count<std::size_t>("--history-messages", "messages kept per stream for lost requests", &L::history_messages, 1));
    o.push_back(count<std::size_t>("--history-bytes", "bytes kept per stream for lost requests", &L::history_bytes, 1));
    o.push_back(count<std::size_t>("--pending-pieces", "pieces of split messages kept per stream", &L::pending_pieces, 1));
    o.push_back(count<std::size_t>("--replay-window", "request counters remembered per session", &L::replay_window, 1));
    o.push_back(count<std::size_t>("--reply-bytes", "bytes of stored replies per session", &L::reply_bytes, 1));
    o.push_back(count<std::uint32_t>("--datagrams-per-second", "datagrams per second per source address", &L::datagrams_per_second, 1));
    o.push_back(count<std::size_t>("--max-sources", "source addresses the rate limit tracks", &L::max_sources, 1));
    o.push_back(count<std::uint32_t>("--lost-per-second", "datagrams resent for lost requests per second per session", &L::lost_per_second, 1));
    o.push_back(count<std::size_t>("--max-datagram-bytes", "longest inbound datagram", &L::max_datagram_bytes, 73));
    o.push_back(count<std::size_t>("--chunk-datagram-bytes", "longest outbound datagram before splitting", &L::chunk_datagram_bytes, 256));
    o.push_back(count<std::size_t>("--https-threads", "HTTPS workers", &L::https_threads, 1));
    o.push_back(count<std::size_t>("--https-queue", "whole HTTPS requests waiting for a worker", &L::https_queue, 1));
    o.push_back(count<std::size_t>("--https-connections", "HTTPS connections open at once", &L::https_connections, 1));
    o.push_back(count<std::size_t>("--https-per-address", "HTTPS connections from one client address", &L::https_per_address, 1));
    o.push_back(count<std::size_t>("--https-body-bytes", "largest HTTPS request body", &L::https_body_bytes, 1024));
    // The largest value, 1,000,000,000 seconds, becomes 10^12 milliseconds, which fits easily in
    // 64 bits.
    o.push_back({"--session-idle-seconds", "N", "idle time after which a session drops its resend stores",
                 [](const Config& c) { return std::to_string(c.limits.session_idle_ms / 1000); },
                 [](Config& c, const std::string& v, std::string&) {
                     std::int64_t s = 0;
                     if (!number<std::int64_t>(v, s, 1, 1'000'000'000)) return false;
                     c.limits.session_idle_ms = s * 1000;
                     return true;
                 }});
    // Days become milliseconds through 86,400,000, so 30 days are stored as 2,592,000,000, more
    // than 32 bits can hold. The cap of 100,000 days keeps the product at 8.64 * 10^12.
    o.push_back({"--session-ttl-days", "N", "sessions unused this long are deleted",
                 [](const Config& c) { return std::to_string(c.limits.session_ttl_ms / 86'400'000); },
                 [](Config& c, const std::string& v, std::string&) {
                     std::int64_t d = 0;
                     if (!number<std::int64_t>(v, d, 1, 100'000)) return false;
                     c.limits.session_ttl_ms = d * 86'400'000;
                     return true;
                 }});
    return o;
}

// Used by both the parser and the help text, so the defaults shown are the ones that apply. Ports
// or a data directory set elsewhere than here would make the two differ.
Config defaults() {
    Config c;
    c.data_dir = default_data_dir();
    c.https_port = kDefaultHttpsPort;
    c.udp_port = kDefaultUdpPort;
    return c;
}

// Defaults are read from a fresh Config, so options given before --help do not change what is
// shown.
std::string help_text(const std::vector<Option>& opts) {
    const Config d = defaults();
    std::ostringstream out;
    out << "Usage: kestrelo-service [OPTION]...\n"
           "The local Kestrelo game service: HTTPS bootstrap and encrypted UDP sessions.\n"
           "Once listening it prints https_port=, udp_port=, cert= and pin= lines on standard output;\n"
           "it logs to standard error and stops cleanly on SIGINT or SIGTERM.\n\n";
    for (const auto& o : opts) {
        // Help starts in column 34. "  --signin-failures-per-address N" is 33 characters wide and
        // just fits with one space; a left part of 34 or more would push its help to the next
        // line, indented to the same column.
        std::string left = "  " + o.name + (o.arg.empty() ? "" : " " + o.arg);
        if (left.size() < 34) left.resize(34, ' ');
        else left += "\n" + std::string(34, ' ');
        out << left << o.help << " (default: " << o.shown(d) << ")\n";
    }
    // --help is not in the table, so its line is spaced by hand and must be adjusted if the column
    // width changes.
    out << "  --help                          this text\n\n"
           "Usage: kestrelo-service add-user --data-dir DIR --email ADDRESS [--name NAME] [--admin]\n"
           "Creates a member with a confirmed address; the password (8 to 20 characters) is read\n"
           "from standard input.\n";
    return out.str();
}

}  // namespace

// `args` must not include the program name, because the first element is already treated as an
// option. On success the action is left as CliResult initialises it.
CliResult parse_command_line(const std::vector<std::string>& args) {
    const auto opts = options();
    CliResult r;
    r.config = defaults();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inline_value = false;
        // Splits at the first '=' only, so `--lobby-notice=A|x=y` keeps "A|x=y" as its value.
        // Words that do not begin with "--" are left whole.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inline_value = true;
        }
        // Handled before the lookup and returned at once, so mistakes after it go unnoticed, while
        // a mistake before it has already ended the parse. `--help=x` counts too, as its value has
        // been cut off.
        if (name == "--help" || name == "-h") {
            r.action = CliResult::Action::help;
            r.message = help_text(opts);
            return r;
        }
        // Points into `opts`, which stays unchanged for the whole call. Names must match exactly;
        // shortened forms are not recognised.
        const Option* o = nullptr;
        for (const auto& candidate : opts)
            if (candidate.name == name) o = &candidate;
        // Stray words end up here as well: in `--no-rv yes` the flag takes no value, so "yes" is
        // looked up as an option and fails.
        if (!o) {
            r.action = CliResult::Action::error;
            r.message = "unknown option " + args[i] + " (try --help)";
            return r;
        }
        // Tests whether an '=' was given, not whether the value is empty, so `--no-rv=` is refused
        // too.
        if (o->arg.empty()) {
            if (inline_value) {
                r.action = CliResult::Action::error;
                r.message = name + " takes no value";
                return r;
            }
        } else if (!inline_value) {
            if (i + 1 >= args.size()) {
                r.action = CliResult::Action::error;
                r.message = name + " needs " + o->arg;
                return r;
            }
            // Advancing `i` keeps the value from being read as an option on the next pass. The
            // word is taken whatever it looks like, so `--host --help` sets the host to "--help".
            value = args[++i];
        }
        // Declared anew for each option, so a message always belongs to the setter that has just
        // failed.
        std::string error;
        if (!o->set(r.config, value, error)) {
            r.action = CliResult::Action::error;
            r.message = error.empty() ? "bad value for " + name + ": " + value : error;
            return r;
        }
    }
    return r;
}

}  // namespace service

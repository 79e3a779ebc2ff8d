#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hokm/bot_policy.h"
#include "service/clock.h"
#include "service/log.h"

namespace service {

// Argon2id's work for each password hash.
struct PasswordCost {
    std::uint32_t passes = 2;
    std::uint32_t memory_kib = 19456;  // 19 MiB
    std::uint32_t lanes = 1;
};

// Caps that hold under abuse. Each one is logged the first time it is hit.
struct Limits {
    std::size_t max_sessions = 20000;         // sessions held in memory; the least recently active goes first
    std::size_t max_devices_per_user = 16;    // the oldest device of a user is forgotten beyond this
    std::size_t max_tables = 5000;            // table streams
    std::size_t max_table_members = 64;       // sessions on one table stream
    std::size_t history_messages = 512;       // per stream: sent messages kept for "lost" requests
    std::size_t history_bytes = 1u << 20;     // per stream: bytes of those messages
    std::size_t pending_pieces = 2048;        // per stream: pieces of split messages kept
    std::size_t replay_window = 1024;         // per session: request counters remembered for resends
    std::size_t reply_bytes = 256u << 10;     // per session: bytes of stored replies
    // Replies and sent messages are kept only while a resend or a "lost" request can still ask for
    // them: as long as clients retry (four resend intervals) and this much longer for the network...
    std::int64_t resend_slack_ms = 8'000;
    // ...and beyond that while fewer than this many messages have followed them out (the chance that
    // all of them were lost too); 0 keeps everything the caps above allow.
    std::size_t keep_last_messages = 16;        // personal streams
    std::size_t keep_last_table_messages = 64;  // table streams
    std::uint32_t datagrams_per_second = 200; // per source address (burst of the same size)
    std::size_t max_sources = 65536;          // source addresses tracked by the rate limit
    std::size_t unknown_tags = 65536;         // stream tags storage did not know, remembered...
    std::int64_t unknown_tag_ms = 60'000;     // ...this long, so each costs one look-up
    std::uint32_t lost_per_second = 256;      // per session: datagrams resent for "lost" requests
    std::size_t max_datagram_bytes = 16384;   // inbound; longer datagrams are dropped
    std::size_t chunk_datagram_bytes = 1200;  // outbound; longer personal messages are split
    std::size_t https_threads = 8;            // HTTPS workers (connections do not hold one)
    std::size_t https_queue = 64;             // whole requests waiting for a worker; beyond: 503
    std::size_t https_connections = 8192;     // HTTPS connections open at once
    std::size_t https_per_address = 32;       // of them from one client address
    std::int64_t https_request_ms = 10'000;   // a request must be whole this long after it is awaited
    std::size_t https_body_bytes = 64u << 10; // request bodies
    std::int64_t session_idle_ms = 120'000;   // idle sessions drop their resend stores (not their window)
    std::int64_t session_ttl_ms = 30LL * 24 * 3600 * 1000;  // sessions unused this long are deleted
};

// One row of the stake table: titles in the three interface languages, then the numbers.
struct StakeRow {
    std::string title_en;
    std::string title_fa;   // pure Persian wording
    std::string title_far;  // common Farsi wording
    int win_score = 0;
    int lose_score = 0;  // positive
    int win_chips = 0;
    int entry_fee = 0;
};

std::vector<StakeRow> default_stake_table();
// The comma-separated text clients receive; titles must not contain commas (see validate_config).
std::string stake_table_text(const std::vector<StakeRow>& rows);
// One row per line, seven comma-separated fields; nullopt (with `error`) on any malformed line.
std::optional<std::vector<StakeRow>> parse_stake_table(const std::string& text, std::string& error);

// A kind of free game the lobby lists: its titles and the hands it is played to. Its scores and
// chips are those of stake row 0.
struct FreeGameKind {
    std::string title_en;
    std::string title_fa;
    std::string title_far;
    int hands = 1;
};

std::vector<FreeGameKind> default_free_games();

// What the service tells clients at bootstrap and sync, and what new users start with.
struct GameSettings {
    int udp_resend_time_s = 3;
    int udp_client_send_rate = 1;
    int send_copies = 1;            // copies of every datagram the service sends, for lossy links
    int app_min_version = 0;        // older clients get the "new version" server message
    int hokm_min_version = 0;
    int latest_client_version = 20; // `_v` at bootstrap: the newest client available
    std::string t_app_id;           // rewarded-video application id
    int rv_amount = 100;            // chips per rewarded video
    bool rv_open = true;            // false: rewarded videos are switched off
    int rv_min_version = 0;         // older clients are asked to update before a video
    std::string rv_zone_id = "kestrelo-rewarded";  // the video network's zone clients ask
    std::int64_t rv_min_watch_ms = 10'000;      // a claim sooner after its grant is refused
    std::int64_t rv_grant_ttl_ms = 3'600'000;   // a grant not claimed this long is gone
    std::int64_t rv_cooldown_ms = 300'000;      // between two credited videos
    int rv_daily_cap = 10;                      // credited videos per account and per device a day
    std::int64_t start_chips = 1000;
    int start_level = 1;
    std::string default_theme = "0000000000";
    std::vector<StakeRow> stake_table = default_stake_table();
    std::vector<FreeGameKind> free_games = default_free_games();

    // Quick play: a queue that opens a table of four at stake row 0.
    bool qplay_open = true;                   // false: quick play answers "switched off"
    std::int64_t qplay_silence_ms = 12'000;   // a queued player without keep-alive this long is dropped
    std::int64_t qplay_bot_wait_ms = 10'000;  // then bots fill the empty seats...
    std::int64_t qplay_bot_step_ms = 1'500;   // ...one at a time, this far apart
    int qplay_hands = 1;                      // hands to win a quick game (short games suit a queue)
    int qplay_turn_seconds = 15;              // seconds of a turn in a quick game
    std::int64_t bot_chips = 1'000'000;       // chips a new bot account starts with
    std::function<std::uint64_t()> table_seed;  // null = random decks and seats (tests fix them)
    // How well every table's bots play; unset: by the table's stake row (bot_strength_for).
    std::optional<hokm::Strength> bot_strength;

    // The lobby: its table list, table creation and join requests.
    int tables_page_rows = 20;                       // rows of one page of the table list
    std::uint32_t tables_created_per_window = 5;     // tables one user may create per window
    std::int64_t tables_created_window_ms = 600'000;
    std::string lobby_notice_title, lobby_notice_text;  // a notice atop the list's first page; empty: none
    std::int64_t join_request_ttl_ms = 300'000;      // a private table's join request stays pending this long
};

// Guests, members, their passwords and their mail.
struct AccountSettings {
    bool signup_open = true;                         // false: registration answers "try later"
    std::int64_t challenge_ttl_ms = 300'000;         // a picture challenge is good this long, once
    std::size_t max_challenges = 10'000;             // challenges held at once
    std::uint32_t challenges_per_address = 30;       // pictures per minute per client address
    std::uint32_t signin_failures_per_email = 5;     // failed sign-ins per window, then refused
    std::uint32_t signin_failures_per_address = 20;
    std::int64_t signin_window_ms = 900'000;
    std::int64_t confirm_ttl_ms = 48LL * 3600 * 1000;  // a registration waits this long for its confirmation
    std::int64_t reset_ttl_ms = 3'600'000;             // a reset link works this long
    std::int64_t reset_resend_ms = 600'000;            // one reset mail per account this often
    PasswordCost password_cost;
    std::string public_url;                // base of mail links; empty = the service's own HTTPS address
    std::string mail_from = "kestrelo@localhost";
    std::string smtp_url;                  // empty = an outbox folder in the data directory
    std::string smtp_user;
    std::string smtp_password;
    std::function<std::string()> challenge_text;  // null = random answers (tests fix them)
    int free_renames = 3;                  // name changes that cost nothing...
    std::int64_t rename_price = 500;       // ...then each one costs these chips
};

// The daily, weekly and monthly leagues: their calendar, how often the lists are rebuilt, prizes.
struct LeagueSettings {
    int utc_offset_minutes = 210;          // where the leagues' midnight falls (Tehran by default)
    int week_start = 6;                    // 0 Sunday ... 6 Saturday
    std::int64_t rebuild_ms = 30'000;      // current lists are rebuilt this often
    std::size_t list_size = 200;           // players per list in a snapshot
    std::size_t snapshots_kept = 8;        // older snapshots of each kind are deleted
    // Prizes in chips for places 1, 2, ... of a finished league, comma-separated.
    std::string prizes_day = "1000,600,400,200,200,100,100,100,100,100";
    std::string prizes_week = "5000,3000,2000,1000,1000,500,500,500,500,500";
    std::string prizes_month = "20000,12000,8000,4000,4000,2000,2000,2000,2000,2000";
};

// The numbers of a prize list ("1000,600,..."); nullopt unless every entry is a whole number >= 0.
std::optional<std::vector<std::int64_t>> parse_prize_list(const std::string& text);

struct Config {
    std::string data_dir;           // certificate, pin and database live here
    std::string host = "127.0.0.1"; // listening address for HTTPS and UDP
    int https_port = 0;             // 0 picks a free port
    int udp_port = 0;
    std::string advertise;          // "HOST" or "HOST:PORT" given to clients; empty = the listening one
    Limits limits;
    GameSettings game;
    AccountSettings accounts;
    LeagueSettings leagues;
    std::shared_ptr<const Clock> clock;  // null = the system clock
    LogFn log;                           // null = lines to stderr
    bool manual_io = false;              // no service threads for UDP: the caller pumps with poll()
};

// $XDG_DATA_HOME/kestrelo-service, else ~/.local/share/kestrelo-service.
std::string default_data_dir();

// Empty when the configuration can run; otherwise the first problem found.
std::string validate_config(const Config& config);

// A bare address fit for mail headers and the SMTP envelope (no spaces, brackets or separators).
bool mail_address_ok(const std::string& address);

}  // namespace service

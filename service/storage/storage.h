#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/bytes.h"
#include "service/storage/secret_hash.h"
#include "service/storage/sqlite_db.h"

namespace service {

using UserId = std::int64_t;
using DeviceId = std::int64_t;

struct User {
    UserId id = 0;
    std::string name;
    std::string email;  // empty for guests
    int level = 1;
    std::int64_t score = 0;
    std::int64_t chips = 0;
    bool admin = false;
    std::string theme = "0000000000";
    std::int64_t banned_until = 0;  // server ms; 0 none, -1 open-ended
    bool bot = false;               // a bot player's account: no devices, no sessions, never ranked
};

struct NewUser {
    std::string name;
    std::string email;
    int level = 1;
    std::int64_t score = 0;
    std::int64_t chips = 1000;
    bool admin = false;
    std::string theme = "0000000000";
    std::int64_t banned_until = 0;
};

// A UDP session as stored: enough to take its datagrams again after a restart.
struct SessionRow {
    std::int64_t seq = 0;  // grows with every session made; the newest of a device wins
    std::string sid;
    net::Bytes key;
    UserId user = 0;
    DeviceId device = 0;
    std::int64_t cc_high = 0;  // highest request counter taken; 0 none yet
    std::int64_t last_seen_ms = 0;
};

// The periodic save of a live session's moving parts.
struct SessionState {
    std::string sid;
    std::int64_t cc_high = 0;
    std::int64_t last_seen_ms = 0;
};

struct BootstrapRequest {
    UserId user = 0;
    SecretHash proof{};  // hash of the second secret the device holds
    SecretHash next{};   // hash of the one it proposes
    std::string sid;
    net::Bytes key;
    std::string device;
    std::string model;
    int client_version = 0;
    std::int64_t now_ms = 0;
};

struct BootstrapResult {
    enum class Outcome { accepted, unknown_user, refused, device_banned, user_banned, sid_taken };
    Outcome outcome = Outcome::refused;
    User user;
    SessionRow session;                 // when accepted
    std::vector<std::string> replaced;  // sids of the device's earlier sessions, now gone
};

// A device entering with fresh keys after proving itself another way (a picture challenge for a
// new guest, a password for a member).
struct EntryRequest {
    SecretHash secret{};  // hash of the second secret the device will hold
    std::string sid;
    net::Bytes key;
    std::string device;  // the device's own identifier; empty when it sent none
    std::string model;
    int client_version = 0;
    std::int64_t now_ms = 0;
    std::size_t max_devices = 16;
};

struct EntryResult {
    enum class Outcome { accepted, sid_taken, device_banned, unknown_user };
    Outcome outcome = Outcome::unknown_user;
    User user;
    SessionRow session;                 // when accepted
    std::vector<std::string> replaced;  // sids the entry made obsolete
};

// A member as sign-in finds them.
struct Member {
    User user;
    std::string password_hash;  // empty when the account has no password
};

// Where a guest's registration of an address stands.
struct SignupCheck {
    enum class State {
        open,            // nothing stands in the way (after begin_signup: accepted)
        already_member,  // this user has a confirmed address
        pending_self,    // this user's earlier registration waits for confirmation (`email`)
        email_member,    // the address belongs to a member
        email_pending,   // the address waits for another user's confirmation
        unknown_user,
    };
    State state = State::open;
    std::string email;
};

struct Confirmation {
    enum class Outcome { confirmed, unknown, email_taken };  // unknown: never issued, used or expired
    Outcome outcome = Outcome::unknown;
    UserId user = 0;
    std::string email;
};

struct NewMember {
    std::string email;
    std::string name;  // empty: "user" and the id
    std::string password_hash;
    bool admin = false;
};

// A game about to start: its players in seat order and who of them pays the entry fee.
struct NewGame {
    std::string table_id;
    std::uint64_t seed = 0;               // replays the game's decks
    std::vector<UserId> players;          // seat order
    std::vector<UserId> paying;           // the humans among them
    int stake_level = 0;
    std::int64_t entry_fee = 0;
    std::int64_t now_ms = 0;
};

struct GameStart {
    std::int64_t game_id = 0;        // 0 when refused
    std::vector<UserId> short_of_chips;  // who could not pay (then nothing was taken from anyone)
};

// One player's change of standing at the end of a game.
struct StandingChange {
    UserId user = 0;
    std::int64_t score_delta = 0;
    std::int64_t chips_delta = 0;
    int level = 1;  // the level after the game
    bool won = false;    // his side won (a game ended by agreement has no winner)
    int kots = 0;        // hands his side won seven to none
    int hakem_kots = 0;  // of those, hands where the other side held the trump
};

struct UserStats {
    std::int64_t wins = 0;
    std::int64_t kots = 0;
    std::int64_t hakem_kots = 0;
    int renames = 0;  // name changes made so far
};

struct RenameResult {
    enum class Outcome { renamed, not_member, name_taken, short_of_chips };
    Outcome outcome = Outcome::not_member;
    std::int64_t chips = 0;  // after the change
    int renames = 0;         // after the change
};

// A player's place in a league or ranking as the lists show it.
struct LeagueStanding {
    UserId user = 0;
    std::string name;
    int level = 1;
    std::int64_t score = 0;
    std::int64_t reached_ms = 0;
};

struct LeaguePlace {
    int place = 0;  // 1 is the best
    LeagueStanding standing;
};

struct LeagueCup {
    std::int64_t period = 0;
    int cup = 1;  // 1 gold, 2 silver, 3 bronze
    UserId user = 0;
    std::string name;
    int level = 1;
    std::int64_t awarded_ms = 0;
};

// A published list: 'C' the running leagues and the overall ranking, 'P' the finished leagues
// and the cups, with the prize lists of the finished leagues.
struct LeagueSnapshot {
    char kind = 'C';
    std::int64_t number = 0;
    std::string data;
    std::string award_day, award_week, award_month;
    std::int64_t created_ms = 0;
};

struct PrizeClaim {
    enum class Outcome { paid, already_paid, unknown_user };
    Outcome outcome = Outcome::unknown_user;
    std::int64_t chips = 0;  // after the claim
};

// A game as stored.
struct GameRow {
    std::int64_t id = 0;
    std::string table_id;
    std::uint64_t seed = 0;
    std::string players;  // user ids in seat order, comma-separated
    int stake_level = 0;
    std::int64_t entry_fee = 0;
    std::int64_t started_ms = 0;
    std::int64_t ended_ms = 0;  // 0 while it runs
    std::string result;         // empty while it runs
};

// How rewarded videos are paid: what one brings, how long a grant must wait before its claim (the
// video's length), how long it lasts, the wait between two credits and the credits per day (a
// rolling 24 hours) for an account and for a device.
struct AdPolicy {
    std::int64_t amount = 100;
    std::int64_t min_watch_ms = 10'000;
    std::int64_t grant_ttl_ms = 3'600'000;
    std::int64_t cooldown_ms = 300'000;
    int daily_cap = 10;
};

// An ad request: a grant (its token), or how long the user must still wait.
struct AdGrant {
    std::string token;      // empty: not now
    std::int64_t wait_ms = 0;
};

// A claim of a watched video.
struct AdClaim {
    enum class Outcome { credited, no_grant, used, expired, too_early, must_wait };
    Outcome outcome = Outcome::no_grant;
    std::int64_t wait_ms = 0;  // until the next video may be asked for
    std::int64_t chips = 0;    // the balance after the claim (credited)
};

// The service's database: SQLite in WAL mode with full syncs, so a commit that returned survives a
// kill at any moment. Every method is one transaction; all are safe to call from any thread.
class Storage {
public:
    // Opens (creating and migrating) "kestrelo.db" in `data_dir`. Throws StorageError.
    static std::unique_ptr<Storage> open(const std::string& data_dir);
    ~Storage();

    int schema_version();
    bool integrity_ok();

    UserId create_user(const NewUser& user, std::int64_t now_ms);
    std::optional<User> find_user(UserId id);
    void set_user_ban(UserId id, std::int64_t banned_until);
    // The user's own theme (a theme text the caller has checked); false for an unknown user.
    bool set_user_theme(UserId id, const std::string& theme);

    // Registers a device holding the second secret whose hash is given; beyond `max_devices` the
    // least recently seen devices of the user are forgotten (with their sessions).
    DeviceId add_device(UserId user, const SecretHash& secret, const std::string& device, const std::string& model,
                        std::int64_t now_ms, std::size_t max_devices);
    void set_device_ban(DeviceId id, bool banned);

    // The bootstrap of a returning device: the proof must match the device's current second secret or
    // the one before it (whose successor's reply may have been lost); then the proposed secret becomes
    // current, the proof becomes the one before, and the new session replaces the device's others.
    BootstrapResult bootstrap(const BootstrapRequest& request);

    // A new guest (named "guest" and its id) with its first device and session.
    EntryResult create_guest(const NewUser& guest, const EntryRequest& request);
    // A member's device after sign-in: the device with the same identifier gets the new second
    // secret (the one it held becomes the one before, as at bootstrap) and the new session
    // replaces its others; an unknown identifier is a new device.
    EntryResult enter_member(UserId user, const EntryRequest& request);

    std::optional<Member> find_member(const std::string& email);
    bool is_member(UserId user);
    // A confirmed member with a password, made by the operator. nullopt when the address is taken
    // (by a member or a registration waiting for confirmation).
    std::optional<UserId> create_member(const NewMember& member, const NewUser& defaults, std::int64_t now_ms);

    // Registration of a guest: check_signup only looks; begin_signup looks again and, when the
    // way is open, keeps the registration until `expires_ms` or its confirmation.
    SignupCheck check_signup(UserId user, const std::string& email, std::int64_t now_ms);
    SignupCheck begin_signup(UserId user, const std::string& email, const std::string& password_hash,
                             const SecretHash& token, std::int64_t now_ms, std::int64_t expires_ms);
    void cancel_signup(UserId user, const SecretHash& token);
    // The guest becomes a member with the registered address and password, keeping everything else.
    Confirmation confirm_signup(const SecretHash& token, std::int64_t now_ms);

    // Password resets: a new token replaces the user's earlier ones, unless one was issued less
    // than `resend_after_ms` ago (then false).
    bool begin_reset(UserId user, const SecretHash& token, std::int64_t now_ms, std::int64_t expires_ms,
                     std::int64_t resend_after_ms);
    void cancel_reset(const SecretHash& token);
    std::optional<UserId> reset_user(const SecretHash& token, std::int64_t now_ms);
    // Sets the password and uses up every reset token of the user; nullopt when the token is gone.
    std::optional<UserId> finish_reset(const SecretHash& token, const std::string& password_hash, std::int64_t now_ms);

    // Bots: accounts without devices or sessions.
    UserId create_bot(const std::string& name, int level, std::int64_t chips, std::int64_t now_ms);
    // Up to `n` bots, none of those in `busy`, least recently made first.
    std::vector<User> idle_bots(const std::vector<UserId>& busy, std::size_t n);
    std::vector<std::string> bot_names();
    // Human players by score, best first: bots never appear in lists of players.
    std::vector<User> humans_by_score(std::size_t limit);

    // Takes the entry fee from every paying player and records the game, in one transaction: all
    // of it or none of it (short_of_chips says who could not pay).
    GameStart start_game(const NewGame& game);
    // Applies the players' changes of standing and ends the game with `result`, in one
    // transaction; false (and nothing changed) when the game is unknown or already ended.
    bool finish_game(std::int64_t game_id, const std::vector<StandingChange>& changes, const std::string& result,
                     std::int64_t now_ms);
    std::optional<GameRow> find_game(std::int64_t game_id);
    // Games a stopped service left open (it was killed while they ran) end as if by the players'
    // agreement: every human gets his entry fee back, nobody's score changes. One transaction.
    struct OpenGamesEnded {
        int games = 0;
        int refunds = 0;           // entry fees given back
        std::int64_t chips = 0;    // given back in all
    };
    OpenGamesEnded end_open_games(const std::string& result, std::int64_t now_ms);

    // --- profiles (storage_profiles.cpp) ---------------------------------------------------------
    // What a profile shows beyond the user row; nullopt for an unknown user.
    std::optional<UserStats> user_stats(UserId user);
    // A member's new name and its price in one transaction (see RenameResult). `price` is what this
    // change costs once the user's free ones are used up.
    RenameResult rename_user(UserId user, const std::string& name, int free_renames, std::int64_t price);
    // The member's password hash; empty for a guest or an unknown user.
    std::string password_hash(UserId user);
    bool set_password(UserId user, const std::string& password_hash);

    // --- leagues (storage_leagues.cpp) -----------------------------------------------------------
    // Everyone who won in [from_ms, to_ms): the sum of his wins' scores, best first (ties: who
    // reached his score last, then the lower id).
    std::vector<LeagueStanding> league_standings(std::int64_t from_ms, std::int64_t to_ms);
    // Humans who have finished a game, by score (ties: who reached it last, then the lower id).
    std::vector<LeagueStanding> overall_standings();
    // The period a league kind closed last; nullopt before the first.
    std::optional<std::int64_t> league_closed(int kind);
    // Closes `period` of league `kind` in one transaction: its places, cups for places 1 to 3
    // (awarded at `cup_ms`), and the kind's last closed period.
    void close_league(int kind, std::int64_t period, const std::vector<LeagueStanding>& places, std::int64_t cup_ms);
    // The places of a closed league, best first.
    std::vector<LeaguePlace> league_places(int kind, std::int64_t period);
    // Every cup of a kind, newest first.
    std::vector<LeagueCup> league_cups(int kind);
    // Publishes a snapshot under the next number of its kind, keeping the newest `keep`.
    std::int64_t add_league_snapshot(const LeagueSnapshot& snapshot, std::size_t keep);
    std::optional<LeagueSnapshot> league_snapshot(char kind, std::int64_t number);
    std::optional<LeagueSnapshot> latest_league_snapshot(char kind);
    // Pays `award` chips for the user's place in a closed league, at most once per user and league,
    // in one transaction.
    PrizeClaim claim_league_prize(int kind, std::int64_t period, UserId user, std::int64_t award, std::int64_t now_ms);

    // Rewarded videos, each one transaction. A new grant replaces the user's unused ones; a claim
    // uses its grant up whatever the outcome and credits only within the waits and caps.
    AdGrant ad_grant(UserId user, DeviceId device, const std::string& token, const AdPolicy& policy, std::int64_t now_ms);
    AdClaim ad_claim(UserId user, DeviceId device, const std::string& token, const AdPolicy& policy, std::int64_t now_ms);
    // How long the user (on this device) must wait before the next video; 0 now.
    std::int64_t ad_wait(UserId user, DeviceId device, const AdPolicy& policy, std::int64_t now_ms);

    // Administrators' figures: people with an account of any kind (bots not counted).
    std::int64_t count_people();
    // The client version the session bootstrapped with; nullopt for an unknown session.
    std::optional<int> session_client_version(const std::string& sid);

    std::optional<SessionRow> find_session(const std::string& sid);
    void save_session_states(const std::vector<SessionState>& states);
    // Deletes sessions last seen before `before_ms`; returns how many.
    int delete_idle_sessions(std::int64_t before_ms);

private:
    explicit Storage(const std::string& path);
    // Inside a transaction: the new session of `device`, replacing the device's others.
    SessionRow add_session(const EntryRequest& r, UserId user, std::int64_t device, std::vector<std::string>& replaced);
    // Inside a transaction: forgets the user's least recently seen devices beyond `max`.
    void trim_devices(UserId user, std::size_t max, std::vector<std::string>& replaced);
    // A new device of `user` holding the request's second secret; its id.
    std::int64_t add_device(UserId user, const EntryRequest& r);
    bool sid_in_use(const std::string& sid);
    // Inside finish_game's transaction: the players' wins and kots, and a league row per win.
    void record_game_for_leagues(std::int64_t game_id, const std::vector<StandingChange>& changes, std::int64_t now_ms);
    // Inside a transaction: the wait before the next credit for the user and the device.
    std::int64_t ad_wait_locked(UserId user, DeviceId device, const AdPolicy& policy, std::int64_t now_ms);
    std::mutex mu_;
    Db db_;
    // Session lookups sit on the UDP path: a connection of their own reads beside a commit in
    // progress (WAL) instead of waiting for its sync.
    std::mutex read_mu_;
    std::unique_ptr<Db> reader_;
};

}  // namespace service

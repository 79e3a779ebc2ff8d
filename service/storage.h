#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/bytes.h"
#include "service/secret_hash.h"
#include "service/sqlite_db.h"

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

    // Registers a device holding the second secret whose hash is given; beyond `max_devices` the
    // least recently seen devices of the user are forgotten (with their sessions).
    DeviceId add_device(UserId user, const SecretHash& secret, const std::string& device, const std::string& model,
                        std::int64_t now_ms, std::size_t max_devices);
    void set_device_ban(DeviceId id, bool banned);

    // The bootstrap of a returning device: the proof must match the device's current second secret or
    // the one before it (whose successor's reply may have been lost); then the proposed secret becomes
    // current, the proof becomes the one before, and the new session replaces the device's others.
    BootstrapResult bootstrap(const BootstrapRequest& request);

    std::optional<SessionRow> find_session(const std::string& sid);
    void save_session_states(const std::vector<SessionState>& states);
    // Deletes sessions last seen before `before_ms`; returns how many.
    int delete_idle_sessions(std::int64_t before_ms);

private:
    explicit Storage(const std::string& path);
    std::mutex mu_;
    Db db_;
    // Session lookups sit on the UDP path: a connection of their own reads beside a commit in
    // progress (WAL) instead of waiting for its sync.
    std::mutex read_mu_;
    std::unique_ptr<Db> reader_;
};

}  // namespace service

#include "service/storage/schema.h"

#include <string>

#include "service/storage/storage_rewards.h"

namespace service {

// New steps go at the end. A database already past a step does not run it again, so an edit to an
// old entry reaches only databases still below it, and an insertion in the middle shifts what
// stored versions mean. Some constraints carry behaviour: device_id UNIQUE in sessions gives a
// device at most one session, the nullable UNIQUE email lets many guests hold NULL while equal
// addresses clash, AUTOINCREMENT keeps ids from being reused, and ON DELETE CASCADE removes
// dependent rows when the connection has foreign keys on.
const std::vector<std::string_view>& schema_migrations() {
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid. The entries are views: text added here has to outlive the vector, as string literals
    // do.
    static const std::vector<std::string_view> kMigrations = {
        // 0 -> 1: accounts, their devices and the UDP sessions adopted at bootstrap.
        R"sql(
CREATE TABLE users (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  name          TEXT    NOT NULL,
  email         TEXT    UNIQUE,
  password_hash TEXT,
  level         INTEGER NOT NULL DEFAULT 1,
  score         INTEGER NOT NULL DEFAULT 0,
  chips         INTEGER NOT NULL DEFAULT 0,
  admin         INTEGER NOT NULL DEFAULT 0,
  theme         TEXT    NOT NULL DEFAULT '0000000000',
  banned_until  INTEGER NOT NULL DEFAULT 0,
  created_ms    INTEGER NOT NULL
);
CREATE TABLE devices (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id       INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device        TEXT    NOT NULL DEFAULT '',
  model         TEXT    NOT NULL DEFAULT '',
  secret_hash   BLOB    NOT NULL,
  previous_hash BLOB,
  banned        INTEGER NOT NULL DEFAULT 0,
  created_ms    INTEGER NOT NULL,
  last_seen_ms  INTEGER NOT NULL
);
CREATE INDEX devices_by_user ON devices(user_id);
CREATE TABLE sessions (
  id             INTEGER PRIMARY KEY AUTOINCREMENT,
  sid            TEXT    NOT NULL UNIQUE,
  device_id      INTEGER NOT NULL UNIQUE REFERENCES devices(id) ON DELETE CASCADE,
  user_id        INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  key            BLOB    NOT NULL,
  client_version INTEGER NOT NULL DEFAULT 0,
  cc_high        INTEGER NOT NULL DEFAULT 0,
  created_ms     INTEGER NOT NULL,
  last_seen_ms   INTEGER NOT NULL
);
CREATE INDEX sessions_by_last_seen ON sessions(last_seen_ms);
)sql",
        // 1 -> 2: guests registering an e-mail address, password resets, devices found by their
        // identifier at sign-in.
        R"sql(
CREATE TABLE signups (
  user_id       INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  email         TEXT    NOT NULL UNIQUE,
  password_hash TEXT    NOT NULL,
  token_hash    BLOB    NOT NULL UNIQUE,
  created_ms    INTEGER NOT NULL,
  expires_ms    INTEGER NOT NULL
);
CREATE INDEX signups_by_expiry ON signups(expires_ms);
CREATE TABLE password_resets (
  token_hash BLOB    PRIMARY KEY,
  user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_ms INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL
);
CREATE INDEX password_resets_by_user ON password_resets(user_id);
CREATE INDEX devices_by_user_device ON devices(user_id, device);
)sql",
        // 2 -> 3: bot players have accounts of their own kind; games with their players, seed and
        // result.
        R"sql(
ALTER TABLE users ADD COLUMN is_bot INTEGER NOT NULL DEFAULT 0;
CREATE INDEX users_by_kind_score ON users(is_bot, score);
CREATE TABLE games (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  table_id    TEXT    NOT NULL,
  seed        INTEGER NOT NULL,
  players     TEXT    NOT NULL,
  stake_level INTEGER NOT NULL,
  entry_fee   INTEGER NOT NULL,
  started_ms  INTEGER NOT NULL,
  ended_ms    INTEGER,
  result      TEXT
);
CREATE INDEX games_by_table ON games(table_id);
)sql",
        // 3 -> 4: rewarded videos: one row per grant the service gave, credited at most once.
        kRewardsMigration,
        // 4 -> 5: what a profile shows (wins, kots, renames, when a game last changed the standing)
        // and the leagues: a row per win, the places of finished leagues, their cups and claimed
        // prizes, and the published lists.
        R"sql(
ALTER TABLE users ADD COLUMN renames INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN wins INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN kots INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN hakem_kots INTEGER NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN score_ms INTEGER;
CREATE INDEX users_by_lower_name ON users(lower(name));
CREATE TABLE league_wins (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id INTEGER NOT NULL,
  score   INTEGER NOT NULL,
  won_ms  INTEGER NOT NULL
);
CREATE INDEX league_wins_by_time ON league_wins(won_ms);
CREATE TABLE league_places (
  kind       INTEGER NOT NULL,
  period     INTEGER NOT NULL,
  place      INTEGER NOT NULL,
  user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  score      INTEGER NOT NULL,
  reached_ms INTEGER NOT NULL,
  PRIMARY KEY (kind, period, place)
);
CREATE INDEX league_places_by_user ON league_places(user_id, kind, period);
CREATE TABLE league_cups (
  kind       INTEGER NOT NULL,
  period     INTEGER NOT NULL,
  cup        INTEGER NOT NULL,
  user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  awarded_ms INTEGER NOT NULL,
  PRIMARY KEY (kind, period, cup)
);
CREATE TABLE league_claims (
  kind       INTEGER NOT NULL,
  period     INTEGER NOT NULL,
  user_id    INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  award      INTEGER NOT NULL,
  claimed_ms INTEGER NOT NULL,
  PRIMARY KEY (kind, period, user_id)
);
CREATE TABLE league_closed (
  kind   INTEGER PRIMARY KEY,
  period INTEGER NOT NULL
);
CREATE TABLE league_snapshots (
  kind        TEXT    NOT NULL,
  number      INTEGER NOT NULL,
  data        TEXT    NOT NULL,
  award_day   TEXT    NOT NULL DEFAULT '',
  award_week  TEXT    NOT NULL DEFAULT '',
  award_month TEXT    NOT NULL DEFAULT '',
  created_ms  INTEGER NOT NULL,
  PRIMARY KEY (kind, number)
);
)sql",
    };
    return kMigrations;
}

// With the five steps above, a new file reads version 0 and runs entries 0 to 4; one at version 3
// runs entries 3 and 4 and returns 5; one at 5 runs nothing.
int migrate(Db& db, const std::vector<std::string_view>& migrations) {
    // The statement is finalised when the lambda returns, so no read is left open when the next
    // transaction begins.
    auto version = [&] {
        auto st = db.prepare("PRAGMA user_version");
        st.step();
        return static_cast<int>(st.i64(0));
    };
    int v = version();
    // A stored 6 against five entries stops here, before any script runs.
    if (v > static_cast<int>(migrations.size()))
        throw StorageError("database schema version " + std::to_string(v) + " is newer than this service (" +
                           std::to_string(migrations.size()) + ")");
    while (v < static_cast<int>(migrations.size())) {
        Transaction tx(db);
        db.exec(migrations[static_cast<std::size_t>(v)]);
        db.exec("PRAGMA user_version = " + std::to_string(v + 1));
        tx.commit();
        v = version();
    }
    return v;
}

}  // namespace service

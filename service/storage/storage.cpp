/*
 * Keeps users, devices and UDP sessions in SQLite and decides whether a returning device may open
 * a new session. The methods here that use db_ hold mu_, and the writing ones declare their
 * Transaction after the lock, so commit or rollback finishes before the mutex is released.
 * find_session goes through reader_ under read_mu_ instead. A session made in bootstrap is looked
 * up by sid, has its counter and last-seen time saved in batches, and is deleted when idle, when
 * replaced or when its device row goes.
 */
#include "service/storage/storage.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "service/file_util.h"
#include "service/storage/schema.h"
#include "service/storage/storage_rows.h"

namespace service {

using rows::kUserColumns;
using rows::read_user;
using rows::to_hash;

namespace {

std::string database_path(const std::string& data_dir) {
    ensure_private_dir(data_dir);
    const std::string path = (std::filesystem::path(data_dir) / "kestrelo.db").string();
    // Created owner-only before SQLite makes its WAL files, which copy the mode: sessions hold keys.
    if (!std::filesystem::exists(path)) {
        // SQLite takes an empty file as a new database. The existence check matters, since this
        // write would replace a database already there.
        write_file_atomic(path, {}, 0600);
    }
    ::chmod(path.c_str(), 0600);
    return path;
}

}  // namespace

std::unique_ptr<Storage> Storage::open(const std::string& data_dir) {
    return std::unique_ptr<Storage>(new Storage(database_path(data_dir)));
}

Storage::Storage(const std::string& path) : db_(path) {
    // WAL mode is stored in the file, while synchronous and foreign_keys hold per connection and
    // must be set at each open. Without foreign_keys the cascades that remove a device's sessions
    // would not run.
    db_.exec("PRAGMA journal_mode = WAL");
    db_.exec("PRAGMA synchronous = FULL");
    db_.exec("PRAGMA foreign_keys = ON");
    migrate(db_, schema_migrations());
    // Opened after migrate, so it finds the file in WAL mode with the tables in place.
    reader_ = std::make_unique<Db>(path);
    reader_->exec("PRAGMA query_only = ON");
}

Storage::~Storage() = default;

int Storage::schema_version() {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("PRAGMA user_version");
    st.step();
    return static_cast<int>(st.i64(0));
}

bool Storage::integrity_ok() {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("PRAGMA integrity_check");
    // An intact database gives the single row "ok"; otherwise the rows describe problems.
    return st.step() && st.text(0) == "ok";
}

UserId Storage::create_user(const NewUser& u, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    auto st = db_.prepare(
        "INSERT INTO users (name, email, level, score, chips, admin, theme, banned_until, created_ms) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, u.name);
    // Guests store NULL because email is UNIQUE: a second empty string would be rejected, while
    // NULLs do not clash.
    if (u.email.empty())
        st.bind_null(2);
    else
        st.bind(2, u.email);
    st.bind(3, std::int64_t{u.level}).bind(4, u.score).bind(5, u.chips).bind(6, std::int64_t{u.admin ? 1 : 0});
    st.bind(7, u.theme).bind(8, u.banned_until).bind(9, now_ms);
    st.run();
    const UserId id = db_.last_insert_id();
    tx.commit();
    return id;
}

std::optional<User> Storage::find_user(UserId id) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare(kUserColumns);
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return read_user(st);
}

void Storage::set_user_ban(UserId id, std::int64_t banned_until) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare("UPDATE users SET banned_until = ? WHERE id = ?").bind(1, banned_until).bind(2, id).run();
    tx.commit();
}

bool Storage::set_user_theme(UserId id, const std::string& theme) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    // A bot's id matches no row and so returns false like an unknown one. SQLite counts matched
    // rows, so setting the theme already held returns true.
    db_.prepare("UPDATE users SET theme = ? WHERE id = ? AND is_bot = 0").bind(1, theme).bind(2, id).run();
    const bool changed = db_.changes() > 0;
    tx.commit();
    return changed;
}

DeviceId Storage::add_device(UserId user, const SecretHash& secret, const std::string& device, const std::string& model,
                             std::int64_t now_ms, std::size_t max_devices) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    auto ins = db_.prepare(
        "INSERT INTO devices (user_id, device, model, secret_hash, created_ms, last_seen_ms) VALUES (?, ?, ?, ?, ?, ?)");
    ins.bind(1, user).bind(2, device).bind(3, model).bind(4, net::ByteView(secret)).bind(5, now_ms).bind(6, now_ms);
    ins.run();
    const DeviceId id = db_.last_insert_id();
    // The new row counts towards the limit. With max_devices 16 and 17 rows, the one with the
    // oldest last_seen_ms goes, or the lower id on equal times, and its session follows by
    // cascade.
    db_.prepare(
           "DELETE FROM devices WHERE user_id = ?1 AND id NOT IN "
           "(SELECT id FROM devices WHERE user_id = ?1 ORDER BY last_seen_ms DESC, id DESC LIMIT ?2)")
        .bind(1, user)
        .bind(2, static_cast<std::int64_t>(max_devices))
        .run();
    tx.commit();
    return id;
}

void Storage::set_device_ban(DeviceId id, bool banned) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare("UPDATE devices SET banned = ? WHERE id = ?").bind(1, std::int64_t{banned ? 1 : 0}).bind(2, id).run();
    tx.commit();
}

// Checks run from user to proof to bans to sid, and an early return rolls back the open
// transaction with nothing written. out.user is filled for every outcome except unknown_user.
BootstrapResult Storage::bootstrap(const BootstrapRequest& r) {
    using Outcome = BootstrapResult::Outcome;
    std::lock_guard lock(mu_);
    BootstrapResult out;
    Transaction tx(db_);
    {
        auto st = db_.prepare(kUserColumns);
        st.bind(1, r.user);
        if (!st.step()) {
            out.outcome = Outcome::unknown_user;
            return out;
        }
        out.user = read_user(st);
    }

    // Every device of the user is compared in full, so the time taken does not tell which matched.
    DeviceId match = 0;
    bool banned = false;
    {
        auto st = db_.prepare("SELECT id, secret_hash, previous_hash, banned FROM devices WHERE user_id = ?");
        st.bind(1, r.user);
        while (st.step()) {
            const bool current = hashes_equal(to_hash(st.blob(1)), r.proof);
            const bool previous = !st.is_null(2) && hashes_equal(to_hash(st.blob(2)), r.proof);
            if ((current || previous) && match == 0) {
                match = st.i64(0);
                banned = st.i64(3) != 0;
            }
        }
    }
    if (match == 0) {
        out.outcome = Outcome::refused;
        return out;
    }
    if (banned) {
        out.outcome = Outcome::device_banned;
        return out;
    }
    // -1 is tested apart because it is below any current time. A ban until 5000 still holds at
    // 4999 and is over at 5000.
    if (out.user.banned_until == -1 || out.user.banned_until > r.now_ms) {
        out.outcome = Outcome::user_banned;
        return out;
    }
    {
        auto st = db_.prepare("SELECT device_id FROM sessions WHERE sid = ?");
        st.bind(1, r.sid);
        // The same device may repeat its own sid, as in a retry; its old row is deleted below.
        if (st.step() && st.i64(0) != match) {
            out.outcome = Outcome::sid_taken;
            return out;
        }
    }
    {
        auto st = db_.prepare("SELECT sid FROM sessions WHERE device_id = ?");
        st.bind(1, match);
        while (st.step())
            if (st.text(0) != r.sid) out.replaced.push_back(st.text(0));
    }
    // Has to precede the INSERT, since device_id and sid are both UNIQUE.
    db_.prepare("DELETE FROM sessions WHERE device_id = ?").bind(1, match).run();
    // Storing the proof as the previous hash lets a device retry after a lost reply. Holding A and
    // proposing B leaves current B, previous A; if the reply is lost, proof A still matches, and
    // proposing C leaves current C, previous A, so B is dropped.
    db_.prepare(
           "UPDATE devices SET previous_hash = ?, secret_hash = ?, device = ?, model = ?, last_seen_ms = ? "
           "WHERE id = ?")
        .bind(1, net::ByteView(r.proof))
        .bind(2, net::ByteView(r.next))
        .bind(3, r.device)
        .bind(4, r.model)
        .bind(5, r.now_ms)
        .bind(6, match)
        .run();
    db_.prepare(
           "INSERT INTO sessions (sid, device_id, user_id, key, client_version, cc_high, created_ms, last_seen_ms) "
           "VALUES (?, ?, ?, ?, ?, 0, ?, ?)")
        .bind(1, r.sid)
        .bind(2, match)
        .bind(3, r.user)
        .bind(4, net::ByteView(r.key))
        .bind(5, std::int64_t{r.client_version})
        .bind(6, r.now_ms)
        .bind(7, r.now_ms)
        .run();
    out.session = SessionRow{db_.last_insert_id(), r.sid, r.key, r.user, match, 0, r.now_ms};
    tx.commit();
    out.outcome = Outcome::accepted;
    return out;
}

std::optional<SessionRow> Storage::find_session(const std::string& sid) {
    std::lock_guard lock(read_mu_);
    // The column order must match the field order of SessionRow, which the return fills by
    // position.
    auto st = reader_->prepare("SELECT id, sid, key, user_id, device_id, cc_high, last_seen_ms FROM sessions WHERE sid = ?");
    st.bind(1, sid);
    if (!st.step()) return std::nullopt;
    return SessionRow{st.i64(0), st.text(1), st.blob(2), st.i64(3), st.i64(4), st.i64(5), st.i64(6)};
}

void Storage::save_session_states(const std::vector<SessionState>& states) {
    if (states.empty()) return;
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    // last_seen_ms does not move back: a stored 900 stays 900 when 800 is saved, while cc_high is
    // overwritten as given. A sid whose session is gone matches no row and is passed over.
    auto st = db_.prepare("UPDATE sessions SET cc_high = ?, last_seen_ms = max(last_seen_ms, ?) WHERE sid = ?");
    for (const auto& s : states) {
        st.bind(1, s.cc_high).bind(2, s.last_seen_ms).bind(3, s.sid);
        st.run();
    }
    tx.commit();
}

int Storage::delete_idle_sessions(std::int64_t before_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    // A session last seen exactly at before_ms stays.
    db_.prepare("DELETE FROM sessions WHERE last_seen_ms < ?").bind(1, before_ms).run();
    const int n = db_.changes();
    tx.commit();
    return n;
}

}  // namespace service

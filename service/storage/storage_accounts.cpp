// Accounts in the database: guests entering, members signing in, registrations and resets.
#include <string>

#include "service/storage/storage.h"
#include "service/storage/storage_rows.h"

namespace service {
namespace {

using rows::read_user;

// Looks up one user by id and gives nullopt when there is no such row. It takes no lock, so the
// storage methods call it with mu_ already held and see their own uncommitted writes through it.
std::optional<User> user_row(Db& db, UserId id) {
    auto st = db.prepare(rows::kUserColumns);
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return read_user(st);
}

// True when a row in users already holds this address. It is compared as given, with no trimming
// or case folding here, so callers must pass the same form that was stored.
bool email_is_member(Db& db, const std::string& email) {
    auto st = db.prepare("SELECT 1 FROM users WHERE email = ?");
    st.bind(1, email);
    return st.step();
}

// An entry is dead from the very millisecond it expires: one with expires_ms 5000 is removed at
// now_ms 5000. The lookups use expires_ms > now, the exact opposite test, so purge and lookup
// agree on the boundary. When a caller's transaction is rolled back, the purge is undone with it.
void purge_expired(Db& db, std::int64_t now_ms) {
    db.prepare("DELETE FROM signups WHERE expires_ms <= ?").bind(1, now_ms).run();
    db.prepare("DELETE FROM password_resets WHERE expires_ms <= ?").bind(1, now_ms).run();
}

// Decides whether this user may sign up with this address. The order of the checks sets which
// answer wins when several apply: first the user's own state, then the address. Expiry is tested
// in the queries, so the answer is right even when no purge has run.
SignupCheck signup_state(Db& db, UserId user, const std::string& email, std::int64_t now_ms) {
    using State = SignupCheck::State;
    const auto u = user_row(db, user);
    if (!u) return {State::unknown_user, {}};
    if (!u->email.empty()) return {State::already_member, u->email};
    {
        auto st = db.prepare("SELECT email FROM signups WHERE user_id = ? AND expires_ms > ?");
        st.bind(1, user).bind(2, now_ms);
        // Returns the address of the signup already under way, which may differ from the one asked
        // for now.
        if (st.step()) return {State::pending_self, st.text(0)};
    }
    if (email_is_member(db, email)) return {State::email_member, email};
    {
        // The user's own live signup has returned above, so a row found here belongs to another
        // user who is holding the address.
        auto st = db.prepare("SELECT 1 FROM signups WHERE email = ? AND expires_ms > ?");
        st.bind(1, email).bind(2, now_ms);
        if (st.step()) return {State::email_pending, email};
    }
    return {State::open, email};
}

}  // namespace

bool Storage::sid_in_use(const std::string& sid) {
    auto st = db_.prepare("SELECT 1 FROM sessions WHERE sid = ?");
    st.bind(1, sid);
    return st.step();
}

// Gives the device a fresh session in place of those it had, so a device has one session at a
// time. The old sids are appended to replaced, which may already hold entries from trim_devices.
// The caller must hold mu_, have an open transaction and have checked that the sid is free.
SessionRow Storage::add_session(const EntryRequest& r, UserId user, std::int64_t device,
                                std::vector<std::string>& replaced) {
    {
        // The sids have to be read before the DELETE below, because afterwards nothing would tell
        // which sessions were dropped.
        auto st = db_.prepare("SELECT sid FROM sessions WHERE device_id = ?");
        st.bind(1, device);
        while (st.step()) replaced.push_back(st.text(0));
    }
    db_.prepare("DELETE FROM sessions WHERE device_id = ?").bind(1, device).run();
    db_.prepare(
           "INSERT INTO sessions (sid, device_id, user_id, key, client_version, cc_high, created_ms, last_seen_ms) "
           "VALUES (?, ?, ?, ?, ?, 0, ?, ?)")
        .bind(1, r.sid)
        .bind(2, device)
        .bind(3, user)
        .bind(4, net::ByteView(r.key))
        .bind(5, std::int64_t{r.client_version})
        .bind(6, r.now_ms)
        .bind(7, r.now_ms)
        .run();
    // The row is built from the values just inserted rather than read back, so a change to the
    // INSERT must be matched here.
    return SessionRow{db_.last_insert_id(), r.sid, r.key, user, device, 0, r.now_ms};
}

// Both timestamps start at the entry time, which places the new device first when trim_devices
// sorts by last use.
std::int64_t Storage::add_device(UserId user, const EntryRequest& r) {
    db_.prepare(
           "INSERT INTO devices (user_id, device, model, secret_hash, created_ms, last_seen_ms) VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, user)
        .bind(2, r.device)
        .bind(3, r.model)
        .bind(4, net::ByteView(r.secret))
        .bind(5, r.now_ms)
        .bind(6, r.now_ms)
        .run();
    return db_.last_insert_id();
}

// Keeps the user's max most recently seen devices and deletes the rest. With max 2 and devices
// last seen at 10, 20 and 30, the one seen at 10 goes. Equal times are settled by the higher id,
// so a device added in the same millisecond as another outranks it.
void Storage::trim_devices(UserId user, std::size_t max, std::vector<std::string>& replaced) {
    // The same subquery serves the SELECT and the DELETE, so the sids reported are those of
    // exactly the devices removed. Numbered parameters let ?1 be used twice with a single bind.
    const std::string keep =
        "(SELECT id FROM devices WHERE user_id = ?1 ORDER BY last_seen_ms DESC, id DESC LIMIT ?2)";
    {
        // Their sessions go with them (cascade); the hub must forget those too.
        auto st = db_.prepare("SELECT s.sid FROM sessions s JOIN devices d ON d.id = s.device_id "
                              "WHERE d.user_id = ?1 AND d.id NOT IN " + keep);
        st.bind(1, user).bind(2, static_cast<std::int64_t>(max));
        while (st.step()) replaced.push_back(st.text(0));
    }
    db_.prepare("DELETE FROM devices WHERE user_id = ?1 AND id NOT IN " + keep)
        .bind(1, user)
        .bind(2, static_cast<std::int64_t>(max))
        .run();
}

// Creates the user, the device and the session in one transaction, so a failure part way leaves no
// guest without a session. A taken sid returns before anything is written.
EntryResult Storage::create_guest(const NewUser& g, const EntryRequest& r) {
    using Outcome = EntryResult::Outcome;
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    EntryResult out;
    if (sid_in_use(r.sid)) {
        out.outcome = Outcome::sid_taken;
        return out;
    }
    db_.prepare(
           "INSERT INTO users (name, email, level, score, chips, admin, theme, banned_until, created_ms) "
           "VALUES ('', NULL, ?, ?, ?, 0, ?, 0, ?)")
        .bind(1, std::int64_t{g.level})
        .bind(2, g.score)
        .bind(3, g.chips)
        .bind(4, g.theme)
        .bind(5, r.now_ms)
        .run();
    const UserId id = db_.last_insert_id();
    // The name contains the id, which is known only after the insert, so the row starts with an
    // empty name. User 42 becomes guest42.
    db_.prepare("UPDATE users SET name = 'guest' || id WHERE id = ?").bind(1, id).run();
    const std::int64_t device = add_device(id, r);
    out.session = add_session(r, id, device, out.replaced);
    // Read back after the rename so that the result carries the final name. The row was inserted
    // in this transaction, which is why the optional is dereferenced without a test.
    out.user = *user_row(db_, id);
    tx.commit();
    out.outcome = Outcome::accepted;
    return out;
}

// Signs an existing user in, reusing the device row when the client names a known one and adding a
// row otherwise. An unknown user returns with the outcome EntryResult starts with. Each refusal
// comes before the first write.
EntryResult Storage::enter_member(UserId user, const EntryRequest& r) {
    using Outcome = EntryResult::Outcome;
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    EntryResult out;
    const auto u = user_row(db_, user);
    if (!u) return out;
    // Filled in before the ban and sid checks, so those refusals also carry the user.
    out.user = *u;
    // Zero stands for no known device and selects the branch that adds one below. An entry without
    // a device name skips the lookup and so gets a new row.
    std::int64_t device = 0;
    if (!r.device.empty()) {
        // Several rows may share a device name for one user; the most recently seen one is used,
        // and its ban flag alone decides.
        auto st = db_.prepare(
            "SELECT id, banned FROM devices WHERE user_id = ? AND device = ? ORDER BY last_seen_ms DESC, id DESC LIMIT 1");
        st.bind(1, user).bind(2, r.device);
        if (st.step()) {
            if (st.i64(1) != 0) {
                out.outcome = Outcome::device_banned;
                return out;
            }
            device = st.i64(0);
        }
    }
    if (sid_in_use(r.sid)) {
        out.outcome = Outcome::sid_taken;
        return out;
    }
    if (device != 0) {
        // SQL evaluates the right-hand sides against the old row, so previous_hash receives the
        // secret being replaced, not the new one. An empty model keeps the stored one.
        db_.prepare(
               "UPDATE devices SET previous_hash = secret_hash, secret_hash = ?1, "
               "model = CASE WHEN ?2 = '' THEN model ELSE ?2 END, last_seen_ms = ?3 WHERE id = ?4")
            .bind(1, net::ByteView(r.secret))
            .bind(2, r.model)
            .bind(3, r.now_ms)
            .bind(4, device)
            .run();
    } else {
        device = add_device(user, r);
        // Runs after the insert so that the new device counts towards the limit, and before
        // add_session so that sessions of trimmed devices are reported too.
        trim_devices(user, r.max_devices, out.replaced);
    }
    out.session = add_session(r, user, device, out.replaced);
    tx.commit();
    out.outcome = Outcome::accepted;
    return out;
}

std::optional<Member> Storage::find_member(const std::string& email) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT " + std::string(rows::kUserFields) +
                          ", coalesce(password_hash, '') FROM users WHERE email = ?");
    st.bind(1, email);
    if (!st.step()) return std::nullopt;
    // Columns count from zero, so index 10 is the password hash only while kUserFields lists
    // exactly ten columns. Adding a field there means changing this number. A missing hash arrives
    // as an empty string.
    return Member{read_user(st), st.text(10)};
}

// Membership means having an address: guests and bots are inserted with a NULL email.
bool Storage::is_member(UserId user) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT 1 FROM users WHERE id = ? AND email IS NOT NULL");
    st.bind(1, user);
    return st.step();
}

// Creates a member directly, without a confirmation step. Gives nullopt when the address belongs
// to a member or is held by a pending signup.
std::optional<UserId> Storage::create_member(const NewMember& m, const NewUser& d, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    purge_expired(db_, now_ms);
    if (email_is_member(db_, m.email)) return std::nullopt;
    {
        // No expiry test is needed, since the purge above has removed the dead signups within this
        // transaction.
        auto st = db_.prepare("SELECT 1 FROM signups WHERE email = ?");
        st.bind(1, m.email);
        if (st.step()) return std::nullopt;
    }
    db_.prepare(
           "INSERT INTO users (name, email, password_hash, level, score, chips, admin, theme, banned_until, created_ms) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)")
        .bind(1, m.name)
        .bind(2, m.email)
        .bind(3, m.password_hash)
        .bind(4, std::int64_t{d.level})
        .bind(5, d.score)
        .bind(6, d.chips)
        .bind(7, std::int64_t{m.admin ? 1 : 0})
        .bind(8, d.theme)
        .bind(9, now_ms)
        .run();
    const UserId id = db_.last_insert_id();
    if (m.name.empty()) db_.prepare("UPDATE users SET name = 'user' || id WHERE id = ?").bind(1, id).run();
    tx.commit();
    return id;
}

// Only a look: another call may take the address once the lock is released, so begin_signup runs
// the same checks again.
SignupCheck Storage::check_signup(UserId user, const std::string& email, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    return signup_state(db_, user, email, now_ms);
}

// Checks and inserts under one lock and transaction, so two users cannot both find the same
// address open. Any state but open is returned with nothing stored, and the purge is rolled back
// too.
SignupCheck Storage::begin_signup(UserId user, const std::string& email, const std::string& password_hash,
                                  const SecretHash& token, std::int64_t now_ms, std::int64_t expires_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    purge_expired(db_, now_ms);
    SignupCheck c = signup_state(db_, user, email, now_ms);
    if (c.state != SignupCheck::State::open) return c;
    db_.prepare(
           "INSERT INTO signups (user_id, email, password_hash, token_hash, created_ms, expires_ms) "
           "VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, user)
        .bind(2, email)
        .bind(3, password_hash)
        .bind(4, net::ByteView(token))
        .bind(5, now_ms)
        .bind(6, expires_ms)
        .run();
    tx.commit();
    return c;
}

// Matching the token as well as the user means a late cancel cannot remove a newer signup made
// with another token.
void Storage::cancel_signup(UserId user, const SecretHash& token) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare("DELETE FROM signups WHERE user_id = ? AND token_hash = ?").bind(1, user).bind(2, net::ByteView(token)).run();
    tx.commit();
}

// Turns a pending signup into membership by moving its address and password hash to the user's
// row. An unknown or expired token returns the Confirmation as it was constructed.
Confirmation Storage::confirm_signup(const SecretHash& token, std::int64_t now_ms) {
    using Outcome = Confirmation::Outcome;
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    purge_expired(db_, now_ms);
    Confirmation out;
    std::string password_hash;
    {
        auto st = db_.prepare("SELECT user_id, email, password_hash FROM signups WHERE token_hash = ?");
        st.bind(1, net::ByteView(token));
        if (!st.step()) return out;
        out.user = st.i64(0);
        out.email = st.text(1);
        password_hash = st.text(2);
    }
    // The signup is used up whatever follows, so the same token cannot be confirmed twice.
    db_.prepare("DELETE FROM signups WHERE user_id = ?").bind(1, out.user).run();
    const auto u = user_row(db_, out.user);
    if (!u || !u->email.empty() || email_is_member(db_, out.email)) {
        // Spent either way: the address went to someone else, or the user is a member already.
        tx.commit();
        // A user who already has this very address counts as confirmed. A vanished user, or one
        // with a different address, gets email_taken.
        out.outcome = u && u->email == out.email ? Outcome::confirmed : Outcome::email_taken;
        return out;
    }
    db_.prepare("UPDATE users SET email = ?, password_hash = ? WHERE id = ?")
        .bind(1, out.email)
        .bind(2, password_hash)
        .bind(3, out.user)
        .run();
    tx.commit();
    out.outcome = Outcome::confirmed;
    return out;
}

// Stores a reset token unless one was made too recently, in which case it returns false and the
// earlier token stays valid.
bool Storage::begin_reset(UserId user, const SecretHash& token, std::int64_t now_ms, std::int64_t expires_ms,
                          std::int64_t resend_after_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    purge_expired(db_, now_ms);
    {
        auto st = db_.prepare("SELECT 1 FROM password_resets WHERE user_id = ? AND created_ms > ?");
        // With now_ms 100000 and resend_after_ms 60000, a reset created after 40000 blocks a new
        // one, while one created at exactly 40000 does not.
        st.bind(1, user).bind(2, now_ms - resend_after_ms);
        if (st.step()) return false;
    }
    // Leaves the user with a single reset, so an older token stops working when a new one is
    // issued.
    db_.prepare("DELETE FROM password_resets WHERE user_id = ?").bind(1, user).run();
    db_.prepare("INSERT INTO password_resets (token_hash, user_id, created_ms, expires_ms) VALUES (?, ?, ?, ?)")
        .bind(1, net::ByteView(token))
        .bind(2, user)
        .bind(3, now_ms)
        .bind(4, expires_ms)
        .run();
    tx.commit();
    return true;
}

void Storage::cancel_reset(const SecretHash& token) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare("DELETE FROM password_resets WHERE token_hash = ?").bind(1, net::ByteView(token)).run();
    tx.commit();
}

// Reads the token without spending it, so it can be called repeatedly before finish_reset.
std::optional<UserId> Storage::reset_user(const SecretHash& token, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT user_id FROM password_resets WHERE token_hash = ? AND expires_ms > ?");
    st.bind(1, net::ByteView(token)).bind(2, now_ms);
    if (!st.step()) return std::nullopt;
    return st.i64(0);
}

// Looks the token up again instead of relying on an earlier reset_user, as it may have expired or
// been used since. The new hash and the removal of the user's resets commit together, which makes
// the token good for one use.
std::optional<UserId> Storage::finish_reset(const SecretHash& token, const std::string& password_hash,
                                            std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    UserId user = 0;
    {
        auto st = db_.prepare("SELECT user_id FROM password_resets WHERE token_hash = ? AND expires_ms > ?");
        st.bind(1, net::ByteView(token)).bind(2, now_ms);
        if (!st.step()) return std::nullopt;
        user = st.i64(0);
    }
    db_.prepare("UPDATE users SET password_hash = ? WHERE id = ?").bind(1, password_hash).bind(2, user).run();
    db_.prepare("DELETE FROM password_resets WHERE user_id = ?").bind(1, user).run();
    tx.commit();
    return user;
}

}  // namespace service

// What a profile shows, and a member's name and password changes.
#include <string>

#include "service/storage/storage.h"

namespace service {

// Looks up any user row, guests and bots included; empty means the id does not exist.
std::optional<UserStats> Storage::user_stats(UserId user) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT wins, kots, hakem_kots, renames FROM users WHERE id = ?");
    st.bind(1, user);
    if (!st.step()) return std::nullopt;
    return UserStats{st.i64(0), st.i64(1), st.i64(2), static_cast<int>(st.i64(3))};
}

// Checks run in a fixed order: membership, unchanged name, name taken, price. A refusal returns
// before the commit with nothing written, and for a member it still carries the current chips and
// rename count.
RenameResult Storage::rename_user(UserId user, const std::string& name, int free_renames, std::int64_t price) {
    std::lock_guard lock(mu_);
    using Outcome = RenameResult::Outcome;
    RenameResult out;
    Transaction tx(db_);
    std::string current;
    {
        auto st = db_.prepare("SELECT name, chips, renames FROM users WHERE id = ? AND email IS NOT NULL");
        st.bind(1, user);
        if (!st.step()) return out;  // not a member
        current = st.text(0);
        out.chips = st.i64(1);
        out.renames = static_cast<int>(st.i64(2));
    }
    if (name == current) {  // nothing changes, nothing is charged
        out.outcome = Outcome::renamed;
        return out;
    }
    {
        // Names are told apart without regard to case; the user's own may change its case.
        auto st = db_.prepare("SELECT 1 FROM users WHERE lower(name) = lower(?) AND id <> ?");
        st.bind(1, name).bind(2, user);
        if (st.step()) {
            out.outcome = Outcome::name_taken;
            return out;
        }
    }
    // `renames` counts changes already made. With 3 free, counts 0, 1 and 2 cost nothing and the
    // fourth change, at count 3, pays the price.
    const std::int64_t cost = out.renames < free_renames ? 0 : price;
    if (out.chips < cost) {
        out.outcome = Outcome::short_of_chips;
        return out;
    }
    // Name, charge and count change in one statement, so a charge cannot be stored without its
    // rename.
    db_.prepare("UPDATE users SET name = ?, chips = chips - ?, renames = renames + 1 WHERE id = ?")
        .bind(1, name)
        .bind(2, cost)
        .bind(3, user)
        .run();
    tx.commit();
    out.outcome = Outcome::renamed;
    out.chips -= cost;
    out.renames += 1;
    return out;
}

// An empty string covers an unknown id, a guest and a member with no hash stored, so callers have
// to treat empty as having no password.
std::string Storage::password_hash(UserId user) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT coalesce(password_hash, '') FROM users WHERE id = ? AND email IS NOT NULL");
    st.bind(1, user);
    return st.step() ? st.text(0) : std::string();
}

bool Storage::set_password(UserId user, const std::string& hash) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare("UPDATE users SET password_hash = ? WHERE id = ? AND email IS NOT NULL").bind(1, hash).bind(2, user).run();
    // Read before the delete below, whose own count would replace it. No row changed means the
    // user is unknown or has no email.
    if (db_.changes() == 0) return false;
    // A reset link sent before the change must not undo it.
    db_.prepare("DELETE FROM password_resets WHERE user_id = ?").bind(1, user).run();
    tx.commit();
    return true;
}

}  // namespace service

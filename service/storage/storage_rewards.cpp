// Rewarded videos in the database: grants, their one claim each, and the waits and daily caps the
// credited claims make.
#include <algorithm>
#include <vector>

#include "service/storage/storage.h"

namespace service {
namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// When the credits of one owner (a user or a device) allow the next one: after the cooldown from
// the last, and, with the cap reached in the last 24 hours, once enough of them are older than that.
template <class Id>
std::int64_t next_allowed(Statement& credits, const Id& id, const AdPolicy& p, std::int64_t now) {
    credits.bind(1, id).bind(2, now - kDayMs);
    std::vector<std::int64_t> times;  // oldest first
    while (credits.step()) times.push_back(credits.i64(0));
    credits.reset();
    if (times.empty()) return 0;
    std::int64_t at = times.back() + p.cooldown_ms;
    const auto cap = static_cast<std::size_t>(std::max(p.daily_cap, 0));
    if (times.size() >= cap) {
        const std::size_t must_age = times.size() - cap;  // this one leaves the window last
        at = std::max(at, (cap == 0 ? now : times[must_age]) + kDayMs);
    }
    return at;
}

// A device's own identifier, shared by every account on it; its row id when it sent none.
std::string device_key(Db& db, DeviceId device) {
    auto st = db.prepare("SELECT device FROM devices WHERE id = ?");
    st.bind(1, device);
    std::string key = st.step() ? st.text(0) : std::string();
    return key.empty() ? "#" + std::to_string(device) : key;
}

}  // namespace

std::int64_t Storage::ad_wait_locked(UserId user, DeviceId device_id, const AdPolicy& p, std::int64_t now) {
    const std::string device = device_key(db_, device_id);
    auto by_user = db_.prepare(
        "SELECT credited_ms FROM ad_grants WHERE user_id = ? AND credited_ms IS NOT NULL AND credited_ms > ? "
        "ORDER BY credited_ms");
    auto by_device = db_.prepare(
        "SELECT credited_ms FROM ad_grants WHERE device = ? AND credited_ms IS NOT NULL AND credited_ms > ? "
        "ORDER BY credited_ms");
    const std::int64_t at = std::max(next_allowed(by_user, user, p, now), next_allowed(by_device, device, p, now));
    return std::clamp<std::int64_t>(at - now, 0, kDayMs);
}

std::int64_t Storage::ad_wait(UserId user, DeviceId device, const AdPolicy& p, std::int64_t now) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    const std::int64_t wait = ad_wait_locked(user, device, p, now);
    tx.commit();
    return wait;
}

AdGrant Storage::ad_grant(UserId user, DeviceId device, const std::string& token, const AdPolicy& p, std::int64_t now) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    AdGrant out;
    out.wait_ms = ad_wait_locked(user, device, p, now);
    if (out.wait_ms > 0) {
        tx.commit();
        return out;
    }
    // One open grant per user: an earlier one nobody claimed is gone.
    db_.prepare("DELETE FROM ad_grants WHERE user_id = ? AND used_ms IS NULL").bind(1, user).run();
    db_.prepare("INSERT INTO ad_grants (token, user_id, device, created_ms, expires_ms) VALUES (?, ?, ?, ?, ?)")
        .bind(1, token)
        .bind(2, user)
        .bind(3, device_key(db_, device))
        .bind(4, now)
        .bind(5, now + p.grant_ttl_ms)
        .run();
    tx.commit();
    out.token = token;
    return out;
}

AdClaim Storage::ad_claim(UserId user, DeviceId device, const std::string& token, const AdPolicy& p, std::int64_t now) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    AdClaim out;
    auto grant = db_.prepare("SELECT created_ms, expires_ms, used_ms IS NOT NULL FROM ad_grants WHERE token = ? AND user_id = ?");
    grant.bind(1, token).bind(2, user);
    if (token.empty() || !grant.step()) {
        out.outcome = AdClaim::Outcome::no_grant;
    } else {
        const std::int64_t created = grant.i64(0), expires = grant.i64(1);
        const bool used = grant.i64(2) != 0;
        grant.reset();
        if (used) {
            out.outcome = AdClaim::Outcome::used;
        } else {
            // Whatever follows, this grant has had its one claim.
            db_.prepare("UPDATE ad_grants SET used_ms = ? WHERE token = ?").bind(1, now).bind(2, token).run();
            if (now > expires)
                out.outcome = AdClaim::Outcome::expired;
            else if (now - created < p.min_watch_ms)
                out.outcome = AdClaim::Outcome::too_early;
            else if (ad_wait_locked(user, device, p, now) > 0)
                out.outcome = AdClaim::Outcome::must_wait;
            else
                out.outcome = AdClaim::Outcome::credited;
        }
    }
    if (out.outcome == AdClaim::Outcome::credited) {
        db_.prepare("UPDATE users SET chips = chips + ? WHERE id = ?").bind(1, p.amount).bind(2, user).run();
        db_.prepare("UPDATE ad_grants SET credited_ms = ?, amount = ?, device = ? WHERE token = ?")
            .bind(1, now)
            .bind(2, p.amount)
            .bind(3, device_key(db_, device))
            .bind(4, token)
            .run();
    }
    auto chips = db_.prepare("SELECT chips FROM users WHERE id = ?");
    chips.bind(1, user);
    if (chips.step()) out.chips = chips.i64(0);
    chips.reset();
    out.wait_ms = ad_wait_locked(user, device, p, now);
    tx.commit();
    return out;
}

std::int64_t Storage::count_people() {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT count(*) FROM users WHERE is_bot = 0");
    return st.step() ? st.i64(0) : 0;
}

std::optional<int> Storage::session_client_version(const std::string& sid) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT client_version FROM sessions WHERE sid = ?");
    st.bind(1, sid);
    if (!st.step()) return std::nullopt;
    return static_cast<int>(st.i64(0));
}

}  // namespace service

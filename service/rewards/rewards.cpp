/*
 * Hands out one-time grants for rewarded videos and pays for them when they come back. Storage
 * decides both steps from the user, the device and a policy built from the settings for each call.
 * The code here makes the random token, applies the on/off switch and the minimum client version,
 * and turns the outcome into a reply. `ad_req` has to come first, since its reply carries the
 * grant that `ad_reward` claims.
 */
#include "service/rewards/rewards.h"

#include "service/secure_random.h"
#include "service/wire/hub.h"

namespace service {
namespace {

constexpr std::size_t kMaxGrantLength = 64;

// Whole seconds, rounded up: a client that waits `ttl` seconds is never early.
std::int64_t seconds_up(std::int64_t ms) { return (ms + 999) / 1000; }

// `zone_id` stays empty except in a granted `ad_req`, which overwrites it. A wait of 1 ms becomes
// a `ttl` of 1, and no wait stays 0.
net::OrderedJson answer(const char* part, int res, std::int64_t wait_ms) {
    return net::OrderedJson{{"part", part}, {"res", res}, {"zone_id", ""}, {"ttl", seconds_up(wait_ms)}};
}

const char* outcome_name(AdClaim::Outcome o) {
    switch (o) {
        case AdClaim::Outcome::credited: return "credited";
        case AdClaim::Outcome::no_grant: return "no grant";
        case AdClaim::Outcome::used: return "grant used already";
        case AdClaim::Outcome::expired: return "grant expired";
        case AdClaim::Outcome::too_early: return "too early";
        case AdClaim::Outcome::must_wait: return "inside the wait";
    }
    return "?";
}

}  // namespace

Rewards::Rewards(Storage& storage, const GameSettings& settings, LogFn log)
    : storage_(storage), settings_(settings), log_(std::move(log)) {}

AdPolicy Rewards::policy() const {
    AdPolicy p;
    p.amount = settings_.rv_amount;
    p.min_watch_ms = settings_.rv_min_watch_ms;
    p.grant_ttl_ms = settings_.rv_grant_ttl_ms;
    p.cooldown_ms = settings_.rv_cooldown_ms;
    p.daily_cap = settings_.rv_daily_cap;
    return p;
}

void Rewards::install(Hub& hub) {
    hub.handle("ad_req", [this](RequestContext& ctx) {
        if (!settings_.rv_open) return ctx.reply(answer("ad_req", 2, 0));
        // A session without a known version counts as version 0, so any minimum above 0 turns it
        // away.
        const int version = storage_.session_client_version(ctx.session.sid).value_or(0);
        if (version < settings_.rv_min_version) return ctx.reply(answer("ad_req", 4, 0));
        const std::string token = random_text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 24);
        const AdGrant g = storage_.ad_grant(ctx.session.user, ctx.session.device, token, policy(), ctx.now_ms);
        // An empty token means that no grant was made and `wait_ms` holds the wait.
        if (g.token.empty()) return ctx.reply(answer("ad_req", 3, g.wait_ms));
        net::OrderedJson a = answer("ad_req", 1, 0);
        a["zone_id"] = settings_.rv_zone_id;
        a["grant"] = g.token;
        ctx.reply(std::move(a));
    });
    hub.handle("ad_reward", [this](RequestContext& ctx) {
        std::string grant;
        net::field(ctx.request.body, "grant", grant);
        // An overlong grant is emptied, not answered at once, so it takes the same path through
        // storage as a missing one.
        if (grant.size() > kMaxGrantLength) grant.clear();
        const AdClaim c = storage_.ad_claim(ctx.session.user, ctx.session.device, grant, policy(), ctx.now_ms);
        // The exact reason goes to the log only; the client gets res 3 for each of them.
        if (c.outcome != AdClaim::Outcome::credited) {
            log_("rewarded video of user " + std::to_string(ctx.session.user) + " refused: " + outcome_name(c.outcome));
            return ctx.reply(answer("ad_reward", 3, c.wait_ms));
        }
        net::OrderedJson a = answer("ad_reward", 1, c.wait_ms);
        a["coin"] = c.chips;
        ctx.reply(std::move(a));
    });
}

}  // namespace service

/*
 * Answers the bootstrap form: it checks the shape of the fields, then the client version, then
 * lets storage judge the old secret, and maps the outcome to a `res` code. Malformed input returns
 * 400 before storage is touched. The session is handed to `ctx.adopt` only after storage has
 * accepted it, and the reply then carries the UDP address and game settings.
 */
#include "service/appup.h"

#include <charconv>
#include <optional>

#include "net/base64.h"
#include "service/secret_hash.h"

namespace service {
namespace {

constexpr std::size_t kMaxDeviceText = 256;
constexpr std::size_t kMinSecretBytes = 16;
constexpr std::size_t kMaxSecretBytes = 1024;

HttpReply result(int res, int status = 200, std::string data = {}) {
    HttpReply r;
    r.status = status;
    r.body.res = res;
    r.body.data = std::move(data);
    return r;
}

HttpReply bad(const std::string& what) { return result(1, 400, "bad request: " + what); }

// Each field at most once; nullopt when absent, `duplicate` set when repeated.
std::optional<std::string> one(const FormFields& form, std::string_view name, bool& duplicate) {
    // The scan runs on after a hit so that a repeat is noticed. The flag is set but never cleared
    // here, so one flag can serve a whole series of lookups.
    std::optional<std::string> v;
    for (const auto& [k, value] : form) {
        if (k != name) continue;
        if (v) duplicate = true;
        v = value;
    }
    return v;
}

// A "+" sent unencoded arrives as a space; base64 has no spaces, so this is safe to undo.
std::string base64_field(std::string s) {
    for (char& c : s)
        if (c == ' ') c = '+';
    return s;
}

template <class T>
bool whole_number(const std::string& s, T& out) {
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "12x".
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && !s.empty();
}

// The limits apply to the decoded bytes, not to the longer base64 text.
bool secret_ok(const std::string& s) {
    auto b = net::base64_decode(s);
    return b && b->size() >= kMinSecretBytes && b->size() <= kMaxSecretBytes;
}

}  // namespace

HttpReply appup(const FormFields& form, const AppupContext& ctx) {
    bool dup = false;
    const auto sid = one(form, "sid", dup);
    const auto u_id = one(form, "u_id", dup);
    const auto key = one(form, "key", dup);
    const auto key2 = one(form, "key2", dup);
    const auto key2_old = one(form, "key2_old", dup);
    const auto version = one(form, "_v", dup);
    const auto device = one(form, "d", dup);
    const auto model = one(form, "dm", dup);
    if (dup) return bad("repeated field");

    if (!sid) return bad("sid");
    const std::string sid_text = base64_field(*sid);
    const auto sid_bytes = net::base64_decode(sid_text);
    // 18 bytes make exactly 24 base64 characters (18 / 3 * 4) with no padding. The text itself
    // becomes the session id below, so both its length and its decoded size are held fixed.
    if (sid_text.size() != 24 || !sid_bytes || sid_bytes->size() != 18) return bad("sid");
    if (!key) return bad("key");
    auto key_bytes = net::base64_decode(base64_field(*key));
    if (!key_bytes || key_bytes->size() != 32) return bad("key");
    if (!key2 || !secret_ok(base64_field(*key2))) return bad("key2");
    if (key2_old && !secret_ok(base64_field(*key2_old))) return bad("key2_old");
    // A missing version counts as 0, so it gets the update answer whenever the configured minimum
    // is above 0.
    int client_version = 0;
    if (version && !whole_number(*version, client_version)) return bad("_v");
    if ((device && device->size() > kMaxDeviceText) || (model && model->size() > kMaxDeviceText))
        return bad("device");
    UserId user = 0;
    if (u_id && (!whole_number(*u_id, user) || user <= 0)) return bad("u_id");

    if (client_version < ctx.config.game.app_min_version) {
        HttpReply r = result(10);
        r.body.server_msg = 2;
        return r;
    }
    // No user yet: the device starts as a new one (account creation answers it).
    if (!u_id) return result(3);
    if (!key2_old) {
        ctx.log("bootstrap refused for user " + std::to_string(user) + ": no second secret");
        return result(3);
    }

    BootstrapRequest req;
    req.user = user;
    // Both secrets are hashed from their base64 text with the pluses restored, not from the
    // decoded bytes. They must keep the same form, or today's `next` would not match when it comes
    // back as `key2_old`.
    req.proof = hash_secret(base64_field(*key2_old));
    req.next = hash_secret(base64_field(*key2));
    req.sid = sid_text;
    req.key = std::move(*key_bytes);
    req.device = device.value_or("");
    req.model = model.value_or("");
    req.client_version = client_version;
    req.now_ms = ctx.clock.now_ms();

    BootstrapResult b;
    try {
        b = ctx.storage.bootstrap(req);
    } catch (const StorageError& e) {
        ctx.log(std::string("bootstrap failed: ") + e.what());
        return result(1, 500);
    }
    using Outcome = BootstrapResult::Outcome;
    switch (b.outcome) {
        case Outcome::unknown_user:
            return result(3);
        case Outcome::refused:
            ctx.log("bootstrap refused for user " + std::to_string(user) + ": second secret did not match");
            return result(3);
        case Outcome::device_banned:
            return result(6);
        case Outcome::user_banned: {
            HttpReply r = result(5);
            r.body.ttl = b.user.banned_until;
            return r;
        }
        case Outcome::sid_taken:
            return result(4);
        case Outcome::accepted:
            break;
    }
    // Only an accepted outcome gets here, as the other cases return from the switch.
    ctx.adopt(b.session, b.replaced);

    HttpReply r = result(0);
    const GameSettings& g = ctx.config.game;
    r.body.id = std::to_string(b.user.id);
    r.body.port = ctx.udp_port;
    r.body.ip = ctx.udp_host;
    r.body.admin = b.user.admin ? 1 : 0;
    r.body.t_app_id = g.t_app_id;
    r.body.rv_amount = g.rv_amount;
    r.body._v = g.latest_client_version;
    r.body.hokm_table_level = stake_table_text(g.stake_table);
    return r;
}

}  // namespace service

/*
 * Answers a returning device's bootstrap request and builds the replies used for it. The form is
 * checked first, then the client version, then whether a user and an old secret were given, and
 * each check can end the request with its own reply. What passes goes to storage as one request,
 * whose outcome is mapped to a result code. Only an accepted outcome reaches adopt and the
 * hand-over reply.
 */
#include "service/accounts/appup.h"

#include "net/base64.h"
#include "service/storage/secret_hash.h"

namespace service {
namespace {

constexpr std::size_t kMaxDeviceText = 256;
constexpr std::size_t kMinSecretBytes = 16;
constexpr std::size_t kMaxSecretBytes = 1024;

bool secret_ok(const std::string& s) { return base64_of_size(s, kMinSecretBytes, kMaxSecretBytes); }

}  // namespace

HttpReply result_reply(int res, int status, std::string data) {
    HttpReply r;
    r.status = status;
    r.body.res = res;
    r.body.data = std::move(data);
    return r;
}

HttpReply bad_request(const std::string& what) { return result_reply(1, 400, "bad request: " + what); }

// Only the id and the admin flag come from the user; the rest is game settings and the UDP
// endpoint passed in.
HttpReply handover_reply(const User& user, const GameSettings& g, const std::string& udp_host, int udp_port) {
    HttpReply r = result_reply(0);
    r.body.id = std::to_string(user.id);
    r.body.port = udp_port;
    r.body.ip = udp_host;
    r.body.admin = user.admin ? 1 : 0;
    r.body.t_app_id = g.t_app_id;
    r.body.rv_amount = g.rv_amount;
    r.body._v = g.latest_client_version;
    r.body.hokm_table_level = stake_table_text(g.stake_table);
    return r;
}

HttpReply appup(const FormFields& form, const AppupContext& ctx) {
    bool dup = false;
    const auto sid = form_field(form, "sid", dup);
    const auto u_id = form_field(form, "u_id", dup);
    const auto key = form_field(form, "key", dup);
    const auto key2 = form_field(form, "key2", dup);
    const auto key2_old = form_field(form, "key2_old", dup);
    const auto version = form_field(form, "_v", dup);
    const auto device = form_field(form, "d", dup);
    const auto model = form_field(form, "dm", dup);
    // One flag serves all the lookups and is tested once, which relies on form_field never
    // clearing it.
    if (dup) return bad_request("repeated field");
    if (!sid) return bad_request("sid");
    const std::string sid_text = base64_field(*sid);
    const auto sid_bytes = net::base64_decode(sid_text);
    // 18 bytes make exactly 24 base64 characters without padding (18 / 3 * 4). The text is
    // measured as well as the bytes because the text is what goes on as the sid.
    if (sid_text.size() != 24 || !sid_bytes || sid_bytes->size() != 18) return bad_request("sid");
    if (!key) return bad_request("key");
    auto key_bytes = net::base64_decode(base64_field(*key));
    if (!key_bytes || key_bytes->size() != 32) return bad_request("key");
    if (!key2 || !secret_ok(base64_field(*key2))) return bad_request("key2");
    if (key2_old && !secret_ok(base64_field(*key2_old))) return bad_request("key2_old");
    // A missing version stays 0 and so counts as too old under any positive minimum, whereas an
    // unreadable one is a bad request.
    int client_version = 0;
    if (version && !whole_number(*version, client_version)) return bad_request("_v");
    if ((device && device->size() > kMaxDeviceText) || (model && model->size() > kMaxDeviceText))
        return bad_request("device");
    UserId user = 0;
    if (u_id && (!whole_number(*u_id, user) || user <= 0)) return bad_request("u_id");

    // Tested before the user id, so an old client without one is told 10 and not 3.
    if (client_version < ctx.config.game.app_min_version) {
        HttpReply r = result_reply(10);
        r.body.server_msg = 2;
        return r;
    }
    // No user yet: the device starts as a new one (account creation answers it).
    if (!u_id) return result_reply(3);
    if (!key2_old) {
        ctx.log("bootstrap refused for user " + std::to_string(user) + ": no second secret");
        return result_reply(3);
    }

    BootstrapRequest req;
    req.user = user;
    // Storage gets hashes, not the secrets. Both are taken after base64_field, so that the text
    // hashed as next now matches when it comes back later as key2_old.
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
        return result_reply(1, 500);
    }
    using Outcome = BootstrapResult::Outcome;
    switch (b.outcome) {
        // Unknown user and wrong secret both answer 3, as a missing id or old secret does above;
        // only the log line tells a refusal apart.
        case Outcome::unknown_user:
            return result_reply(3);
        case Outcome::refused:
            ctx.log("bootstrap refused for user " + std::to_string(user) + ": second secret did not match");
            return result_reply(3);
        case Outcome::device_banned:
            return result_reply(6);
        case Outcome::user_banned: {
            HttpReply r = result_reply(5);
            r.body.ttl = b.user.banned_until;
            return r;
        }
        case Outcome::sid_taken:
            return result_reply(4);
        case Outcome::accepted:
            // The one case that leaves the switch without returning, so the lines below run for
            // accepted sessions only.
            break;
    }
    // Runs before the reply is built, so the session is handed over before the device learns where
    // to connect.
    ctx.adopt(b.session, b.replaced);
    return handover_reply(b.user, ctx.config.game, ctx.udp_host, ctx.udp_port);
}

}  // namespace service

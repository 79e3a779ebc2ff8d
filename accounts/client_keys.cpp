/*
 * Makes the random keys of a guest creation or sign-in and moves them into the core and the
 * stores. A caller draws a set with new_client_keys(), puts it in force with adopt_keys(), posts
 * it, and calls hand_over() with the same set once the server accepts.
 */
#include "client_keys.h"

#include <random>

#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "engine/log.h"
#include "net/aes256gcm.h"

namespace kestrelo::accounts {

namespace {
int uniform(int lo, int hi) {
    // Seeded once per thread. This generator picks key lengths only; the key bytes come from
    // Aes256gcm.
    static thread_local std::mt19937 rng{std::random_device{}()};
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
}  // namespace

ClientKeys new_client_keys() {
    ClientKeys k;
    k.sid = QString::fromStdString(net::Aes256gcm::NewKey(18));
    const net::Bytes key = net::Aes256gcm::NewKey_(32);
    k.key = QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
    // Both ends of uniform() are included: 201 + 0 to 201 + 56 = 257 bytes, which is 268 to 344
    // base64 characters.
    k.key2 = QString::fromStdString(net::Aes256gcm::NewKey(static_cast<std::size_t>(201 + uniform(0, 56))));
    return k;
}

QString new_reset_sid() { return QString::fromStdString(net::Aes256gcm::NewKey(static_cast<std::size_t>(33 + uniform(0, 18)))); }

void adopt_keys(mysocket& m, const ClientKeys& keys) {
    // The log learns the secrets before the core holds them, so no line written in between can
    // show them.
    engine::log_add_secret(keys.key_base64().toStdString());
    engine::log_add_secret(keys.key2.toStdString());
    m.sid = keys.sid;
    m.key = keys.key;
    m.key2 = keys.key2;
}

void hand_over(mysocket& m, const ClientKeys& keys, const net::http_res& res, Entry entry) {
    const bool member = entry == Entry::member;
    adopt_keys(m, keys);
    // The secrets are durable before anything relies on them.
    if (!m.secrets().set(pref::key, keys.key_base64()) || !m.secrets().set(pref::key2, keys.key2))
        engine::log_line("accounts: the secret store refused the new keys");
    auto& p = m.prefs();
    // Another account: the finished leagues kept (and the prizes marked taken) were the other's.
    if (p.get_string(pref::u_id) != QString::fromStdString(res.id)) p.delete_key(pref::cdnpindex);
    // Has to follow the comparison above, which needs the previous account's id; written first,
    // the two would match.
    p.set_string(pref::u_id, QString::fromStdString(res.id));
    p.set_int(pref::guest, member ? 0 : 1);
    p.set_int(pref::language, static_cast<int>(m.app_language));
    if (member) {
        p.set_int(pref::adkey, res.admin);
        p.set_int(pref::g_count, -1);
        for (const char* flag : tutorial_flags) p.set_int(QString::fromLatin1(flag), 1);
    }
    p.flush();
    m.my_id = QString::fromStdString(res.id);
    m.i_am_guest = member ? 0 : 1;
    if (member) m.admin = res.admin;
    // Stake levels and the rewarded-video manager read the same start-up record as after a resume.
    if (m.hooks.bootstrap_accepted) m.hooks.bootstrap_accepted(res);
    if (m.hooks.new_version_init) m.hooks.new_version_init(res._v);
    // Comes last: the connection starts with keys, identity and start-up values already in place.
    m.reques_start(res.port, QString::fromStdString(res.ip));
}

}  // namespace kestrelo::accounts

#pragma once

#include <QByteArray>
#include <QString>

#include "net/http_res.h"

namespace kestrelo {

class mysocket;

namespace accounts {

// The keys a guest creation or sign-in registers with the server, made afresh for every attempt.
struct ClientKeys {
    QString sid;     // base64 of 18 random bytes
    QByteArray key;  // 32 random bytes: the datagram cipher key
    QString key2;    // base64 of 201 to 257 random bytes
    QString key_base64() const { return QString::fromLatin1(key.toBase64()); }
};

ClientKeys new_client_keys();
// The password-reset flow's own session id: base64 of 33 to 51 random bytes.
QString new_reset_sid();

// The new keys become the core's at once (the log learns to hide them); they are stored only when
// the server accepts them.
void adopt_keys(mysocket& m, const ClientKeys& keys);

enum class Entry { guest, member };
// The shared end of a guest creation or sign-in the server accepted: keys into the secret store,
// identity and language into the preferences (saved at once), the start-up values handed on, and
// the datagram connection opened.
void hand_over(mysocket& m, const ClientKeys& keys, const net::http_res& res, Entry entry);

// The ten step flags of the in-game tutorial; a member has seen them all.
inline constexpr const char* tutorial_flags[] = {"h_2",       "h_j_p",     "h_r",   "h_h_u",  "h_chat",
                                                 "h_ready_s", "h_ready_h", "h_g_p", "h_chan", "h_c_t"};

}  // namespace accounts
}  // namespace kestrelo

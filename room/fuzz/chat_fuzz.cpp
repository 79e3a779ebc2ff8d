// The chat's messages and its replay with arbitrary data, in any order, to a host's waiting table;
// between them the host touches the newest entries and the buttons they open: no crash, no hang,
// whatever the server sends. The first byte picks the part and the sender, the second the envelope's
// cc and counter; the rest is the message's data (or the replay's text).
#include <QCoreApplication>
#include <QEvent>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../room_fixture.h"

namespace {

using kestrelo::testing::RoomFixture;

RoomFixture& room() {
    static auto* f = [] {
        auto* r = new RoomFixture();
        r->enter_waiting("u_me", RoomFixture::five());
        return r;
    }();
    return *f;
}

const char* const parts[] = {"chat",         "del_msg",         "hdel",            "hdel1",           "hdel_o",
                             "table_join_req", "accepted_t_r_j", "accepted_t_r_j1", "accepted_t_r_j4", "req_ban",
                             "req_ban2",     "bans_t_get",      "unban_t",         "unban_t1",        "sync"};
constexpr std::size_t kParts = sizeof(parts) / sizeof(parts[0]);
const char* const senders[] = {"u_me", "u_b", "u_c", "u_x"};

// A touch on the newest entry of a view and on what it opens.
void touch(RoomFixture& f, std::uint8_t how) {
    kestrelo::chat_Pnls& c = f.room.chat();
    const auto& view = how & 1 ? c.timed_entries() : c.full_entries();
    if (view.empty()) return;
    kestrelo::chat_entry* e = view[static_cast<std::size_t>(how >> 1) % view.size()];
    e->touch();
    if (auto* r = qobject_cast<kestrelo::request_Join*>(e)) {
        (how & 2 ? r->btn_accept() : how & 4 ? r->btn_ban() : r->btn_reject())->click();
        return;
    }
    if (auto* own = qobject_cast<kestrelo::pnl_Chat_me*>(e); own && own->row_shown()) {
        (how & 2 ? own->btn_resend() : own->btn_delete())->click();
        return;
    }
    kestrelo::menu_in_Chat& m = c.menu();
    if (!m.shown()) return;
    if (how & 2) {
        m.btn_delete_for_all()->click();
    } else {
        m.btn_delete()->click();
        if (how & 4) m.tgl_delete_for_all()->background()->flip();
        if (how & 8) m.tgl_ban_user()->background()->flip();
        m.btn_ok()->click();
    }
    m.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    RoomFixture& f = room();
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const char* part = parts[data[0] % kParts];
    if (std::string(part) == "sync") {
        f.room.chat().sync_messages(text);
    } else {
        net::receive_Base m;
        m.part = part;
        m.table_id = "t1";
        m.id = "t1";
        m.sender = senders[(data[0] >> 4) & 3];
        m.cc = data[1] & 0x0f;
        m.counter = data[1] >> 4;
        m.data = text;
        f.table.recive_data(m);
    }
    if (data[0] & 0x40) touch(f, data[1]);
    if (data[0] & 0x80) f.room.chat().input()->edit(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (data[0] & 0x80) f.room.chat().btn_send()->click();
    // Timers run on: drops, expiries, message boxes closing.
    for (int i = 0; i < 3; ++i) f.loop.tick(1.5);
    // Without bounds a long run would fill the views: the host's table starts over now and then.
    if (f.room.chat().full_entries().size() > 200) f.room.chat().clear_chats();
    // No event loop runs here: the entries let go are deleted now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

#pragma once

// A guest connected over the datagram channel to a scripted game server, with the account forms'
// scripted HTTPS server beside it (which also serves whatever else the test scripts).
#include <optional>

#include "accounts_fixture.h"
#include "core/preference_keys.h"
#include "net/base64.h"
#include "net/envelope.h"

namespace kestrelo::testing {

struct ConnectedGuest : AccountsFixture {
    std::optional<ScriptedPeer> peer;
    std::int64_t next = 1;  // personal-stream counter after the sync

    explicit ConnectedGuest(App_Language lang = App_Language::English, const std::string& sync_extra = "") {
        server.script("IamANewUser2", {R"({"res":0,"id":"7","port":4000,"ip":"127.0.0.1","_v":20})"});
        ready(lang);
        EXPECT_TRUE(guest_panel());
        a.pnl_i_am_a_new_user.captcha()->edit("abcd");
        a.pnl_i_am_a_new_user.btn_i_am_new_user_onclick();
        EXPECT_TRUE(answered("IamANewUser2"));
        const auto form = server.posts("IamANewUser2").at(0);
        peer.emplace(ScriptedPeer{*f.peer, *net::base64_decode(form.at("key")), form.at("sid")});
        EXPECT_TRUE(handshake(sync_extra));
        sent();
    }
    bool handshake(const std::string& sync_extra) {
        auto reqs = peer->received();
        if (reqs.empty() || reqs.back().value("part", "") != "time") return false;
        const std::int64_t cc = reqs.back()["cc"];
        peer->send(R"({"part":"time","counter":)" + std::to_string(cc) + R"(,"cc":)" + std::to_string(cc) +
                   R"(,"time":1766462400000})");
        frames(2);
        reqs = peer->received();
        if (reqs.empty() || reqs.back().value("part", "") != "sync") return false;
        const std::int64_t scc = reqs.back()["cc"];
        peer->send(R"({"part":"sync","counter":)" + std::to_string(scc) + R"(,"cc":)" + std::to_string(scc) +
                   R"(,"name":"Guest 7","hokm_level":4,"hokm_score":640,"coin":1000,"udp_resend_time":3,"udp_client_send_rate":1)" +
                   sync_extra + "}");
        frames(2);
        return core().input == input_enum::data;
    }
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) f.loop.tick(1.0 / 30);
    }
    // The requests the core sent since the last call, decrypted.
    std::vector<net::Json> sent() { return peer->received(); }
    // The last request of `part` among `requests`, or an empty object.
    static net::Json last(const std::vector<net::Json>& requests, const std::string& part) {
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->value("part", "") == part) return *it;
        return net::Json::object();
    }
    static int count(const std::vector<net::Json>& requests, const std::string& part) {
        int n = 0;
        for (const auto& r : requests) n += r.value("part", "") == part;
        return n;
    }
    // An answer on the personal stream to the request `cc`: `fields` without braces.
    void answer(std::int64_t cc, const std::string& fields) {
        peer->send("{\"counter\":" + std::to_string(next++) + ",\"cc\":" + std::to_string(cc) + "," + fields + "}");
        frames();
    }
};

}  // namespace kestrelo::testing

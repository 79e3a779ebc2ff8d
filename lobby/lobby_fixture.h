#pragma once

#include "core/message_box.h"
#include "core/session_fixture.h"
#include "core/spinner.h"
#include "lobby/lobby.h"

namespace kestrelo::testing {

// Beginners' entry fee 50; three table levels.
inline const std::string sample_stakes =
    "Beginners,مبتدی,مبتدی,10,5,90,50,Silver,سیمین,نقره‌ای,20,10,450,250,Gold,زرین,طلایی,40,20,1800,1000";

// A session in normal traffic with the lobby installed and the scripted peer answering.
struct LobbyFixture {
    SessionFixture s;
    Lobby* lobby = nullptr;

    explicit LobbyFixture(const std::string& stakes = sample_stakes)
        : s([stakes](const BootstrapServer::Form&) {
              return std::string(R"({"res":0,"id":"u1","port":4000,"ip":"127.0.0.1","_v":20,"hokm_table_level":")") +
                     stakes + "\"}";
          }) {
        lobby = install_lobby(*s.f->scene);
    }
    mysocket& core() { return s.core(); }
    engine::Loop& loop() { return s.f->loop; }
    ScriptedPeer& peer() { return *s.peer; }
    QPlay& qplay() { return lobby->pnl_qplay; }

    // Bootstrap and handshake; `sync_extra` goes into the sync answer.
    bool connect(const std::string& sync_extra = "") { return s.bootstrap() && s.handshake(sync_extra); }

    // An answer on the personal stream; counters follow on from the sync (which restarts them at 1).
    void answer(const std::string& body) {
        peer().send(R"({"counter":)" + std::to_string(next_counter_++) + "," + body + "}");
        loop().tick(0.02);
        loop().tick(0.02);
    }
    // Requests sent since the last call, of the given part.
    std::vector<net::Json> sent(const std::string& part) {
        std::vector<net::Json> out;
        for (auto& j : peer().received())
            if (j.value("part", "") == part) out.push_back(j);
        return out;
    }
    QString message() { return core().message->shown() ? core().message->text()->text() : QString(); }
    QString tr(const Text& t) { return t[core().app_language]; }

private:
    std::int64_t next_counter_ = 1;
};

}  // namespace kestrelo::testing

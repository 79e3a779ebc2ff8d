#pragma once

#include <string>
#include <vector>

#include "core/core_fixture.h"
#include "core/mysocket.h"
#include "hokm_main.h"

namespace kestrelo::testing {

// Effects the table asked for, in order.
struct RecordingAudio : table_audio {
    std::vector<std::pair<audio_fx, int>>* played;
    explicit RecordingAudio(std::vector<std::pair<audio_fx, int>>* p) : played(p) {}
    void play(audio_fx fx, int source) override { played->emplace_back(fx, source); }
};

// A table controller on a core without a service, on the virtual clock.
struct TableFixture : CoreFixture {
    hokm__main table;
    std::vector<std::pair<audio_fx, int>> sounds;

    explicit TableFixture(const QString& me = "u_me") {
        core().init();
        core().my_id = me;
        core().my_name = "Ava";
        core().key = QByteArray(32, 'k');
        core().sid = QString(24, 's');
        table.set_audio(std::make_unique<RecordingAudio>(&sounds));
        table.random().seed(7);
        table.init_main(&core(), nullptr);
        core().game_current = game_Current::hokm;
        core().game_current_class = &table;
    }
    drag& card(int i) { return *table.card[static_cast<std::size_t>(i)]; }
    void run(double seconds) { loop.run_for(seconds); }
    int count(audio_fx fx) const {
        int n = 0;
        for (const auto& s : sounds) n += s.first == fx;
        return n;
    }
    // The plaintext of the last request the core sent.
    std::string last_request() const {
        const auto& list = const_cast<TableFixture*>(this)->core().transport->requestList;
        return list.empty() ? std::string() : list.back().message_json;
    }
};

}  // namespace kestrelo::testing

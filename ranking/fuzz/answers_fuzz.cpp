// The answers the account and ranking panels read ("profile", "edit_username", "rank_1", "rank_3",
// "get_award", the "RankC" and "RankP" downloads, a stored copy of the finished leagues) with any
// data, in any order, mixed with the user's touches and the clock: no crash, no read out of range,
// and what the panels keep is whole. Byte 0 picks the answer or touch, byte 1 the session's state
// (guest state, panel open, at a table) and the seconds that pass after it; the rest is the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounts/accounts.h"
#include "core/core_fixture.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "engine/log.h"
#include "ranking/ranking_panels.h"

namespace {

using namespace kestrelo;

struct World : testing::CoreFixture {
    Accounts& a;
    RankingPanels& r;
    World() : a(*install_accounts(*scene)), r(*install_ranking(*scene)) {
        engine::log_capture([](const std::string&) {});  // thousands of lines a second otherwise
        mysocket& m = core();
        m.init();
        m.my_id = "7";
        m.my_name = "Ava";
        m.key = QByteArray(32, 'k');
        m.sid = QString(24, 's');
        m.coin = 500;
    }
};

net::receive_Base answer(const char* part, const std::string& data) {
    net::receive_Base m;
    m.part = part;
    m.data = data;
    return m;
}

bool of_another(const std::string& text) {
    const auto f = net::parse_record<account_fields>(text);
    return f && f->name.has_value();
}

// What the panels keep must be what they read it as.
void check(World& w) {
    const Account& acc = w.a.pnl_account;
    if (!acc.main_values.empty() && acc.main_values.size() != 6) __builtin_trap();
    if (!acc.rank_values.empty() && acc.rank_values.size() != 25) __builtin_trap();
    Ranking& rk = w.r.ranking;
    if (!rk.array_my_rank_score_current.empty() && rk.array_my_rank_score_current.size() != 7) __builtin_trap();
    if (!rk.array_my_rank_score_previous.empty() && rk.array_my_rank_score_previous.size() != 27) __builtin_trap();
    if (rk.award()->active()) {
        // A prize is offered on Previous League only, for a place its list holds.
        if (rk.tab_1 != 0 || rk.array_my_rank_score_previous.size() != 27) __builtin_trap();
        const int period = rk.tab_2 < 0 ? 0 : rk.tab_2;
        const std::int64_t place = rk.array_my_rank_score_previous[static_cast<std::size_t>(period) * 2];
        const auto& prizes = period == 1 ? rk.award_week : period == 2 ? rk.award_month : rk.award_day;
        if (place < 1 || static_cast<std::int64_t>(prizes.size()) < place) __builtin_trap();
    }
}

}  // namespace

// The preferences are written on every prize answer and list: in memory-backed storage, where there
// is one, the fuzzer spends its time on the panels rather than on the disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World* world = new World();
    World& w = *world;
    if (size < 2) return 0;
    mysocket& m = w.core();
    Ranking& rk = w.r.ranking;
    const std::uint8_t what = data[0], state = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    m.i_am_guest = state % 3;
    w.a.pnl_account.set_scene((state & 4) ? SceneId::table : SceneId::main);
    if ((state & 8) && !rk.shown()) rk.show();

    const int guest_before = m.i_am_guest;
    bool others_profile = false;
    switch (what % 12) {
        case 0:
            others_profile = of_another(text);
            w.a.pnl_account.show(text);
            break;
        case 1:
            others_profile = of_another(text);
            w.a.btn_profile.receive_data(text);
            break;
        case 2: w.a.pnl_account.pnl_edit_username_data(answer("edit_username", text)); break;
        case 3: rk.rank_1(answer("rank_1", text)); break;
        case 4: rk.rank_3(answer("rank_3", text)); break;
        case 5: rk.award_res(answer("get_award", text)); break;
        case 6: rk.current_reply(state, engine::HttpReply{false, 200, text, {}}); break;
        case 7: {
            // The places of the finished leagues, then the download's body.
            const auto cut = text.find('\n');
            rk.previous_reply(state, text.substr(0, cut),
                              engine::HttpReply{false, 200, cut == std::string::npos ? "" : text.substr(cut + 1), {}});
            break;
        }
        case 8: {
            // A stored copy of the finished leagues, damaged or not, read back when a tab needs it.
            const auto cut = text.find('\n');
            auto& p = m.prefs();
            p.set_string(pref::cdnpindex, QString::number(rk.cdn_p_index));
            p.set_string(pref::rankprs, QString::fromStdString(text.substr(0, cut)));
            p.set_string(pref::rankpcont, QString::fromStdString(cut == std::string::npos ? "" : text.substr(cut + 1)));
            rk.items_previous.reset();
            rk.main_tab((state >> 4) % 4);
            break;
        }
        case 9: rk.main_tab(static_cast<int>(state >> 4) % 5 - 1); break;
        case 10: rk.period_tab(static_cast<int>(state >> 4) % 5 - 1); break;
        case 11:
            switch ((state >> 4) % 5) {
                case 0: rk.cup_tab(static_cast<int>(text.size() % 6)); break;
                case 1: rk.btn_award_onclick(); break;
                case 2: rk.btn_help_onclick(); break;
                case 3: rk.btn_back_onclick(); break;
                default: m.ranking_call(); break;
            }
            break;
    }
    // Only the user's own profile may say that his account has been registered.
    if (others_profile && m.i_am_guest != guest_before) __builtin_trap();
    check(w);
    // Countdowns, polls and notices run on.
    for (int i = 0; i < (state >> 6); ++i) w.loop.tick(1.5);
    check(w);
    // What was sent goes nowhere: keep the run's memory flat.
    m.transport->requestList.clear();
    while (w.peer->pop()) {
    }
    return 0;
}

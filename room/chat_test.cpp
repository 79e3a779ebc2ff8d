// The table chat driven headless in virtual time: texts exactly as typed and as received, live and
// in the replay; the timed view's drops and the full view's trim; sends, answers, resends; join
// requests in both views with every answer; the ban list; the message menu and the host's
// deletions.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "room_fixture.h"

namespace kestrelo::testing {
namespace {

struct ChatFixture : RoomFixture {
    chat_Pnls& c() { return room.chat(); }

    // A table message with the envelope's members the chat reads.
    void arrive(const std::string& part, nlohmann::json data, std::optional<std::string> sender = std::nullopt,
                std::int64_t cc = 0, std::int64_t counter = 0) {
        net::receive_Base m;
        m.part = part;
        m.table_id = "t1";
        m.id = "t1";
        m.sender = std::move(sender);
        m.cc = cc;
        m.counter = counter;
        data["part"] = part;
        m.data = data.dump();
        table.recive_data(m);
    }
    void said(const std::string& sender, const std::string& text, std::int64_t counter) {
        arrive("chat", {{"result", 1}, {"data", text}}, sender, 0, counter);
    }
    template <class T>
    std::vector<T*> in(bool timer) {
        std::vector<T*> out;
        for (chat_entry* e : timer ? c().timed_entries() : c().full_entries())
            if (auto* t = qobject_cast<T*>(e)) out.push_back(t);
        return out;
    }
    std::vector<std::string> texts(bool timer) {
        std::vector<std::string> out;
        for (chat_entry* e : timer ? c().timed_entries() : c().full_entries()) out.push_back(e->text().toStdString());
        return out;
    }
    std::int64_t send(const std::string& text) {
        c().input()->edit(QString::fromStdString(text));
        c().btn_send()->click();
        return sent("chat").empty() ? 0 : sent("chat").back()["cc"].get<std::int64_t>();
    }
    void host() { enter_waiting("u_me", five()); }
};

const std::string kNasty = "He said \"hi\" \\ a\\b\nline two \xf0\x9f\x8e\x89 <color=red>red</color> <b>";

TEST(Chat, TextIsSentAndShownExactlyAsTypedLiveAndInTheReplay) {
    ChatFixture f;
    f.host();
    const std::int64_t cc = f.send(kNasty);
    const auto request = f.sent("chat").back();
    EXPECT_EQ(f.keys(request), (std::vector<std::string>{"cc", "table_id", "part", "data"}));
    EXPECT_EQ(request["data"], kNasty) << "a line break travels as JSON's escape";
    ASSERT_EQ(f.in<pnl_Chat_me>(true).size(), 1u);
    ASSERT_EQ(f.in<pnl_Chat_me>(false).size(), 1u);
    EXPECT_EQ(f.in<pnl_Chat_me>(false)[0]->state(), 2);
    EXPECT_TRUE(f.c().input()->text().isEmpty());
    f.arrive("chat", {{"result", 1}, {"data", kNasty}}, "u_me", cc, 41);
    for (bool timer : {true, false}) {
        pnl_Chat_me* own = f.in<pnl_Chat_me>(timer).at(0);
        EXPECT_EQ(own->state(), 1);
        EXPECT_EQ(own->counter, 41);
        EXPECT_EQ(own->text().toStdString(), kNasty);
    }
    // Another's text, as received: a backslash and b stay, a line break is one.
    f.said("u_b", "a\\b", 42);
    f.said("u_c", kNasty, 43);
    for (bool timer : {true, false}) {
        const auto others = f.in<pnl_chat_Other>(timer);
        ASSERT_EQ(others.size(), 2u);
        EXPECT_EQ(others[0]->text(), "a\\b");
        EXPECT_EQ(others[0]->sender(), "Bahar");
        EXPECT_EQ(others[1]->text().toStdString(), kNasty);
    }
    // A rejoin's replay reads the same texts the same way.
    ChatFixture g;
    g.host();
    nlohmann::json items = nlohmann::json::array();
    items.push_back({{"part", "chat"}, {"sender", "u_me"}, {"msg", kNasty}, {"counter", 41}});
    items.push_back({{"part", "chat"}, {"sender", "u_b"}, {"msg", "a\\b"}, {"counter", 42}});
    items.push_back({{"part", "chat"}, {"sender", "u_c"}, {"msg", kNasty}, {"counter", 43}});
    g.c().sync_messages(nlohmann::json{{"Items", items}}.dump());
    EXPECT_EQ(g.texts(false), f.texts(false));
    EXPECT_TRUE(g.c().timed_entries().empty()) << "the replay fills the full view only";
    EXPECT_EQ(g.in<pnl_Chat_me>(false).at(0)->state(), 1);
}

TEST(Chat, TheTimedViewDropsOneEveryFourSecondsAndTheFullViewKeepsFifty) {
    ChatFixture f;
    f.host();
    for (int i = 0; i < 5; ++i) f.said("u_b", "m" + std::to_string(i), 10 + i);
    ASSERT_EQ(f.c().timed_entries().size(), 5u);
    double at = 0;
    for (int left = 5; left > 0; --left) {
        f.run(4 * (6 - left) - 0.1 - at);
        at = 4 * (6 - left) - 0.1;
        EXPECT_EQ(f.c().timed_entries().size(), static_cast<std::size_t>(left)) << at;
        f.run(0.3);
        at += 0.3;
        EXPECT_EQ(f.c().timed_entries().size(), static_cast<std::size_t>(left - 1)) << at;
        if (left > 1) EXPECT_EQ(f.c().timed_entries().front()->text(), QString("m%1").arg(6 - left));
    }
    EXPECT_FALSE(f.c().timer_enable());
    EXPECT_EQ(f.c().full_entries().size(), 5u);

    // 46 more in the full view only (a replay): 51 with the next message, trimmed at the next drop.
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < 45; ++i) items.push_back({{"part", "chat"}, {"sender", "u_c"}, {"msg", "r"}, {"counter", 100 + i}});
    f.c().sync_messages(nlohmann::json{{"Items", items}}.dump());
    f.said("u_b", "the 51st", 200);
    EXPECT_EQ(f.c().full_entries().size(), 51u);
    EXPECT_EQ(f.c().full_entries().front()->text(), "m0");
    f.run(4.2);
    EXPECT_EQ(f.c().full_entries().size(), 50u);
    EXPECT_EQ(f.c().full_entries().front()->text(), "m1");
}

TEST(Chat, AnswersLossesAndResends) {
    ChatFixture f;
    f.host();
    // Any answer but delivered and muted is a failure; a lost request too.
    for (int result : {0, 2, 4, -1}) {
        const std::int64_t cc = f.send("x");
        f.arrive("chat", {{"result", result}}, "u_me", cc, 9);
        for (bool timer : {true, false}) {
            EXPECT_EQ(f.in<pnl_Chat_me>(timer).back()->state(), 0) << result;
            EXPECT_EQ(f.in<pnl_Chat_me>(timer).back()->counter, 0) << result;
        }
    }
    f.c().clear_chats();
    const std::int64_t lost = f.send("lost one");
    f.table.req_lose("chat", 0, lost);
    pnl_Chat_me* full = f.in<pnl_Chat_me>(false).at(0);
    EXPECT_EQ(full->state(), 0);
    full->touch();
    EXPECT_TRUE(full->row_shown());
    // The resend is a new request, whatever the old counter was.
    full->btn_resend()->click();
    const auto again = f.sent("chat").back();
    EXPECT_NE(again["cc"].get<std::int64_t>(), lost);
    EXPECT_EQ(again["data"], "lost one");
    EXPECT_EQ(full->state(), 2);
    EXPECT_EQ(full->cc, again["cc"].get<std::int64_t>());
    ASSERT_EQ(f.in<pnl_Chat_me>(true).size(), 1u) << "the failed timed copy gave way to a new one";
    EXPECT_EQ(f.in<pnl_Chat_me>(true)[0]->cc, full->cc);
    f.arrive("chat", {{"result", 1}}, "u_me", full->cc, 50);
    EXPECT_EQ(full->state(), 1);

    // Muted: the timed copy goes, the full one fails and waits for a resend.
    f.c().clear_chats();
    const std::int64_t muted = f.send("shh");
    f.arrive("chat", {{"result", 3}}, "u_me", muted);
    EXPECT_TRUE(f.in<pnl_Chat_me>(true).empty());
    EXPECT_EQ(f.in<pnl_Chat_me>(false).at(0)->state(), 0);
    EXPECT_TRUE(f.in<pnl_Chat_me>(false).at(0)->cc_new);
    // Resent while the input is muted: refused here, nothing sent.
    f.core().me_state = user_Me_state::spectator;
    f.c().set_mute_s(1);
    EXPECT_FALSE(f.c().input_enabled());
    EXPECT_EQ(f.c().input()->placeholder()->text(), f.core().tr_(messages::mute));
    const std::size_t before = f.sent("chat").size();
    f.c().resend(f.in<pnl_Chat_me>(false).at(0));
    EXPECT_EQ(f.sent("chat").size(), before);
    EXPECT_TRUE(f.message_shows(messages::pnl_chat_1));
    EXPECT_EQ(f.in<pnl_Chat_me>(false).at(0)->state(), 0);
    // Delete removes the failed message locally.
    f.in<pnl_Chat_me>(false).at(0)->btn_delete()->click();
    EXPECT_TRUE(f.in<pnl_Chat_me>(false).empty());
    EXPECT_EQ(f.sent("chat").size(), before);
}

TEST(Chat, JoinRequestsStandInBothViewsAndEveryAnswerReachesBothCopies) {
    ChatFixture f;
    f.host();
    std::int64_t next = 20;
    const auto ask = [&](const std::string& who) {
        f.arrive("table_join_req", {{"name", "Xerxes"}, {"level", 6}}, who, 0, ++next);
        return std::pair{f.in<request_Join>(true).back(), f.in<request_Join>(false).back()};
    };
    auto [timed, full] = ask("u_x");
    EXPECT_EQ(full->name(), "Xerxes");
    EXPECT_EQ(full->level(), f.core().num2lang(mysocket::card_level(6)));
    EXPECT_EQ(full->table_counter, next);
    EXPECT_EQ(timed->table_counter, next);

    // Accept on the timed copy: both wait with one counter; the members hear; both show Accepted.
    timed->btn_accept()->click();
    const auto accept = f.sent("host_accept_t_r_j").back();
    EXPECT_EQ(f.keys(accept), (std::vector<std::string>{"cc", "table_id", "user", "game", "part"}));
    EXPECT_TRUE(full->anim_spinner());
    EXPECT_EQ(full->cc, accept["cc"].get<std::int64_t>());
    f.arrive("accepted_t_r_j", {{"user", "u_x"}, {"name", "Xerxes"}, {"level", 6}}, "u_me", full->cc, 30);
    for (request_Join* r : {timed, full}) {
        EXPECT_FALSE(r->anim_spinner());
        EXPECT_EQ(r->btn_accept()->caption()->text(), f.core().tr_(messages::accepted));
        EXPECT_FALSE(r->btn_ban()->interactable());
    }
    EXPECT_NE(f.member("u_x"), nullptr);
    EXPECT_EQ(f.texts(false).back(), ("Xerxes" + f.core().tr_(messages::joined_table)).toStdString());

    // Every refusal, to both copies: removed, touchable again, or left disabled.
    enum Then { removed, touchable, disabled };
    const std::vector<std::tuple<const char*, bool, Then, const Text*>> answers = {
        {"accepted_t_r_j1", false, removed, &messages::hokm_7},   {"accepted_t_r_j2", false, disabled, &messages::hokm_8},
        {"accepted_t_r_j3", false, removed, &messages::hokm_9},   {"accepted_t_r_j4", false, touchable, &messages::hokm_10},
        {"accepted_t_r_j5", false, touchable, &messages::hokm_11}, {"req_ban1", true, removed, &messages::hokm_16},
        {"req_ban2", true, removed, &messages::hokm_17}};
    for (const auto& [part, by_ban, then, text] : answers) {
        auto [t, fl] = ask("u_y");
        (by_ban ? fl->btn_ban() : fl->btn_accept())->click();
        const std::int64_t cc = fl->cc;
        EXPECT_EQ(t->cc, cc) << part;
        const std::size_t requests = f.in<request_Join>(false).size();
        f.arrive(part, nlohmann::json::object(), std::nullopt, cc);
        EXPECT_TRUE(f.message_shows(*text)) << part;
        if (then == removed) {
            EXPECT_EQ(f.in<request_Join>(false).size(), requests - 1) << part;
            const auto timed_now = f.in<request_Join>(true);
            EXPECT_EQ(std::count(timed_now.begin(), timed_now.end(), t), 0) << part;
            continue;
        }
        for (request_Join* r : {t, fl}) {
            EXPECT_FALSE(r->anim_spinner()) << part;
            EXPECT_EQ(r->btn_accept()->interactable(), then == touchable) << part;
        }
        fl->reject();
        t->reject();
    }

    // Reject is this copy only, and silent; Ban fills the ban list with the entry's texts.
    auto [t2, f2] = ask("u_z");
    const std::size_t sent_before = f.core().transport->requestList.size();
    t2->btn_reject()->click();
    EXPECT_EQ(f.core().transport->requestList.size(), sent_before);
    EXPECT_TRUE(f2->btn_accept()->interactable());
    f2->btn_ban()->click();
    f.arrive("req_ban", nlohmann::json::object(), std::nullopt, f2->cc);
    EXPECT_EQ(f2->btn_ban()->caption()->text(), f.core().tr_(messages::banned));
    ASSERT_TRUE(f.c().bans().is_ban("u_z"));
    EXPECT_EQ(f.c().bans().icons().back()->level(), f2->level());

    // A lost answer frees the full-view copy only.
    auto [t3, f3] = ask("u_w");
    t3->btn_accept()->click();
    f.table.req_lose("host_accept_t_r_j", 0, f3->cc);
    EXPECT_TRUE(f3->btn_accept()->interactable());
    EXPECT_TRUE(t3->anim_spinner());

    // The full-view copies go 300 s after they came; the timed ones went with the drops.
    const std::size_t full_requests = f.in<request_Join>(false).size();
    f.run(299);
    EXPECT_EQ(f.in<request_Join>(false).size(), full_requests);
    EXPECT_TRUE(f.in<request_Join>(true).empty());
    f.run(1.5);
    EXPECT_TRUE(f.in<request_Join>(false).empty());
}

TEST(Chat, TheBanListListsEachUserOnceAndUnbans) {
    ChatFixture f;
    f.host();
    // Banned from the menu before the list arrived, then the list: once each.
    f.arrive("hdel", {{"ban", "u_b"}, {"del", "u_b"}}, "u_me", 5);
    const std::string list = R"({"Items":[{"id":"u_b","name":"Bahar","level":6},{"id":"u_q","name":"Qasem","level":2}]})";
    f.arrive("bans_t_get", {{"bans", list}});
    f.arrive("bans_t_get", {{"bans", list}});
    ASSERT_EQ(f.c().bans().icons().size(), 2u);
    EXPECT_EQ(f.member("u_b"), nullptr);
    EXPECT_EQ(f.texts(false).back(), ("Bahar" + f.core().tr_(messages::removed_from_table)).toStdString());
    // Unban from the list: the menu's Unban view, the question, the request; the answer removes it.
    user_icon_in_bans* q = f.c().bans().icons().back();
    q->touch();
    EXPECT_TRUE(f.c().menu().shown());
    EXPECT_TRUE(f.c().menu().btn_unban()->active());
    EXPECT_FALSE(f.c().menu().btn_delete()->active());
    f.c().menu().btn_unban()->click();
    EXPECT_TRUE(f.message_shows(messages::unban_user_soali));
    f.answer_yes();
    const auto unban = f.sent("unban_t").back();
    EXPECT_EQ(f.keys(unban), (std::vector<std::string>{"cc", "t_id", "user", "part"}));
    EXPECT_TRUE(q->waiting());
    q->touch();
    EXPECT_FALSE(f.c().menu().shown()) << "waiting, a touch is ignored";
    f.arrive("unban_t1", nlohmann::json::object(), std::nullopt, unban["cc"]);
    EXPECT_FALSE(q->waiting());
    q->cc = unban["cc"];
    q->set_spinner(true);
    f.arrive("unban_t", nlohmann::json::object(), std::nullopt, unban["cc"]);
    EXPECT_FALSE(f.c().bans().is_ban("u_q"));
    // Hosting passes: the list empties; it comes back asked for.
    f.c().bans().clear();
    EXPECT_TRUE(f.c().bans().icons().empty());
}

TEST(Chat, TheMessageMenuDeletesLocallyForAllOrAsHostWithABan) {
    ChatFixture f;
    f.host();
    const std::int64_t cc = f.send("mine");
    f.arrive("chat", {{"result", 1}}, "u_me", cc, 60);
    f.said("u_b", "theirs", 61);
    f.said("u_c", "another", 62);
    menu_in_Chat& menu = f.c().menu();

    // An own delivered message: Delete and Delete for all.
    f.in<pnl_Chat_me>(false).at(0)->touch();
    EXPECT_TRUE(menu.btn_delete()->active());
    EXPECT_TRUE(menu.btn_delete_for_all()->active());
    menu.btn_delete_for_all()->click();
    const auto del = f.sent("del_msg").back();
    EXPECT_EQ(f.keys(del), (std::vector<std::string>{"cc", "table_id", "counter", "part"}));
    EXPECT_EQ(del["counter"], 60);
    for (bool timer : {true, false}) EXPECT_EQ(f.in<pnl_Chat_me>(timer).at(0)->state(), 2);
    f.table.req_lose("del_msg", 60, del["cc"]);
    EXPECT_EQ(f.in<pnl_Chat_me>(false).at(0)->state(), 1) << "lost: delivered again";
    f.arrive("del_msg", {{"msg_counter", 60}}, "u_me", del["cc"]);
    EXPECT_TRUE(f.in<pnl_Chat_me>(false).empty());
    EXPECT_TRUE(f.in<pnl_Chat_me>(true).empty());

    // Another's message: never Delete for all; the host's question with its toggles.
    pnl_chat_Other* theirs = f.in<pnl_chat_Other>(false).at(0);
    theirs->touch();
    EXPECT_FALSE(menu.btn_delete_for_all()->active());
    menu.btn_delete()->click();
    EXPECT_TRUE(menu.txt_question()->active());
    EXPECT_TRUE(menu.tgl_ban_user()->active());
    EXPECT_TRUE(menu.ban_changeable());
    // Neither toggle: only this copy, locally.
    const std::size_t hdels = f.sent("hdel").size();
    menu.btn_ok()->click();
    EXPECT_EQ(f.sent("hdel").size(), hdels);
    EXPECT_EQ(f.in<pnl_chat_Other>(false).size(), 1u);
    EXPECT_EQ(f.in<pnl_chat_Other>(true).size(), 2u);

    // For everybody: both views wait; the answer removes it from both.
    pnl_chat_Other* another = f.in<pnl_chat_Other>(false).at(0);
    another->touch();
    menu.btn_delete()->click();
    menu.tgl_delete_for_all()->background()->flip();
    menu.btn_ok()->click();
    const auto hdel = f.sent("hdel").back();
    EXPECT_EQ(f.keys(hdel), (std::vector<std::string>{"cc", "table_id", "counter", "part"}));
    EXPECT_TRUE(another->anim());
    f.arrive("hdel", nlohmann::json::object(), "u_me", hdel["cc"]);
    EXPECT_TRUE(f.in<pnl_chat_Other>(false).empty());
    EXPECT_EQ(f.in<pnl_chat_Other>(true).size(), 1u) << "the other view's copy of the first one stays";

    // A ban alone stops the spinner and leaves the message; the member leaves the lists.
    f.said("u_d", "bye", 63);
    pnl_chat_Other* dara = f.in<pnl_chat_Other>(false).back();
    dara->touch();
    menu.btn_delete()->click();
    menu.tgl_ban_user()->background()->flip();
    menu.btn_ok()->click();
    const auto ban = f.sent("hdel").back();
    EXPECT_EQ(f.keys(ban), (std::vector<std::string>{"cc", "table_id", "user", "part"}));
    f.arrive("hdel", {{"del", "u_d"}, {"ban", "u_d"}}, "u_me", ban["cc"]);
    EXPECT_FALSE(dara->anim());
    EXPECT_EQ(f.in<pnl_chat_Other>(false).back(), dara);
    EXPECT_TRUE(f.c().bans().is_ban("u_d"));
    EXPECT_EQ(f.member("u_d"), nullptr);
    // Already banned: the toggle is on and cannot be changed; OK without for-all does nothing.
    dara->touch();
    menu.btn_delete()->click();
    EXPECT_FALSE(menu.ban_changeable());
    EXPECT_TRUE(menu.tgl_ban_user()->background()->is_on());
    menu.tgl_ban_user()->background()->flip();
    EXPECT_TRUE(menu.tgl_ban_user()->background()->is_on());
    const std::size_t n = f.sent("hdel").size();
    menu.btn_ok()->click();
    EXPECT_EQ(f.sent("hdel").size(), n);
    EXPECT_TRUE(f.in<pnl_chat_Other>(false).empty()) << "removed here only";
    // A seated player of the running game cannot be banned: the toggle stays as it is.
    f.core().is_playing = true;
    f.core().players_Id = {"u_me", "u_c", "u_b", "u_d"};
    f.said("u_c", "I play", 80);
    f.in<pnl_chat_Other>(false).back()->touch();
    menu.btn_delete()->click();
    EXPECT_FALSE(menu.ban_changeable());
    menu.tgl_ban_user()->background()->flip();
    EXPECT_FALSE(menu.tgl_ban_user()->background()->is_on());
    menu.close();
    f.core().is_playing = false;
    // A refusal stops the spinner.
    f.said("u_e", "hello", 64);
    pnl_chat_Other* elham = f.in<pnl_chat_Other>(false).back();
    f.c().other_wait(64, 999, true);
    f.arrive("hdel1", nlohmann::json::object(), std::nullopt, 999);
    EXPECT_FALSE(elham->anim());

    // As others hear it: hdel_o with number 0 removes no message but the member it names.
    f.arrive("hdel_o", {{"del", "u_e"}, {"msg_counter", 0}}, "u_me");
    EXPECT_EQ(f.in<pnl_chat_Other>(false).back(), elham);
    EXPECT_EQ(f.member("u_e"), nullptr);
    f.arrive("hdel_o", {{"msg_counter", 64}}, "u_me");
    for (pnl_chat_Other* o : f.in<pnl_chat_Other>(false)) EXPECT_NE(o->msg_counter, 64);
}

TEST(Chat, AMemberWhoDeletesWithoutHostRightsDeletesLocallyAndMutesFollowTheRole) {
    ChatFixture f;
    f.enter_waiting("u_b", f.five());
    f.said("u_c", "theirs", 70);
    f.in<pnl_chat_Other>(true).at(0)->touch();
    f.c().menu().btn_delete()->click();
    EXPECT_FALSE(f.c().menu().shown());
    EXPECT_TRUE(f.in<pnl_chat_Other>(true).empty());
    EXPECT_EQ(f.in<pnl_chat_Other>(false).size(), 1u) << "only the view it was touched in";
    EXPECT_TRUE(f.sent("hdel").empty());
    // Spectators are muted at entry in this snapshot; the input says so.
    EXPECT_FALSE(f.c().input_enabled());
    EXPECT_TRUE(f.c().txt_s()->active());
    f.arrive("mute_s", {{"val", 0}}, "u_b");
    EXPECT_TRUE(f.c().input_enabled());
    EXPECT_EQ(f.texts(false).back(), f.core().tr_(messages::spec_not_muted).toStdString());
    // Delete on an own message never asks the service.
    const std::int64_t cc = f.send("mine");
    f.arrive("chat", {{"result", 1}}, "u_me", cc, 71);
    f.in<pnl_Chat_me>(false).at(0)->touch();
    f.c().menu().btn_delete()->click();
    EXPECT_TRUE(f.in<pnl_Chat_me>(false).empty());
    EXPECT_EQ(f.in<pnl_Chat_me>(true).size(), 1u);
    EXPECT_TRUE(f.sent("del_msg").empty());
    // A member renamed between visits: his old lines take the new name.
    f.c().user_add_to_table("u_c", "Cyrus");
    f.c().user_add_to_table("u_c", "Cyrus the Great");
    EXPECT_EQ(f.in<pnl_chat_Other>(false).at(0)->sender(), "Cyrus the Great");
}

TEST(Chat, ShortMessagesOfEmojiAreEnlarged) {
    struct Case {
        const char* text;
        int delta;
    };
    const Case cases[] = {{"\xf0\x9f\x98\x80", 5},
                          {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 4},
                          {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 0},
                          {"a\xf0\x9f\x98\x80", 0},
                          {"+", 5},
                          {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(emoji_font_delta(QString::fromUtf8(c.text)), c.delta) << c.text;
}

}  // namespace
}  // namespace kestrelo::testing

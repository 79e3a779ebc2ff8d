// The free-coin panel against a scripted service: every answer of the video layer and of the
// service ends in its message, spinner and countdown; only a credited claim adds chips, and then
// the service's balance; the countdown runs on the server's clock and survives damaged values.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "core/preference_keys.h"
#include "core/session_fixture.h"
#include "core/spinner.h"
#include "rewards/rewards.h"

namespace kestrelo::testing {
namespace {

// Member order matters: the session must exist before the rewards can be installed on its scene,
// and both are ready before the constructor body runs the bootstrap. That way the start-up hook is
// in place when the scripted answer brings the amount 50 and the key "app-key".
struct RewardsFixture {
    SessionFixture s{[](const BootstrapServer::Form&) {
        return std::string(R"({"res":0,"id":"u1","port":4000,"ip":"127.0.0.1","_v":20,"rv_amount":50,"t_app_id":"app-key"})");
    }};
    Rewards* r = install_rewards(*s.f->scene);
    std::int64_t next_counter = 1;

    RewardsFixture() {
        EXPECT_TRUE(s.bootstrap() && s.handshake());
        // Set before show(), which is where the panel picks its texts by language.
        s.core().set_App_Language(App_Language::English);
        r->pnl_coin.show();
    }
    mysocket& core() { return s.core(); }
    ADmanager& ad() { return r->ad_manager(); }
    void frames(double seconds) {
        // Time passes in ticks of 0.05 s, so frames(0.1) makes two of them.
        for (double t = 0; t < seconds; t += 0.05) s.f->loop.tick(0.05);
    }
    // Sends one service message and runs two ticks to let it arrive. The body is spliced in as
    // bare key-value pairs without braces. The cc is the ad manager's current one, so the message
    // answers its latest request, while the counter goes up by one per message.
    void answer(const std::string& part, const std::string& body) {
        s.peer->send(R"({"counter":)" + std::to_string(next_counter++) + R"(,"part":")" + part + R"(","cc":)" +
                     std::to_string(ad().cc) + "," + body + "}");
        frames(0.1);
    }
    // Filters the whole record of what the peer has received and clears nothing, so counts add up
    // over the life of a fixture.
    std::vector<net::Json> sent(const std::string& part) {
        std::vector<net::Json> out;
        for (auto& j : s.peer->received())
            if (j.value("part", "") == part) out.push_back(j);
        return out;
    }
    // An empty string stands for a hidden message box, which is what the cases with an empty
    // message expect.
    QString message() { return core().message->shown() ? core().message->text()->text() : QString(); }
    bool spinner() { return core().spinner_full_screen->shown(); }
    // The button pressed and the service's grant for zone z.
    void granted() {
        // To be called once per fixture, before other video requests: the check below counts the
        // "ad_req" messages since the start and wants exactly one. The grant "G1" must come back
        // later in the claim.
        ad().btn_video()->click();
        EXPECT_EQ(sent("ad_req").size(), 1u);
        answer("ad_req", R"("res":1,"zone_id":"z","ttl":0,"grant":"G1")");
    }
};

TEST(Rewards, EachVideoOutcomeEndsInItsMessageSpinnerAndCountdown) {
    using A = rewarded_Video::Answer;
    struct Case {
        const char* what;
        A video;
        bool skip = false;               // the video is closed before its end
        std::string reward;              // the service's answer to the claim (empty: none is sent)
        QString message;                 // on screen afterwards
        // The credited case expects 1234, not 1000 + 50: the balance is taken from the service's
        // answer, while the 50 appears just in the message.
        qint64 coin = 1000;
        QString timer;                   // the countdown line
    };
    const std::vector<Case> cases = {
        {"no ad", A::no_ad, false, "", "No video available, try later..", 1000, ""},
        {"error", A::error, false, "", "Error displaying ad, try later..", 1000, ""},
        {"no network", A::no_network, false, "", "Network is unreachable", 1000, ""},
        {"expiring", A::expiring, false, "", "Error displaying ad, try later..", 1000, ""},
        {"closed early", A::available, true, "", "", 1000, ""},
        {"watched, credited", A::available, false, R"("res":1,"zone_id":"","ttl":300,"coin":1234)", "You got 50 chips", 1234,
         "00:05:00"},
        {"watched, refused", A::available, false, R"("res":3,"zone_id":"","ttl":120)", "", 1000, "00:02:00"},
    };
    for (const Case& c : cases) {
        // A new fixture per case keeps the claims, the balance and the stored countdown of one
        // case out of the next.
        RewardsFixture f;
        // The script must be in place before granted(), because the grant is what makes the video
        // layer ask it for an outcome.
        f.r->video.script = [&](const QString& zone) {
            EXPECT_EQ(zone, "z");
            return c.video;
        };
        f.granted();
        if (c.video == A::available) {
            EXPECT_TRUE(f.spinner()) << c.what;  // under the video, until its end
            ASSERT_TRUE(f.r->video.shown()) << c.what;
            EXPECT_TRUE(f.core().rewarded_video_showing) << c.what;
            // The skipped video runs 3 seconds and is then closed by its button. The full length
            // still passes afterwards, to show that no late end of the video sends a claim.
            if (c.skip) {
                f.frames(3);
                f.r->video.btn_skip_onclick();
            }
            f.frames(f.r->video.video_seconds + 1);
            EXPECT_FALSE(f.r->video.shown()) << c.what;
        }
        // Read before the service answers: a video watched to its end has sent one claim by now,
        // and the other outcomes none.
        const auto claims = f.sent("ad_reward");
        EXPECT_EQ(claims.size(), c.reward.empty() ? 0u : 1u) << c.what;
        if (!c.reward.empty()) {
            EXPECT_EQ(claims[0].value("grant", ""), "G1");
            EXPECT_EQ(claims[0].value("service", ""), "t");
            // The claim is still unanswered here, so the spinner has to stay until the answer
            // below.
            EXPECT_TRUE(f.spinner()) << c.what;
            f.answer("ad_reward", c.reward);
        }
        EXPECT_FALSE(f.spinner()) << c.what;
        EXPECT_EQ(f.message(), c.message) << c.what;
        EXPECT_EQ(f.core().coin, c.coin) << c.what;
        EXPECT_EQ(f.ad().txt_timer()->text(), c.timer) << c.what;
        // The button and the countdown exclude each other: a ttl of 300 gives "00:05:00" and a
        // disabled button, an empty line an enabled one.
        EXPECT_EQ(f.ad().btn_video()->interactable(), c.timer.isEmpty()) << c.what;
    }
}

TEST(Rewards, TheServicesRefusalsOfAVideo) {
    struct Case {
        const char* answer;
        QString message, timer;
    };
    // These answers come to the request itself, so no video may start. Code 3 carries a wait
    // instead of a message: 3600 seconds show as "01:00:00".
    for (const Case& c : {Case{R"("res":2,"zone_id":"","ttl":0)", "Video display is disabled, try again later", ""},
                          Case{R"("res":3,"zone_id":"","ttl":3600)", "", "01:00:00"},
                          Case{R"("res":4,"zone_id":"","ttl":0)",
                               "The application is not updated, use the latest version of the application to watch the video", ""},
                          Case{R"("res":9,"zone_id":"","ttl":0)", "", ""}}) {
        RewardsFixture f;
        f.ad().btn_video()->click();
        f.answer("ad_req", c.answer);
        EXPECT_EQ(f.message(), c.message) << c.answer;
        EXPECT_EQ(f.ad().txt_timer()->text(), c.timer) << c.answer;
        EXPECT_EQ(f.spinner(), QString(c.answer).contains("\"res\":9")) << c.answer;  // an unknown code does nothing
        EXPECT_FALSE(f.r->video.shown());
    }
}

TEST(Rewards, TheCountdownRunsOnTheServersClockAndDistrustsWhatItCannotBe) {
    RewardsFixture f;
    auto& p = f.core().prefs();
    // Stores the end time first and then closes and shows the panel, since a value written while
    // the panel is open is picked up on the next show().
    const auto reopen = [&](const QString& stored) {
        p.set_string(pref::ad_ttl, stored);
        f.r->pnl_coin.btn_back_onclick();
        f.r->pnl_coin.show();
    };
    reopen(QString::number(f.core().time_get() + 5000));
    QStringList seen;
    // Each text is read before its second passes, so the first is "00:00:05" and the sixth
    // "00:00:00". The seventh is left out of the comparison; the checks after the loop cover the
    // state once the wait is over.
    for (int i = 0; i < 7; ++i) {
        seen << f.ad().txt_timer()->text();
        f.frames(1.0);
    }
    EXPECT_EQ(seen.mid(0, 6), (QStringList{"00:00:05", "00:00:04", "00:00:03", "00:00:02", "00:00:01", "00:00:00"}));
    EXPECT_TRUE(f.ad().btn_video()->interactable());
    EXPECT_EQ(f.ad().txt_timer()->text(), "");

    // Zero, text that is no number and a time 10 ms ago must each leave the button usable, with no
    // countdown.
    for (const QString& past : {QString("0"), QString("garbage"), QString::number(f.core().time_get() - 10)}) {
        reopen(past);
        EXPECT_TRUE(f.ad().btn_video()->interactable()) << past.toStdString();
        EXPECT_EQ(f.ad().txt_timer()->text(), "") << past.toStdString();
    }
    // Ten days ahead is no wait the service gives: at most its longest.
    reopen(QString::number(f.core().time_get() + 10LL * 86'400'000));
    // Ten days would be 240 hours; the display is held to 24.
    EXPECT_EQ(f.ad().txt_timer()->text(), "24:00:00");
    // A new time synchronisation moves the clock: the countdown follows it.
    reopen(QString::number(f.core().time_get() + 600'000));
    EXPECT_EQ(f.ad().txt_timer()->text(), "00:10:00");
    // The clock jumps 120 s ahead and one more second runs: 600 - 120 - 1 = 479 s, which is 7
    // minutes 59.
    f.core().time_diff += 120'000;
    f.frames(1.0);
    EXPECT_EQ(f.ad().txt_timer()->text(), "00:07:59");
    // Hidden, it stops.
    f.r->pnl_coin.btn_back_onclick();
    EXPECT_FALSE(f.ad().countdown_running());
}

TEST(Rewards, TheRewardMessageReadsRightToLeftWithTheLatestAmount) {
    RewardsFixture f;
    f.core().set_App_Language(App_Language::Farsi);
    // Replaces the 50 of the bootstrap, so the message below must say 70, in Farsi digits and
    // ahead of the words.
    f.ad().init(&f.core(), &f.r->video, "app-key", 70);  // a later start-up answer
    f.r->video.script = [](const QString&) { return rewarded_Video::Answer::available; };
    f.granted();
    f.frames(f.r->video.video_seconds + 1);
    f.answer("ad_reward", R"("res":1,"zone_id":"","ttl":300,"coin":1070)");
    EXPECT_EQ(f.message(), "۷۰ " + messages::coin[App_Language::Farsi] + " " + messages::darayaft_kardid[App_Language::Farsi]);
    EXPECT_EQ(f.core().coin, 1070);
}

}  // namespace
}  // namespace kestrelo::testing

/*
 * Tests the sign-up form from the click to the outcome of the server's answer, with a scripted
 * peer in place of the service. A GuestSession first brings a guest online; the tests then fill in
 * the form, read the decrypted requests the core sent, and push numbered answers back. Frames are
 * ticked by hand, so a test sees the effect of a message only after it has advanced the loop.
 */
#include <gtest/gtest.h>

#include "accounts_fixture.h"
#include "core/preference_keys.h"
#include "net/base64.h"
#include "net/envelope.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// A guest connected over the datagram channel: created through the guest form, then the time and
// sync handshake answered by the scripted peer.
struct GuestSession : AccountsFixture {
    // Empty until the guest form has been answered, because the peer needs the key and session id
    // that the form posts.
    std::optional<ScriptedPeer> peer;
    // push() takes its counter from here, giving 1, 2, 3 and so on, separately from the
    // handshake's counters.
    std::int64_t next = 1;  // personal-stream counter after the sync

    GuestSession() {
        server.script("IamANewUser2", {R"({"res":0,"id":"g1","port":4000,"ip":"127.0.0.1","_v":20})"});
        ready();
        EXPECT_TRUE(guest_panel());
        // The captcha has to be filled in before the button is pressed, since the click submits
        // the form.
        a.pnl_i_am_a_new_user.captcha()->edit("abcd");
        a.pnl_i_am_a_new_user.btn_i_am_new_user_onclick();
        EXPECT_TRUE(answered("IamANewUser2"));
        const auto form = server.posts("IamANewUser2").at(0);
        // The posted key is base64 text; it is decoded so that the peer can encrypt and open
        // messages with the same key as the client.
        peer.emplace(ScriptedPeer{*f.peer, *net::base64_decode(form.at("key")), form.at("sid")});
        EXPECT_TRUE(handshake());
    }
    // Answers the two opening requests in turn: "time" first, and once that reply has been
    // processed, "sync". Returns false as soon as the latest request is not the one expected, and
    // true only if the core ends in its data state.
    bool handshake() {
        auto reqs = peer->received();
        if (reqs.empty() || reqs.back().value("part", "") != "time") return false;
        // The reply echoes the request's own cc, both as counter and as cc; a request with cc 7
        // gets 7 in both fields.
        const std::int64_t cc = reqs.back()["cc"];
        peer->send(R"({"part":"time","counter":)" + std::to_string(cc) + R"(,"cc":)" + std::to_string(cc) +
                   R"(,"time":1766462400000})");
        // Lets the core take in the time reply and send its sync request, which is read next.
        frames(2);
        reqs = peer->received();
        if (reqs.empty() || reqs.back().value("part", "") != "sync") return false;
        const std::int64_t scc = reqs.back()["cc"];
        peer->send(R"({"part":"sync","counter":)" + std::to_string(scc) + R"(,"cc":)" + std::to_string(scc) +
                   R"(,"name":"Guest 1","hokm_level":1,"coin":100,"udp_resend_time":3,"udp_client_send_rate":1})");
        frames(2);
        return core().input == input_enum::data;
    }
    // Each tick is a thirtieth of a second, so the default of three frames advances the loop by
    // 0.1 s.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) f.loop.tick(1.0 / 30);
    }
    // The plain texts of what the core sent since the last call.
    std::vector<std::string> sent_texts() {
        std::vector<std::string> out;
        // Empties the queue, so calling this and ignoring the result discards earlier traffic.
        // Datagrams that do not open with the peer's key are left out.
        while (auto d = f.peer->pop())
            if (auto opened = net::open_with_key(d->text, peer->key); opened.opened) out.push_back(opened.opened->text);
        return out;
    }
    // Takes the fields without their outer braces. With next at 1, the field "part":"x" is sent as
    // {"counter":1,"part":"x"}, and next becomes 2.
    void push(const std::string& fields) {
        peer->send("{\"counter\":" + std::to_string(next++) + "," + fields + "}");
        frames();
    }
    void fill(const QString& email, const QString& pass, const QString& confirm) {
        // Showing the form clears it, so nothing typed for an earlier case carries over.
        a.pnl_signup.show();
        a.pnl_signup.email()->edit(email);
        a.pnl_signup.password()->edit(pass);
        a.pnl_signup.confirm()->edit(confirm);
    }
    // Sends a valid sign-up and gives its cc.
    std::int64_t sign_up() {
        fill("Guest@Example.com", "password1", "password1");
        a.pnl_signup.btn_signup_onclick();
        const auto texts = sent_texts();
        // Gives -1 when nothing was sent, or when the last text is not an object with a cc; a
        // caller can therefore test for a value above zero.
        return texts.empty() ? -1 : net::parse_object(texts.back()).value_or(net::Json::object()).value("cc", -1);
    }
};

}  // namespace

TEST(Signup, TheFormRefusesInOrderAndSendsNothing) {
    GuestSession s;
    ASSERT_EQ(s.core().input, input_enum::data);
    struct Case {
        QString email, pass, confirm;
        const Text* refusal;
        ui::InputField* focus;
    };
    auto& p = s.a.pnl_signup;
    // Each row passes the checks of the rows before it and fails the next one. The last two rows
    // mark the length limit: seven characters are refused as too short, while eight get through to
    // the comparison with the confirmation.
    const Case cases[] = {
        {"", "password1", "password1", &messages::enter_email_address_star, p.email()},
        {"guest@", "password1", "password1", &messages::invalid_email_address, p.email()},
        {"guest@example.com", "1234567", "1234567", &messages::minimum_pass_length, p.password()},
        {"guest@example.com", "12345678", "12345679", &messages::https_11, p.confirm()},
    };
    // Discards what the handshake left behind, so the final check counts only what the refused
    // clicks might have sent.
    s.sent_texts();
    for (const auto& c : cases) {
        s.fill(c.email, c.pass, c.confirm);
        p.btn_signup_onclick();
        EXPECT_EQ(p.error()->text(), s.tr(*c.refusal)) << c.email.toStdString() << " " << c.pass.toStdString();
        EXPECT_TRUE(c.focus->focused());
        EXPECT_FALSE(s.spinner());
    }
    EXPECT_TRUE(s.sent_texts().empty());
    // Opening the form again clears it.
    p.show();
    EXPECT_TRUE(p.email()->text().isEmpty() && p.password()->text().isEmpty() && p.confirm()->text().isEmpty());
    EXPECT_TRUE(p.error()->text().isEmpty());
}

TEST(Signup, HostilePasswordsStillMakeAWellFormedRequest) {
    GuestSession s;
    // Covers quotes and backslashes, text that looks like the end of a JSON string followed by
    // another field, control characters, and Persian letters with a joiner and an emoji. All of
    // them must come back unchanged from the parsed request.
    const QString passwords[] = {R"(pa"ss\word)", R"(\"},"part":"x)", "two\nlines\tand\x01ctl", "رمز‌عبور😀\\\""};
    for (const QString& pass : passwords) {
        s.sent_texts();
        s.fill("Guest.Name@Example.COM", pass, pass);
        s.a.pnl_signup.btn_signup_onclick();
        EXPECT_TRUE(s.spinner());
        const auto texts = s.sent_texts();
        ASSERT_EQ(texts.size(), 1u) << pass.toStdString();
        const std::string& text = texts[0];
        // rfind with position 0 can match only at the start, so this checks that the text begins
        // with part and then cc.
        EXPECT_EQ(text.rfind(R"({"part":"signup","cc":)", 0), 0u) << text;
        const auto j = net::parse_object(text);
        ASSERT_TRUE(j) << text;
        EXPECT_EQ(j->value("pass", ""), pass.toStdString());
        // The address was typed in mixed case and must be sent in lower case.
        EXPECT_EQ(j->value("email", ""), "guest.name@example.com");
        // The order of the fields is compared by their positions in the raw text, because looking
        // up values in the parsed object says nothing about order.
        EXPECT_LT(text.find("\"pass\""), text.find("\"email\""));
        EXPECT_LT(text.find("\"email\""), text.find("\"t\""));
        EXPECT_EQ(j->size(), 5u);  // part, cc, pass, email, t
        // No answer is pushed here, so the spinner would stay up and the next round's check that
        // it appears would prove nothing.
        s.core().spinner_full_screen->hide();
    }
}

TEST(Signup, EachAnswerOfTheServerEndsInItsOutcome) {
    struct Row {
        int res;
        std::function<void(GuestSession&)> check;
    };
    // Builds the check shared by answers that close the form and show a locking message which goes
    // away by itself.
    auto closes = [](const Text& text, double seconds) {
        // The captured reference is to the messages object itself, not to the parameter, so it
        // stays valid after closes() returns.
        return [&text, seconds](GuestSession& s) {
            EXPECT_EQ(s.message(), s.tr(text));
            EXPECT_TRUE(s.core().message->lock_screen()->active());
            EXPECT_TRUE(s.core().message->ok_center()->active());
            EXPECT_FALSE(s.a.pnl_signup.shown());
            // Runs half a second past the limit, 30.5 s for a 30 s message, so the closing does
            // not have to land on an exact frame.
            s.f.loop.run_for(seconds + 0.5);
            EXPECT_FALSE(s.core().message->shown());
        };
    };
    const Row rows[] = {
        {1,
         [](GuestSession& s) {
             EXPECT_EQ(s.core().i_am_guest, 2);
             // The new guest state must be stored as well as held in the core.
             EXPECT_EQ(s.f.prefs.get_int(pref::guest), 2);
             // Both values are divided by 1000, so a small difference between the two clock
             // readings within the same thousand does not matter.
             EXPECT_EQ(s.f.prefs.get_string(pref::signup_date).toLongLong() / 1000, s.core().time_get() / 1000);
             EXPECT_EQ(s.message(), s.tr(messages::signup_verify));
             EXPECT_TRUE(s.core().message->lock_screen()->active());
             EXPECT_FALSE(s.a.pnl_signup.shown());
             // Unlike the messages checked by closes(), this one must still be there after two
             // minutes.
             s.f.loop.run_for(120);
             EXPECT_TRUE(s.core().message->shown());
         }},
        {3, closes(messages::signup_deactive, 30)},
        {4,
         [](GuestSession& s) {
             EXPECT_TRUE(s.a.pnl_signup.shown());
             EXPECT_EQ(s.a.pnl_signup.error()->text(), s.tr(messages::invalid_email_address));
             EXPECT_TRUE(s.a.pnl_signup.email()->focused());
         }},
        {5,
         [](GuestSession& s) {
             EXPECT_EQ(s.a.pnl_signup.error()->text(), s.tr(messages::pass_renge));
             EXPECT_TRUE(s.a.pnl_signup.password()->focused());
         }},
        {6,
         [](GuestSession& s) {
             // The address filled into the message is the one in the pushed answer, in lower case,
             // not the mixed-case text typed into the form.
             EXPECT_EQ(s.message(), s.tr(messages::you_pre_signup).replace("{0}", "guest@example.com"));
             EXPECT_FALSE(s.a.pnl_signup.shown());
         }},
        {7, closes(messages::email_reserv, 30)},
        {8, closes(messages::you_already_signup, 30)},
        {9, closes(messages::server_error_try_later, 30)},
        {10,
         [](GuestSession& s) {
             EXPECT_EQ(s.message(), s.tr(messages::https_17));
             // Here the message appears over the form, which stays open with the address focused
             // for another try.
             EXPECT_TRUE(s.a.pnl_signup.shown());
             EXPECT_TRUE(s.a.pnl_signup.email()->focused());
             s.f.loop.run_for(30.5);
             EXPECT_FALSE(s.core().message->shown());
         }},
        {2,
         [](GuestSession& s) {
             EXPECT_TRUE(s.a.pnl_signup.shown());
             EXPECT_FALSE(s.core().message->shown());
             EXPECT_EQ(s.core().i_am_guest, 1);
         }},
    };
    for (const auto& r : rows) {
        // Each row gets its own session, because an answer can change the guest state, the stored
        // preferences and the open panels.
        GuestSession s;
        const std::int64_t cc = s.sign_up();
        ASSERT_GT(cc, 0);
        // The request's cc goes back as signup_cc, which ties the answer to the sign-up that was
        // sent.
        s.push(R"("part":"signup","res":)" + std::to_string(r.res) + R"(,"signup_cc":)" + std::to_string(cc) +
               R"(,"cc":)" + std::to_string(cc) + R"(,"email":"guest@example.com")");
        EXPECT_FALSE(s.spinner()) << r.res;
        r.check(s);
    }
}

TEST(Signup, CodeElevenKeepsWaitingWithoutReachingTheForm) {
    GuestSession s;
    const std::int64_t cc = s.sign_up();
    // The answer belongs to the pending request, yet it must neither hide the spinner nor close
    // the form.
    s.push(R"("part":"signup","res":11,"signup_cc":)" + std::to_string(cc));
    EXPECT_TRUE(s.spinner());
    EXPECT_TRUE(s.a.pnl_signup.shown());
    EXPECT_FALSE(s.core().message->shown());
}

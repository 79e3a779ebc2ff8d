/*
 * Drives the message box through show and checks its buttons, captions, lock screen, timing and
 * answers. BoxFixture sets English and initialises the core first, because the expected captions
 * and the quit question are English. Time passes only when a test runs the fixture's loop, so
 * auto-hide and the back key are checked at chosen moments. The answer reaches a test through the
 * callback given to show, either from the box's own button handlers or from the back key of the
 * main panel.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"

using namespace kestrelo;
using kestrelo::testing::CoreFixture;

namespace {
struct BoxFixture : CoreFixture {
    message_Box& box;
    // box is bound before init runs, so the core must already own its message box when the
    // fixture's base is built.
    BoxFixture() : box(*core().message) {
        core().set_App_Language(App_Language::English);
        core().init();
    }
};
}  // namespace

TEST(MessageBox, ButtonSetsAndCaptions) {
    BoxFixture f;
    struct Case {
        message_box_buttons type;
        bool row, ok, cancel, centre;
        QString ok_text, cancel_text, centre_text;
    };
    // Each row gives the button type, then whether the row, ok, cancel and centre buttons are
    // active, then their captions. A single answer uses the centre button and a pair uses ok and
    // cancel; retry shows the row with none of the three active.
    const Case cases[] = {
        {message_box_buttons::none, false, false, false, false, "", "", ""},
        {message_box_buttons::ok, true, false, false, true, "", "", "Ok"},
        {message_box_buttons::ok_cancel, true, true, true, false, "Ok", messages::bikhial[1], ""},
        {message_box_buttons::yes_no, true, true, true, false, "Yes", "No", ""},
        {message_box_buttons::retry, true, false, false, false, "", "", ""},
        {message_box_buttons::quit_retry, true, true, true, false, "Retry", "Quit", ""},
        {message_box_buttons::update, true, false, false, true, "", "", "Update"},
        {message_box_buttons::game_update_back, true, true, true, false, "Update", "Back", ""},
        {message_box_buttons::quit, true, false, false, true, "", "", "Quit"},
    };
    // One box serves all the cases, so each show must also switch off what the one before left on:
    // update, after game_update_back's neighbour quit_retry, has to end with ok and cancel
    // inactive.
    for (const auto& c : cases) {
        f.box.show("t", c.type, false, false, 0, message_Box::Callback{});
        const int n = static_cast<int>(c.type);
        EXPECT_EQ(f.box.button_row()->active(), c.row) << n;
        EXPECT_EQ(f.box.ok()->active(), c.ok) << n;
        EXPECT_EQ(f.box.cancel()->active(), c.cancel) << n;
        EXPECT_EQ(f.box.ok_center()->active(), c.centre) << n;
        if (c.ok) {
            EXPECT_EQ(f.box.ok()->caption()->text(), c.ok_text) << n;
        }
        if (c.cancel) {
            EXPECT_EQ(f.box.cancel()->caption()->text(), c.cancel_text) << n;
        }
        if (c.centre) {
            EXPECT_EQ(f.box.ok_center()->caption()->text(), c.centre_text) << n;
        }
        // Checked in every case, also where the centre button is inactive, so the inset must not
        // depend on the button set.
        EXPECT_EQ(f.box.ok_center()->caption()->insets().top, 7) << n;
    }
}

TEST(MessageBox, LockScreenColourAndPosition) {
    BoxFixture f;
    // The third argument turns the lock screen on and the fourth picks its colour, false for
    // color[0] and true for color[1]. With no position given the panel sits at -255.
    f.box.show("t", message_box_buttons::ok, true, false, 0, message_Box::Callback{});
    EXPECT_TRUE(f.box.lock_screen()->active());
    EXPECT_EQ(f.box.lock_color(), f.box.color[0]);
    EXPECT_EQ(f.box.main_pnl()->y(), -255);
    f.box.show("t", message_box_buttons::ok, true, true, 0, message_Box::Callback{}, -325);
    EXPECT_EQ(f.box.lock_color(), f.box.color[1]);
    EXPECT_EQ(f.box.main_pnl()->y(), -325);
    // Follows two locked messages, so it also proves that an unlocked one takes the lock screen
    // down again.
    f.box.show("t", message_box_buttons::ok, false, false, 0, message_Box::Callback{});
    EXPECT_FALSE(f.box.lock_screen()->active());
}

TEST(MessageBox, ANewerMessageCancelsTheAutoHide) {
    BoxFixture f;
    f.box.show("first", message_box_buttons::none, false, false, 5, message_Box::Callback{});
    f.loop.run_for(2);
    // The first message would hide at 5 s. The second replaces it at 2 s with a delay of 0, which
    // means no auto-hide, so it must still be there at 62 s.
    f.box.show("second", message_box_buttons::none, false, false, 0, message_Box::Callback{});
    f.loop.run_for(60);
    EXPECT_TRUE(f.box.shown());
    EXPECT_EQ(f.box.text()->text(), "second");

    f.box.show("third", message_box_buttons::none, false, false, 4, message_Box::Callback{});
    // With a delay of 4 the box is still up after 3.9 s and gone after 4.1 s.
    f.loop.run_for(3.9);
    EXPECT_TRUE(f.box.shown());
    f.loop.run_for(0.2);
    EXPECT_FALSE(f.box.shown());
}

TEST(MessageBox, AutoHideCallsNoCallback) {
    BoxFixture f;
    int calls = 0;
    // The comma expression counts the call and then returns the bool that the callback type needs.
    f.box.show("x", message_box_buttons::yes_no, false, false, 1, message_Box::Callback([&](bool) { return ++calls, true; }));
    f.loop.run_for(2);
    EXPECT_FALSE(f.box.shown());
    EXPECT_EQ(calls, 0);
}

TEST(MessageBox, CallbacksWithAndWithoutParameter) {
    BoxFixture f;
    std::vector<QString> got;
    f.box.show("x", message_box_buttons::yes_no, false, false, 0,
               message_Box::Callback([&](bool r) { return got.push_back(r ? "yes" : "no"), true; }));
    f.box.btn_ok_onclick();
    // A Callback1 also receives the text passed after it, so the cancel button yields "no " plus
    // "t42".
    f.box.show("x", message_box_buttons::yes_no, false, false, 0,
               message_Box::Callback1([&](bool r, QString p) { return got.push_back((r ? "yes " : "no ") + p), true; }),
               "t42");
    f.box.btn_cancel_onclick();
    EXPECT_EQ(got, (std::vector<QString>{"yes", "no t42"}));
    EXPECT_FALSE(f.box.shown());
}

TEST(MessageBox, BackKeyAnswersLikeTheBoxAndWaitsForTheBusyIndicator) {
    BoxFixture f;
    std::vector<bool> answers;
    auto cb = message_Box::Callback([&](bool r) { return answers.push_back(r), true; });
    auto* mother = f.core().pnl_mother_GO;
    struct Case {
        message_box_buttons type;
        bool answer;
    };
    // The back key gives the negative answer where there is a choice, but true for a lone ok
    // button, which has no other answer to give.
    for (auto c : {Case{message_box_buttons::yes_no, false}, Case{message_box_buttons::ok, true},
                   Case{message_box_buttons::none, false}}) {
        answers.clear();
        f.box.show("x", c.type, true, false, 0, cb);
        mother->back_key();
        f.loop.tick(0.03);
        // ASSERT stops the test here when no answer came, since answers[0] would then read past
        // the end of an empty vector.
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.answer);
        EXPECT_FALSE(f.box.shown());
    }
    answers.clear();
    f.box.show("x", message_box_buttons::yes_no, true, false, 0, cb);
    // The indicator has to be up before the key is pressed; the press then neither answers nor
    // closes the box.
    f.core().spinner_full_screen->show();
    mother->back_key();
    f.loop.tick(0.03);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(f.box.shown());
}

TEST(MainPanel, BackKeyWithNothingOpenAsksToQuit) {
    BoxFixture f;
    f.core().pnl_mother_GO->back_key();
    f.loop.tick(0.03);
    EXPECT_TRUE(f.box.shown());
    EXPECT_EQ(f.box.text()->text(), "Quit?");
}

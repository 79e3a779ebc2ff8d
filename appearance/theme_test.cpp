#include <gtest/gtest.h>

#include <set>

#include "appearance_fixture.h"
#include "core/message_box.h"
#include "core/preference_keys.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

std::string msg71(int res, const std::string& val) { return "{\"res\":" + std::to_string(res) + ",\"val\":\"" + val + "\"}"; }

}  // namespace

// --- the theme text and its lists -----------------------------------------------------------------------------------

TEST(ThemeCode, EveryRangeEdgeAndEveryOtherFormOfText) {
    struct Case {
        const char* text;
        bool valid;
        theme_code::Theme t;
    };
    const Case cases[] = {
        {"0000000000", true, {0, false, 0, 0}},
        {"0621135171", true, {62, true, 135, 171}},      // the last position of every list
        {"0091009014", true, {9, true, 9, 14}},          // the quick-play table
        {"0002000000", true, {0, false, 0, 0}},          // only "1" shows the centre cloth
        {"0630000000", false, {}},                       // main cloth 63: one past its list
        {"0001136000", false, {}},                       // centre cloth 136
        {"0000000172", false, {}},                       // card back 172
        {"9990000000", false, {}},
        {"", false, {}},
        {"000000000", false, {}},                        // nine digits
        {"00000000000", false, {}},                      // eleven
        {"00000a0000", false, {}},
        {" 000000000", false, {}},
        {"-000000000", false, {}},
        {"\xd9\xa0" "00000000", false, {}},              // a Persian zero is not a digit here
    };
    for (const Case& c : cases) {
        const auto t = theme_code::parse(c.text);
        EXPECT_EQ(t.has_value(), c.valid) << c.text;
        if (t && c.valid) {
            EXPECT_EQ(*t, c.t) << c.text;
            if (std::string(c.text) != "0002000000") {
                EXPECT_EQ(theme_code::text(*t), c.text);
            }
        }
    }
    // A received text of another form is no theme: the core keeps it as absent.
    EXPECT_EQ(mysocket::received_theme("9990000000"), QString());
    EXPECT_EQ(mysocket::received_theme("0621135171"), QString("0621135171"));
}

TEST(ThemeCode, TheListsCoverPictures1To173InTheirOwnOrders) {
    const auto& m = theme_code::tables_main();
    const auto& r = theme_code::tables_runner();
    const auto& b = theme_code::cards_back();
    ASSERT_EQ(m.size(), 63u);
    ASSERT_EQ(r.size(), 136u);
    ASSERT_EQ(b.size(), 172u);
    // Main: 102-106, 14-29, 5-13, 107-139.
    EXPECT_EQ(m[0], 102);
    EXPECT_EQ(m[4], 106);
    EXPECT_EQ(m[5], 14);
    EXPECT_EQ(m[20], 29);
    EXPECT_EQ(m[21], 5);
    EXPECT_EQ(m[29], 13);
    EXPECT_EQ(m[30], 107);
    EXPECT_EQ(m[62], 139);
    // Centre: the main cloths in the same order, then 172, then 30-101.
    for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(r[i], m[i]);
    EXPECT_EQ(r[63], 172);
    EXPECT_EQ(r[64], 30);
    EXPECT_EQ(r[135], 101);
    // Backs: 1-4, 140-171, 5-29, 173, 30-139.
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[4], 140);
    EXPECT_EQ(b[35], 171);
    EXPECT_EQ(b[36], 5);
    EXPECT_EQ(b[60], 29);
    EXPECT_EQ(b[61], 173);
    EXPECT_EQ(b[62], 30);
    EXPECT_EQ(b[171], 139);
    std::set<int> all;
    all.insert(m.begin(), m.end());
    all.insert(r.begin(), r.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 173u);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 173);
    EXPECT_EQ(std::set<int>(b.begin(), b.end()).size(), b.size());  // no back twice
}

// --- the table shows the theme in effect ----------------------------------------------------------------------------

TEST(Theme, ATableShowsTheThemeInEffectAndTheDefaultForAnAbsentOne) {
    struct Case {
        bool use_me;
        const char* theme;
        const char* theme_tbl;
        const char* shows;
    };
    const Case cases[] = {
        {false, "0050010007", "0121020030", "0121020030"},  // the table's
        {true, "0050010007", "0121020030", "0050010007"},   // the user's own
        {false, "0050010007", "", "0000000000"},            // no table theme: the default
        {true, "", "0121020030", "0000000000"},
        {false, "0050010007", "0091009014", "0091009014"},  // quick play
    };
    for (const Case& c : cases) {
        AppearanceFixture f("u_me", false);
        f.core().use_theme_me = c.use_me;
        f.core().theme = c.theme;
        f.core().theme_tbl = c.theme_tbl;
        f.appearance->attach(f.table);
        EXPECT_EQ(f.shown(), AppearanceFixture::pictures_of(c.shows)) << c.shows;
        EXPECT_FALSE(f.canvas().zamin_shown() && AppearanceFixture::pictures_of(c.shows).runner == 0);
    }
}

TEST(Theme, AMissingPictureShowsPicture18) {
    AppearanceFixture f("u_me", false);
    f.missing_picture = 102;  // main cloth 0
    f.appearance->attach(f.table);
    EXPECT_EQ(f.cloth(), 18);
}

TEST(Theme, PickersWrapAroundAndTheCentreClothFollowsItsSliderOnlyWhileOn) {
    AppearanceFixture f;
    Theme& t = f.theme();
    t.show();
    Theme_table& tt = *t.theme_table();
    tt.sldr_main()->move(62);
    tt.btn_main_next()->click();
    EXPECT_EQ(tt.main_index, 0);
    EXPECT_EQ(f.cloth(), 102);
    tt.btn_main_previous()->click();
    EXPECT_EQ(tt.main_index, 62);
    EXPECT_EQ(f.cloth(), 139);

    Theme_back_card& b = *t.theme_back_card();
    b.sldr()->move(0);
    b.btn_previous()->click();
    EXPECT_EQ(b.b_card_index, 171);
    EXPECT_EQ(f.back(), 139);
    EXPECT_EQ(b.txt_number()->text(), f.core().num2lang("172"));

    // Off, moved, on again: the slider's picture.
    tt.tgl_runner()->flip();
    ASSERT_TRUE(tt.runner_enable);
    tt.tgl_runner()->flip();
    EXPECT_FALSE(f.canvas().zamin_shown());
    tt.sldr_runner()->move(63);
    EXPECT_FALSE(f.canvas().zamin_shown());
    EXPECT_EQ(f.appearance->textures.shown(Theme_textures::Slot::runner), 0);  // its texture went
    tt.tgl_runner()->flip();
    EXPECT_EQ(f.runner(), 172);
}

TEST(Theme, EachSubPanelButtonOpensItsOwnAndClosesTheOthersOrItself) {
    AppearanceFixture f;
    Theme& t = f.theme();
    t.show();
    ui::Node* table = t.theme_table()->pnl();
    ui::Node* card = t.theme_card()->pnl();
    ui::Node* back = t.theme_back_card()->pnl();
    const auto open = [&] { return std::vector<bool>{table->active(), card->active(), back->active()}; };
    EXPECT_EQ(open(), (std::vector<bool>{true, false, false}));  // the panel opens on its Table part
    t.btn_card_OnClick();
    EXPECT_EQ(open(), (std::vector<bool>{false, true, false}));
    t.btn_back_card_OnClick();
    EXPECT_EQ(open(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(t.theme_back_card()->img_preview()->active());
    t.btn_back_card_OnClick();
    EXPECT_EQ(open(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(t.theme_back_card()->img_preview()->active());
    t.btn_table_OnClick();
    EXPECT_EQ(open(), (std::vector<bool>{true, false, false}));
}

TEST(Theme, BrowsingEveryBackHoldsOnlyThePicturesOnScreen) {
    AppearanceFixture f;
    f.core().theme_tbl = "0001005000";  // the centre cloth on: three pictures on the table
    f.theme().theme_set();
    Theme& t = f.theme();
    t.show();
    t.btn_back_card_OnClick();
    Theme_back_card& b = *t.theme_back_card();
    const int loads = f.appearance->textures.loads();
    int shared = 0;  // backs that are the cloth's or the centre cloth's picture too
    for (int i = 0; i < Theme_back_card::length; ++i) {
        b.btn_next()->click();
        const std::set<int> on_screen{f.cloth(), f.runner(), f.back()};
        shared += on_screen.size() < 3;
        // The cloth, the centre cloth and the back: nothing else stays loaded.
        ASSERT_EQ(f.appearance->textures.live(), static_cast<int>(on_screen.size())) << i;
    }
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(f.appearance->textures.loads() - loads, Theme_back_card::length - shared);  // each other back once
    t.btn_cancel_OnClick();
    EXPECT_EQ(f.appearance->textures.live(), 3);
    EXPECT_TRUE(b.img_preview()->source().isEmpty());  // the preview went with the sub-panel
    t.show();
    t.theme_table()->tgl_runner()->flip();
    EXPECT_EQ(f.appearance->textures.live(), 2);  // the centre cloth's texture went with it
}

// --- OK and Cancel ------------------------------------------------------------------------------------------------------

TEST(Theme, OkWithoutAChangeSendsNothingAndCancelRestoresTheOldBack) {
    AppearanceFixture f;
    f.core().theme_tbl = "0050010007";
    f.theme().theme_set();
    Theme& t = f.theme();
    t.show();
    t.btn_ok_OnClick();
    EXPECT_EQ(f.requests_sent("43"), 0);
    EXPECT_FALSE(t.shown());
    EXPECT_FALSE(f.button().spinning());

    t.show();
    t.btn_back_card_OnClick();
    EXPECT_EQ(t.theme_back_card()->img_preview()->source(), "qrc:/images/tex/" + QString::number(f.back()));
    t.theme_back_card()->btn_next()->click();
    ASSERT_NE(f.back(), AppearanceFixture::pictures_of("0050010007").back);
    t.btn_cancel_OnClick();
    EXPECT_EQ(f.shown(), AppearanceFixture::pictures_of("0050010007"));
    EXPECT_EQ(t.theme_back_card()->sldr()->value(), 7);
    EXPECT_EQ(f.requests_sent("43"), 0);
}

TEST(Theme, AMembersSaveSendsTheChoiceAndMakesItHisOwnTheme) {
    AppearanceFixture f;
    f.core().host = "u_host";
    f.core().use_theme_me = false;
    f.core().theme_tbl = "0050010007";
    bool host_toggle = true;
    f.table.hooks.menu_host_theme = [&](bool on) { host_toggle = on; };
    f.theme().theme_set();
    Theme& t = f.theme();
    t.show();
    t.theme_table()->sldr_main()->move(30);
    t.theme_table()->tgl_runner()->flip();
    t.theme_back_card()->sldr()->move(61);
    t.btn_ok_OnClick();
    EXPECT_EQ(f.last_request().rfind("{\"cc\":", 0), 0u);
    EXPECT_NE(f.last_request().find("\"part\":\"43\",\"t_id\":\"t1\",\"val\":\"0301010061\""), std::string::npos)
        << f.last_request();
    EXPECT_TRUE(f.core().use_theme_me);
    EXPECT_EQ(f.prefs.get_int(pref::thume, 0), 1);
    EXPECT_FALSE(host_toggle);
    EXPECT_TRUE(f.button().spinning());
    // While the answer is on its way the button does not open the panel.
    f.button().btn_OnClick();
    EXPECT_FALSE(t.shown());
    // A later change of the host's theme does not reach this table.
    f.table.theme_data_receive("u_host", msg71(1, "0121020030"));
    EXPECT_EQ(f.core().theme_tbl, "0121020030");
    EXPECT_EQ(f.cloth(), 107);
}

TEST(Theme, ALostRequestFreesTheButton) {
    AppearanceFixture f;
    Theme& t = f.theme();
    t.show();
    t.theme_back_card()->sldr()->move(9);
    t.btn_ok_OnClick();
    ASSERT_TRUE(f.button().spinning());
    f.table.req_lose("43", 0, 1);
    EXPECT_FALSE(f.button().spinning());
    f.button().btn_OnClick();
    EXPECT_TRUE(t.shown());
}

TEST(Theme, TheFirstOpeningShowsTheTipToAGuestOnce) {
    AppearanceFixture f;
    f.core().i_am_guest = 1;
    f.theme().show();
    EXPECT_TRUE(f.core().message->shown());
    EXPECT_TRUE(f.core().message->text()->rich());
    EXPECT_NE(f.core().message->text()->text().indexOf("<font color=\"#FF0000\">"), -1);
    EXPECT_EQ(f.prefs.get_int(pref::th_t_i_s_t, 0), 1);
    f.core().message->hide();
    f.theme().btn_cancel_OnClick();
    f.theme().show();
    EXPECT_FALSE(f.core().message->shown());
}

// --- "71" -----------------------------------------------------------------------------------------------------------------

// Every sender (none: the answer to the user's own "43"; the user; another member) with the user
// following the table or not, the panel open or not, and the service taking the theme or not.
TEST(Theme, SeventyOneBySenderOwnThemePanelAndResult) {
    const std::string own = "0050010007", table = "0121020030", val = "0201130022", preview = "0300040033";
    int checked = 0;
    for (const char* sender : {"", "u_me", "u_other"})
        for (bool use_me : {false, true})
            for (bool open : {false, true})
                for (int res : {0, 1}) {
                    SCOPED_TRACE(std::string("sender '") + sender + "' use_me " + std::to_string(use_me) + " open " +
                                 std::to_string(open) + " res " + std::to_string(res));
                    AppearanceFixture f;
                    mysocket& m = f.core();
                    m.host = "u_other";
                    m.use_theme_me = use_me;
                    m.theme = QString::fromStdString(own);
                    m.theme_tbl = QString::fromStdString(table);
                    std::vector<QString> chat;
                    f.table.hooks.chat_line = [&](const QString& text, bool) { chat.push_back(text); };
                    f.theme().theme_set();
                    const bool answer = std::string(sender) != "u_other";
                    // The user's own change: his preview is on the table and the spinner runs.
                    const std::string on_table = open ? preview : answer ? val : (use_me ? own : table);
                    if (open || answer) {
                        const auto p = *theme_code::parse(open ? preview : val);
                        f.theme().show();
                        f.theme().theme_table()->sldr_main()->move(p.main);
                        if (f.theme().theme_table()->runner_enable != p.runner_on) f.theme().theme_table()->tgl_runner()->flip();
                        f.theme().theme_table()->sldr_runner()->move(p.runner);
                        f.theme().theme_back_card()->sldr()->move(p.back);
                        if (!open) {
                            f.theme().btn_ok_OnClick();
                            ASSERT_TRUE(f.button().spinning());
                        }
                    }
                    f.core().message->hide();
                    const bool running_before = f.button().spinning();
                    ASSERT_EQ(f.shown(), AppearanceFixture::pictures_of(on_table));
                    const bool flag = m.use_theme_me;  // a member's save made it his own

                    // The core's part of "71": without a sender, the user's theme is the service's.
                    if (std::string(sender).empty()) m.theme = mysocket::received_theme(val);
                    f.table.theme_data_receive(sender, msg71(res, val));

                    const bool self = std::string(sender) == "u_me";
                    EXPECT_EQ(m.theme.toStdString(), answer ? val : own);
                    EXPECT_EQ(m.theme_tbl.toStdString(), res == 1 && !std::string(sender).empty() ? val : table);
                    EXPECT_EQ(f.button().spinning(), answer ? false : running_before);
                    EXPECT_EQ(chat.size(), res == 1 ? 1u : 0u);
                    // What the table shows: nothing changes under an open panel; a refusal shows
                    // the theme in effect again; another's accepted change shows when followed.
                    std::string expected = on_table;
                    if (!open && (res != 1 || (!answer && !flag))) {
                        const QString& chosen = flag ? m.theme : m.theme_tbl;
                        expected = chosen.isEmpty() ? "0000000000" : chosen.toStdString();
                    }
                    EXPECT_EQ(f.shown(), AppearanceFixture::pictures_of(expected)) << expected;
                    (void)self;
                    ++checked;
                }
    EXPECT_EQ(checked, 24);
}

TEST(Theme, AHostChangeWhileThePanelIsOpenWaitsForCancel) {
    AppearanceFixture f;
    f.core().host = "u_host";
    f.core().theme_tbl = "0050010007";
    f.theme().theme_set();
    Theme& t = f.theme();
    t.show();
    t.theme_table()->sldr_main()->move(40);
    f.table.theme_data_receive("u_host", msg71(1, "0121020030"));
    EXPECT_EQ(f.cloth(), theme_code::tables_main()[40]);
    t.btn_cancel_OnClick();
    EXPECT_EQ(f.shown(), AppearanceFixture::pictures_of("0121020030"));
}

TEST(Theme, TheSpinnerTurnsAtTheCoresSpeedOnlyWhileShown) {
    AppearanceFixture f;
    f.button().spinner_start();
    f.run(0.5);
    EXPECT_NEAR(std::fmod(360 - f.button().spinner()->rotation(), 360), 200, 1e-6);  // 400 degrees a second
    f.button().spinner_stop();
    const double at = f.button().spinner()->rotation();
    f.run(0.5);
    EXPECT_EQ(f.button().spinner()->rotation(), at);
}

TEST(Theme, TheTablesBackKeyCancelsThePanel) {
    AppearanceFixture f;
    f.core().theme_tbl = "0050010007";
    f.theme().theme_set();
    f.theme().show();
    f.core().message->hide();  // the first opening's tip
    f.theme().theme_table()->sldr_main()->move(44);
    f.core().pnl_mother_GO->back_key();
    f.run(0.1);
    EXPECT_FALSE(f.theme().shown());
    EXPECT_EQ(f.cloth(), AppearanceFixture::pictures_of("0050010007").cloth);
    EXPECT_FALSE(f.core().message->shown());
    // With the panel closed the key is the table's leave button again.
    f.core().pnl_mother_GO->back_key();
    f.run(0.1);
    EXPECT_TRUE(f.core().message->shown());
    EXPECT_EQ(f.core().message->text()->text(), f.core().tr_(messages::left_question));
}

/*
 * Checks the text table as a whole, then the helpers that lay out and word the interface by
 * language. The table test walks entries_in_order, so it covers a new row without being told of
 * it, apart from the expected count and the lists of exceptions. The layout tests call each helper
 * for both directions on the same control, so that a value left over from the first call would
 * show.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "layout.h"
#include "messages.h"

using namespace kestrelo;

TEST(Texts, TheTableHasEveryKeyOnceWithItsEntries) {
    const auto& all = messages::entries_in_order();
    // Adding or removing a text means changing this count, and the two keys below if the first or
    // last row moves. ASSERT stops before front and back are called on a list of the wrong size.
    ASSERT_EQ(all.size(), 363u);
    EXPECT_STREQ(all.front()->key, "wait_a_moment");
    EXPECT_STREQ(all.back()->key, "table_names");
    QSet<QString> keys;
    // These keys must have no English text. The comparison below works both ways, so a listed key
    // that gains an English text fails just like an unlisted key that lacks one.
    const QSet<QString> persian_only = {"ferestad", "ferestadid", "bashad", "watch_video", "shod", "shodid", "jayezeh"};
    for (const Text* t : all) {
        const QString key = QString::fromLatin1(t->key);
        EXPECT_FALSE(keys.contains(key)) << t->key;
        keys.insert(key);
        EXPECT_TRUE((*t)[App_Language::none].isEmpty()) << t->key;
        EXPECT_EQ((*t)[App_Language::English].isEmpty(), persian_only.contains(key)) << t->key;
        EXPECT_EQ((*t)[App_Language::Persian].isEmpty(), key == "get_table_warn") << t->key;
        EXPECT_FALSE((*t)[App_Language::Farsi].isEmpty()) << t->key;
        // Placeholders survive translation.
        for (int i = 0; i < 4; ++i) {
            // The pattern becomes "{0}" to "{3}" as i runs. A placeholder found in the English
            // text must also be in the Farsi one.
            const QString ph = QString("{%1}").arg(i);
            const bool in_english = (*t)[App_Language::English].contains(ph);
            if (in_english) {
                EXPECT_TRUE((*t)[App_Language::Farsi].contains(ph)) << t->key << " " << i;
            }
        }
    }
    // Both keys are C++ keywords, so the members carry a trailing underscore while the key does
    // not. Comparing addresses shows that find returns the table's own object.
    EXPECT_EQ(messages::find("and"), &messages::and_);
    EXPECT_EQ(messages::find("delete"), &messages::delete_);
}

TEST(Texts, TellingRowsAndLanguageIndex) {
    EXPECT_EQ(messages::manager_24[App_Language::English], "Waiting for connection to server...");
    EXPECT_EQ(messages::quit_soali[App_Language::Farsi], "خروج؟");
    EXPECT_EQ(messages::yes[App_Language::Persian], "آری");
    EXPECT_EQ(messages::update_soon[App_Language::English], "app updating soon, try after update.. ");
    EXPECT_EQ(messages::yes[App_Language::none], "");
}

TEST(Layout, AlignmentAndCaptionInsetsFollowTheDirection) {
    ui::Text a, b;
    rtl_set({&a}, true);
    rtl_set_not({&b}, true);
    EXPECT_EQ(a.align(), ui::Align::right);
    EXPECT_EQ(b.align(), ui::Align::left);
    rtl_set({&a}, false);
    rtl_set_not({&b}, false);
    EXPECT_EQ(a.align(), ui::Align::left);
    EXPECT_EQ(b.align(), ui::Align::right);

    // Persian gets the plain insets, while English gets 7 in the third place.
    rtl_tmp_set_offset({&a}, App_Language::Persian);
    EXPECT_EQ(a.insets(), (ui::Insets{1, 1, 1, 1}));
    rtl_tmp_set_offset({&a}, App_Language::English);
    EXPECT_EQ(a.insets(), (ui::Insets{1, 1, 7, 1}));
    rtl_tmp_set_offset({&b}, App_Language::Farsi);
    // Forcing left to right must override the insets just set for Farsi on the same text.
    rtl_tmp_set_offset_force_ltr({&b});
    EXPECT_EQ(b.insets(), (ui::Insets{1, 1, 7, 1}));
}

TEST(Layout, GameStartedLine) {
    const auto F = App_Language::Farsi;
    const auto E = App_Language::English;
    EXPECT_EQ(how_play_game("r", F), messages::game_play_random[F] + " " + "شروع شد");
    EXPECT_EQ(how_play_game("r", E), "The game started with random players");
    EXPECT_EQ(how_play_game("c", E), "The game started with chosen partner");
    EXPECT_EQ(how_play_game("c", F), "بازی بصورت یارکشی شروع شد");
    EXPECT_EQ(how_play_game("cr", F),
              "بازی بصورت " + messages::select_players[F] + " و " + messages::tak_hakem_tak_sharik[F] + " شروع شد");
    EXPECT_EQ(how_play_game("cr", E), "The game started with " + messages::selected_players[E] + " and ace card");
    // An unknown mode leaves the English sentence without an ending, whereas Farsi puts the raw
    // mode in front of its closing words.
    EXPECT_EQ(how_play_game("zz", E), "The game started with ");
    EXPECT_EQ(how_play_game("zz", F), "zz شروع شد");
}

TEST(Layout, TogglesAndDropDownsMirror) {
    ui::Toggle t;
    // Right to left mirrors the box: its x offset changes sign, from 10 to -10, and y stays 1.
    rtl_Toggle_set({&t}, true);
    EXPECT_TRUE(t.box_on_right());
    EXPECT_EQ(t.box_position, QPointF(-10, 1));
    EXPECT_EQ(t.label()->align(), ui::Align::right);
    rtl_Toggle_set({&t}, false);
    EXPECT_FALSE(t.box_on_right());
    EXPECT_EQ(t.box_position, QPointF(10, 1));

    ui::Dropdown d;
    // The last argument is the selected index counted from 0, so 1 selects "b".
    drpdown_rtl_set(&d, {"a", "b"}, App_Language::Farsi, 1);
    EXPECT_EQ(d.caption()->text(), "b");
    EXPECT_TRUE(d.arrow_on_left());
    EXPECT_TRUE(d.check_on_right());
    EXPECT_EQ(d.caption()->insets(), (ui::Insets{30, 10, 7, 6}));
    // The same index again still refreshes the caption from the new options.
    drpdown_rtl_set(&d, {"x", "y"}, App_Language::English, 1);
    EXPECT_EQ(d.caption()->text(), "y");
    EXPECT_FALSE(d.arrow_on_left());
    EXPECT_EQ(d.options(), (QStringList{"x", "y"}));
}

/*
 * Pins down the display formats and input checks with fixed inputs: digit conversion in both
 * directions, the hour offsets and calendars of dates, the length and character limits of names,
 * and the growth of emoji lines.
 */
#include <gtest/gtest.h>

#include "formats.h"

using namespace kestrelo;

TEST(Formats, Digits) {
    EXPECT_EQ(num2lang("12:05", true), "۱۲:۰۵");
    EXPECT_EQ(num2lang("۱۲:۰۵ ok", false), "12:05 ok");
    EXPECT_EQ(num2lang("", true), "");
}

// Time 0 shows the one-hour shift of the English format. The last two cases pair a calendar with a
// different interface language, or none, to show that the digits depend on the interface alone.
TEST(Formats, Dates) {
    const auto E = App_Language::English, F = App_Language::Farsi, N = App_Language::none;
    EXPECT_EQ(utc_to_date(0, E, E), "1970/01/01 01:00:00");
    // 2026-03-25 12:00 UTC is in the first Persian month: 4 h 30 min later.
    EXPECT_EQ(utc_to_date(1774440000000, F, E), "1405/01/05 16:30:00");
    // 2026-11-01 12:00 UTC is in the eighth month: 3 h 30 min later; digits follow the interface.
    EXPECT_EQ(utc_to_date(1793534400000, F, E), "1405/08/10 15:30:00");
    EXPECT_EQ(utc_to_date(0, N, F), num2lang("1348/10/11 03:30:00", true));
    EXPECT_EQ(utc_to_date(0, E, F), num2lang("1970/01/01 01:00:00", true));
}

// User names are tried at both sides of the limits: 2 and 31 characters fail, 30 pass. The address
// with a leading space fails because the pattern is anchored at the start.
TEST(Formats, EmailAndUserNames) {
    EXPECT_TRUE(IsEmail(QString("a.b@example.com")));
    EXPECT_TRUE(IsEmail(QString("x@10.0.0.1")));
    EXPECT_FALSE(IsEmail(QString("a@b")));
    EXPECT_FALSE(IsEmail(QString(" a@example.com")));
    EXPECT_FALSE(IsEmail(std::nullopt));
    EXPECT_FALSE(IsUsername(QString("ab")));
    EXPECT_TRUE(IsUsername(QString("ab_c.1")));
    EXPECT_TRUE(IsUsername(QString(30, 'a')));
    EXPECT_FALSE(IsUsername(QString(31, 'a')));
    EXPECT_FALSE(IsUsername(QString("ab-c")));
    EXPECT_FALSE(IsUsername(std::nullopt));
}

// The party emoji takes two UTF-16 units, so five of them make ten and exceed the limit of eight,
// while the heart is a single-unit symbol.
TEST(Formats, EmojiLinesGetBigger) {
    const QString party = QString::fromUtf8("🎉");
    EXPECT_EQ(chat_font_size_plus(party), 5);
    EXPECT_EQ(chat_font_size_plus(party + party), 4);
    EXPECT_EQ(chat_font_size_plus(party.repeated(4)), 2);
    EXPECT_EQ(chat_font_size_plus(party.repeated(5)), 0);
    EXPECT_EQ(chat_font_size_plus(QString("ok")), 0);
    EXPECT_EQ(chat_font_size_plus(QString::fromUtf8("♥")), 5);
    EXPECT_EQ(chat_font_size_plus(party + " "), 0);
    EXPECT_EQ(chat_font_size_plus(QString()), 0);
    EXPECT_EQ(chat_font_size_plus(std::nullopt), 0);
    EXPECT_TRUE(is_emoji(party[0]));
    EXPECT_FALSE(is_emoji(QChar('a')));
    EXPECT_FALSE(is_emoji(QChar(u'۵')));
}

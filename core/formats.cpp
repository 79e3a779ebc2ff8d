/*
 * Formats digits and times for display, checks e-mail addresses and user names, and sizes short
 * chat lines. Times are built with ASCII digits and go through num2lang last, so the calendar
 * follows the chosen language while the digits follow the interface. Both input checks run through
 * one matcher that caches its compiled expressions. The emoji test judges single UTF-16 units by
 * ruling out other character classes, and the chat sizing builds on it by stepping over pairs.
 */
#include "formats.h"

#include <QCalendar>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include "layout.h"

namespace kestrelo {

QString num2lang(const QString& text, bool rtl) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The distance from the first digit carries over, so '7' becomes U+06F7 and back.
        // Characters outside the source range stay as they are.
        if (rtl && u >= u'0' && u <= u'9')
            c = QChar(char16_t(0x06F0 + (u - u'0')));
        else if (!rtl && u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
    }
    return out;
}

QString utc_to_date(qint64 milliseconds, App_Language language, App_Language interface_language) {
    // If both languages are none, no branch below matches and the result is an empty string.
    if (language == App_Language::none) language = interface_language;
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    QString text;
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    if (language == App_Language::Persian || language == App_Language::Farsi) {
        const QCalendar jalali(QCalendar::System::Jalali);
        // The month of the unshifted UTC date picks the offset: 270 minutes for months 1 to 6, 210
        // for the others. The date is split again after the shift, because 22:00 UTC plus 4:30
        // falls on the next day.
        const int month = jalali.partsFromDate(t.date()).month;
        const QDateTime shifted = t.addSecs((month <= 6 ? 270 : 210) * 60);
        const auto p = jalali.partsFromDate(shifted.date());
        const QTime tm = shifted.time();
        text = QString("%1/%2/%3 %4:%5:%6")
                   .arg(p.year)
                   .arg(two(p.month), two(p.day), two(tm.hour()), two(tm.minute()), two(tm.second()));
    } else if (language == App_Language::English) {
        text = t.addSecs(3600).toString("yyyy/MM/dd HH:mm:ss");
    } else {
        return {};
    }
    return num2lang(text, get_rtl_of_language(interface_language));
}

const char* const MatchEmailPattern =
    R"(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,})$)";
const char* const Match_Usrename_Pattern = "^[a-zA-Z0-9._]{3,30}$";

namespace {
// A missing text never matches. The cache is kept per thread and keyed by the pattern's address,
// not its characters, so a pattern must be a constant that lives as long as the program.
bool matches(const std::optional<QString>& text, const char* pattern) {
    if (!text) return false;
    static thread_local QHash<const char*, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, QRegularExpression(QString::fromLatin1(pattern),
                                                      QRegularExpression::UseUnicodePropertiesOption));
    return it->match(*text).hasMatch();
}
}  // namespace

bool IsEmail(const std::optional<QString>& email) { return matches(email, MatchEmailPattern); }
bool IsUsername(const std::optional<QString>& username) { return matches(username, Match_Usrename_Pattern); }

namespace {
bool is_symbol(QChar ch) {
    switch (ch.category()) {
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
        case QChar::Symbol_Other: return true;
        default: return false;
    }
}

// Tab to carriage return and U+0085 are control characters by category, so without the explicit
// test is_emoji would accept them.
bool is_white_space(QChar ch) {
    const char16_t u = ch.unicode();
    if ((u >= 0x09 && u <= 0x0D) || u == 0x85 || u == 0xA0) return true;
    switch (ch.category()) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return true;
        default: return false;
    }
}

bool is_letter_or_digit(QChar ch) { return ch.isLetter() || ch.category() == QChar::Number_DecimalDigit; }
}  // namespace

// Each half of a surrogate pair has a category of its own that none of these tests covers, so both
// halves count as emoji.
bool is_emoji(QChar ch) { return !(is_letter_or_digit(ch) || is_white_space(ch) || ch.isPunct() || is_symbol(ch)); }

int chat_font_size_plus(const std::optional<QString>& text) {
    // The limit counts UTF-16 units: eight units hold four surrogate pairs.
    if (!text || text->isEmpty() || text->size() > 8) return 0;
    int glyphs = 0;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar ch = text->at(i);
        if (is_emoji(ch)) {
            ++i;  // the pair's second half belongs to the same glyph
        } else if (!is_symbol(ch)) {
            return 0;
        }
        ++glyphs;
    }
    // One glyph gives 5, two give 4, four give 2. Five or more, possible with single-unit symbols,
    // give 0.
    return glyphs < 5 ? 6 - glyphs : 0;
}

}  // namespace kestrelo

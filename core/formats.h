#pragma once

#include <QChar>
#include <QString>
#include <optional>

#include "enums.h"

// Numbers, dates and input checks as the user sees them.
namespace kestrelo {

// ASCII digits to Extended Arabic-Indic digits (right to left) or back (left to right).
QString num2lang(const QString& text, bool rtl);

// A server time (ms since the epoch) as date and time text; digits follow `interface_language`.
// `language` none means the interface language.
QString utc_to_date(qint64 milliseconds, App_Language language, App_Language interface_language);

extern const char* const MatchEmailPattern;
extern const char* const Match_Usrename_Pattern;
bool IsEmail(const std::optional<QString>& email);
bool IsUsername(const std::optional<QString>& username);

// One UTF-16 code unit that is neither letter nor digit, white space, punctuation nor symbol.
bool is_emoji(QChar ch);
// Points added to the font of a short chat line made only of emoji and symbols.
int chat_font_size_plus(const std::optional<QString>& text);

}  // namespace kestrelo

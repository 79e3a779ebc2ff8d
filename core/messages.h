#pragma once

#include <QString>
#include <vector>

#include "enums.h"

namespace kestrelo {

// One localized text: entries indexed by App_Language (none is always the empty text).
struct Text {
    const char* key;
    const char* entries[4];

    QString operator[](App_Language lang) const;
    QString operator[](int lang) const;
};

// The table of every text the user sees, filled at compile time and never changed.
struct messages {
#define TEXT(k, en, persian, farsi) static const Text k;
#define TEXT_AS(member, k, en, persian, farsi) static const Text member;  // keys that are C++ keywords
#include "messages_table.inc"
#undef TEXT
#undef TEXT_AS

    static constexpr const char* receive_bad_json = "received bad json!!!!!!!";

    // Every text in declaration order (translators' review, the text-table test).
    static const std::vector<const Text*>& entries_in_order();
    static const Text* find(const QString& key);
};

}  // namespace kestrelo

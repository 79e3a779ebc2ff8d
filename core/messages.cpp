/*
 * Expands the single list in messages_table.inc twice, into the text constants and into pointers
 * to them in the same order, from which find builds its index on first use.
 */
#include "messages.h"

#include <QHash>

namespace kestrelo {

QString Text::operator[](App_Language lang) const { return (*this)[static_cast<int>(lang)]; }

QString Text::operator[](int lang) const {
    // An index outside 0 to 3 gives a null QString instead of reading past entries.
    if (lang < 0 || lang > 3) return {};
    return QString::fromUtf8(entries[lang]);
}

// The empty first entry fills index 0 for App_Language::none, which puts English at 1.
#define TEXT(k, en, persian, farsi) const Text messages::k{#k, {"", en, persian, farsi}};
#define TEXT_AS(member, k, en, persian, farsi) const Text messages::member{k, {"", en, persian, farsi}};
#include "messages_table.inc"
#undef TEXT
#undef TEXT_AS

const std::vector<const Text*>& messages::entries_in_order() {
    static const std::vector<const Text*> list = {
#define TEXT(k, en, persian, farsi) &messages::k,
#define TEXT_AS(member, k, en, persian, farsi) &messages::member,
#include "messages_table.inc"
#undef TEXT
#undef TEXT_AS
    };
    return list;
}

const Text* messages::find(const QString& key) {
    // An unknown key gives nullptr; a repeated key would keep only its last entry.
    static const QHash<QString, const Text*> index = [] {
        QHash<QString, const Text*> h;
        for (const Text* t : entries_in_order()) h.insert(QString::fromLatin1(t->key), t);
        return h;
    }();
    return index.value(key, nullptr);
}

}  // namespace kestrelo

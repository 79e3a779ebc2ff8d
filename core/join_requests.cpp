/*
 * Keeps a comma-separated list of table ids in the preferences, plus one time entry per id.
 * Reading the list filters out malformed and repeated ids, and the functions that change it start
 * from that filtered copy and write it back whole. The id form contains no comma, so joining and
 * splitting cannot break an id apart.
 */
#include "join_requests.h"

#include <QRegularExpression>

#include "engine/preferences.h"
#include "preference_keys.h"

namespace kestrelo::join_requests {

bool valid_table_id(const QString& id) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9+/]{24}$"));
    return form.match(id).hasMatch();
}

QString time_key(const QString& id) { return QStringLiteral("tj_") + id; }

QStringList listed(const engine::Preferences& prefs) {
    QStringList out;
    for (const QString& id : prefs.get_string(pref::table_reqs_join).split(',', Qt::SkipEmptyParts))
        if (valid_table_id(id) && !out.contains(id)) out << id;
    return out;
}

bool remember(engine::Preferences& prefs, const QString& id, qint64 now) {
    if (!valid_table_id(id)) return false;
    QStringList ids = listed(prefs);
    // A repeated request keeps its place in the list, but its stored time is replaced below.
    if (!ids.contains(id)) ids << id;
    prefs.set_string(pref::table_reqs_join, ids.join(','));
    prefs.set_string(time_key(id), QString::number(now));
    prefs.flush();
    return true;
}

std::optional<qint64> sent_at(const engine::Preferences& prefs, const QString& id) {
    if (!valid_table_id(id)) return std::nullopt;
    // The flag tells a stored 0 from text that is not a number; the latter counts as no time.
    bool ok = false;
    const qint64 t = prefs.get_string(time_key(id)).toLongLong(&ok);
    return ok ? std::optional<qint64>(t) : std::nullopt;
}

void forget(engine::Preferences& prefs, const QString& id) {
    if (!valid_table_id(id)) return;
    prefs.delete_key(time_key(id));
    QStringList ids = listed(prefs);
    ids.removeAll(id);
    prefs.set_string(pref::table_reqs_join, ids.join(','));
    prefs.flush();
}

void prune(engine::Preferences& prefs, qint64 now) {
    QStringList kept;
    for (const QString& id : listed(prefs)) {
        const auto sent = sent_at(prefs, id);
        // An id without a readable time is dropped too. An age of exactly 300000 ms is still kept.
        if (!sent || now - *sent > pending_ms)
            prefs.delete_key(time_key(id));
        else
            kept << id;
    }
    prefs.set_string(pref::table_reqs_join, kept.join(','));
    prefs.flush();
}

}  // namespace kestrelo::join_requests

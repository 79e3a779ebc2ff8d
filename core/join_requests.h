#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace engine {
class Preferences;
}

namespace kestrelo {

// The join requests this device sent to private tables, remembered across restarts: the list of
// table ids under `table_reqs_join`, and each request's synchronised time under "tj_" + its id, so a
// table id can never name (and overwrite or delete) another preference. Only ids of the service's
// form are kept.
namespace join_requests {

inline constexpr qint64 pending_ms = 300000;

// 24 characters of the base64 alphabet: the form of every table id the service makes.
bool valid_table_id(const QString& id);
QString time_key(const QString& id);

// Remembers a request sent at `now`; false (nothing stored) for an id not of the service's form.
bool remember(engine::Preferences& prefs, const QString& id, qint64 now);
// When the request to `id` was registered, if one is remembered.
std::optional<qint64> sent_at(const engine::Preferences& prefs, const QString& id);
// The request was answered: the table's time goes and it leaves the list.
void forget(engine::Preferences& prefs, const QString& id);
// Requests older than pending_ms leave; the list keeps the others. Saves the preferences.
void prune(engine::Preferences& prefs, qint64 now);
QStringList listed(const engine::Preferences& prefs);

}  // namespace join_requests
}  // namespace kestrelo

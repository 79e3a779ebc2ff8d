/*
 * Gathers the start-up settings from the environment, then from kestrelo.conf, then from built-in
 * defaults; an empty value counts as not set. The data directory is settled first, without the
 * file, because the file lies inside it.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>

namespace kestrelo {

namespace {
QHash<QString, QString> read_conf(const QString& path) {
    QHash<QString, QString> out;
    QFile f(path);
    // A missing or unreadable file gives an empty table, so the defaults apply.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const auto eq = line.indexOf('=');
        // Skips a line without "=" (-1) and one with no name before it (0).
        if (eq <= 0) continue;
        // Splits at the first "=", so "A=b=c" gives "b=c"; a repeated name keeps its last value.
        out.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return out;
}
}  // namespace

Settings Settings::load() {
    return load([](const char* name) { return qEnvironmentVariable(name); });
}

Settings Settings::load(const std::function<QString(const char*)>& env) {
    Settings s;
    s.data_dir = env("KESTRELO_DATA_DIR");
    if (s.data_dir.isEmpty()) s.data_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (s.data_dir.isEmpty()) s.data_dir = QDir::homePath() + "/.kestrelo";
    QDir().mkpath(s.data_dir);
    const auto conf = read_conf(s.data_dir + "/kestrelo.conf");
    auto pick = [&](const char* name, const QString& fallback = {}) {
        QString v = env(name);
        if (v.isEmpty()) v = conf.value(QString::fromLatin1(name));
        return v.isEmpty() ? fallback : v;
    };
    s.service_url = pick("KESTRELO_SERVICE_URL");
    // The address ends in a slash for appending paths, but an empty one stays empty.
    if (!s.service_url.isEmpty() && !s.service_url.endsWith('/')) s.service_url += '/';
    s.ca_file = pick("KESTRELO_CA_FILE");
    s.pub_key = pick("KESTRELO_PUB_KEY");
    s.probe_url = pick("KESTRELO_PROBE_URL", QStringLiteral("https://www.gstatic.com/generate_204"));
    s.market_url = pick("KESTRELO_MARKET_URL", QStringLiteral("https://play.google.com/store/apps/details?id=app.kestrelo"));
    s.rate_url = pick("KESTRELO_RATE_URL", QStringLiteral("market://details?id=app.kestrelo"));
    s.secret_store = pick("KESTRELO_SECRET_STORE", QStringLiteral("auto"));
    s.bot_strength = pick("KESTRELO_BOT_STRENGTH", QStringLiteral("by-stake"));
    return s;
}

}  // namespace kestrelo

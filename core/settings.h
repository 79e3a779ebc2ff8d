#pragma once

#include <QString>
#include <functional>

namespace kestrelo {

// Deployment settings: the environment first, then `kestrelo.conf` (key = value lines) in the data
// folder, then built-in defaults.
struct Settings {
    QString service_url;  // HTTPS base ending in "/"; empty: start the embedded service
    QString ca_file;      // extra trust anchor for the service's certificate
    QString pub_key;      // public-key pin, "sha256//BASE64"
    QString data_dir;     // preferences, secrets, log
    QString probe_url;    // network check
    QString market_url;   // the application's store page
    QString rate_url;     // the store's rating page
    QString secret_store = QStringLiteral("auto");  // auto | keychain | file
    QString bot_strength = QStringLiteral("by-stake");  // the embedded service's bots: easy | normal | strong | by-stake

    static Settings load();
    // The same, from an explicit environment lookup (tests).
    static Settings load(const std::function<QString(const char*)>& env);
};

}  // namespace kestrelo

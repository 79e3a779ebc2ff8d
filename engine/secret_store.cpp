/*
 * Keeps named secrets in an in-memory hash and writes the whole hash as one JSON object whenever
 * it changes. open_secret_store picks the backend, and opening one fills values_. The base class
 * edits values_ and then calls the backend's save, passing its result back to the caller. Keychain
 * jobs are asynchronous, so run_job turns each into a blocking call with a time limit.
 */
#include "secret_store.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include "log.h"

namespace engine {

namespace {
QByteArray to_json(const QHash<QString, QString>& values) {
    QJsonObject obj;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) obj.insert(it.key(), it.value());
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

// Text that does not parse gives an empty hash, and entries whose value is not a string are
// dropped.
QHash<QString, QString> from_json(const QByteArray& text) {
    QHash<QString, QString> out;
    const auto obj = QJsonDocument::fromJson(text).object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it->isString()) out.insert(it.key(), it->toString());
    return out;
}

// QtKeychain jobs are asynchronous; wait for one with a bound, so a keyring that never answers
// cannot hang the program.
bool run_job(QKeychain::Job& job, int timeout_ms) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    // The job is on the caller's stack and its result is read afterwards, so it must not delete
    // itself.
    job.setAutoDelete(false);
    job.start();
    // A quit sent before exec has no effect, so a job that finished inside start must skip the
    // loop or it would wait out the timeout.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

constexpr auto entry_name = "secrets";
}  // namespace

bool SecretStore::set(const QString& name, const QString& value) {
    // value() returns an empty string for a missing name; contains keeps a first set of an empty
    // value from counting as unchanged.
    if (values_.value(name) == value && values_.contains(name)) return true;
    values_.insert(name, value);
    return save();
}

bool SecretStore::remove(const QString& name) {
    if (!values_.remove(name)) return true;
    return save();
}

bool SecretStore::remove_all() {
    values_.clear();
    return save();
}

FileSecretStore::FileSecretStore(QString path) : path_(std::move(path)) {
    QFile f(path_);
    if (f.open(QIODevice::ReadOnly)) values_ = from_json(f.readAll());
}

bool FileSecretStore::save() {
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        log_line("secrets: cannot write " + path_.toStdString());
        return false;
    }
    // Owner-only before any byte is written, so the secrets are never readable by others.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(to_json(values_));
    // commit also reports earlier write errors, and the old file stays in place unless it
    // succeeds.
    if (!f.commit()) {
        log_line("secrets: write failed for " + path_.toStdString());
        return false;
    }
    return true;
}

std::unique_ptr<KeychainSecretStore> KeychainSecretStore::open(const QString& service) {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(entry_name);
    if (!run_job(job, 3000)) return nullptr;
    // EntryNotFound means the keyring answered but holds nothing yet, so the store opens empty.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) return nullptr;
    std::unique_ptr<KeychainSecretStore> store(new KeychainSecretStore(service));
    if (job.error() == QKeychain::NoError) store->values_ = from_json(job.binaryData());
    return store;
}

bool KeychainSecretStore::save() {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(entry_name);
    job.setBinaryData(to_json(values_));
    if (!run_job(job, 5000) || job.error() != QKeychain::NoError) {
        log_line("secrets: the keyring refused a write");
        return false;
    }
    return true;
}

std::unique_ptr<SecretStore> open_secret_store(const QString& data_dir, const QString& mode) {
    // Any mode but "file" tries the keyring first; only an explicit "keychain" logs the fallback.
    if (mode != QLatin1String("file")) {
        if (auto keychain = KeychainSecretStore::open(QStringLiteral("kestrelo"))) return keychain;
        if (mode == QLatin1String("keychain")) log_line("secrets: no keyring answers; using the file store");
    }
    return std::make_unique<FileSecretStore>(data_dir + QStringLiteral("/secrets.json"));
}

}  // namespace engine

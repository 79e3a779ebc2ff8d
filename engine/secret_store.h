#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace engine {

// Where the session key, the second secret and the installation id live: never in the general
// preference file. Reads come from memory; writes are durable before they return, because a lost
// second secret would lock the device out of its account.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    QString get(const QString& name) const { return values_.value(name); }
    bool set(const QString& name, const QString& value);
    bool remove(const QString& name);
    bool remove_all();
    virtual QString kind() const = 0;

protected:
    virtual bool save() = 0;
    QHash<QString, QString> values_;
};

// A JSON file readable and writable by the user only, replaced atomically on every write.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(QString path);
    QString kind() const override { return QStringLiteral("file"); }

protected:
    bool save() override;

private:
    QString path_;
};

// The platform keyring through QtKeychain; all values in one entry.
class KeychainSecretStore : public SecretStore {
public:
    // nullptr when no keyring answers (no D-Bus session, no secret service).
    static std::unique_ptr<KeychainSecretStore> open(const QString& service);
    QString kind() const override { return QStringLiteral("keychain"); }

protected:
    bool save() override;

private:
    explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}
    QString service_;
};

// mode "file", "keychain" or "auto" (keychain when it answers, else the file in data_dir).
std::unique_ptr<SecretStore> open_secret_store(const QString& data_dir, const QString& mode);

}  // namespace engine

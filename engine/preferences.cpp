/*
 * Keeps settings in a hash that is filled once from a JSON file at construction and written back
 * whole by flush(). Setters and deletes change memory and raise dirty_; a successful flush lowers
 * it, so a flush with nothing new skips the disk. Values stay typed as int or QString from loading
 * to saving, and the getters rely on that type.
 */
#include "preferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "log.h"

namespace engine {

Preferences::Preferences(QString file_path) : path_(std::move(file_path)) { load(); }

void Preferences::load() {
    if (path_.isEmpty()) return;
    QFile f(path_);
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        log_line("preferences: cannot read " + path_.toStdString());
        return;
    }
    QJsonParseError err;
    auto doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (!doc.isObject()) {
        // Only a file written by something else can be here: keep it aside rather than lose it.
        log_line("preferences: unreadable file kept as " + path_.toStdString() + ".bad");
        f.close();
        // QFile::copy() refuses to overwrite, so an earlier .bad file has to go first.
        QFile::remove(path_ + ".bad");
        QFile::copy(path_, path_ + ".bad");
        return;
    }
    const auto obj = doc.object();
    // Other JSON types are skipped, so the next flush that writes leaves them out of the file.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (it->isString())
            values_.insert(it.key(), it->toString());
        else if (it->isDouble())
            values_.insert(it.key(), static_cast<int>(it->toInteger()));
    }
}

int Preferences::get_int(const QString& key, int fallback) const {
    auto it = values_.constFind(key);
    // The stored type must match exactly: the string "42" gives the fallback here, not 42,
    // although QVariant could convert it.
    if (it == values_.constEnd() || it->typeId() != QMetaType::Int) return fallback;
    return it->toInt();
}

QString Preferences::get_string(const QString& key, const QString& fallback) const {
    auto it = values_.constFind(key);
    if (it == values_.constEnd() || it->typeId() != QMetaType::QString) return fallback;
    return it->toString();
}

void Preferences::set_int(const QString& key, int value) {
    values_.insert(key, value);
    dirty_ = true;
}

void Preferences::set_string(const QString& key, const QString& value) {
    values_.insert(key, value);
    dirty_ = true;
}

void Preferences::delete_key(const QString& key) {
    // Deleting an absent key changes nothing and does not cause a write.
    if (values_.remove(key)) dirty_ = true;
}

void Preferences::delete_all() {
    values_.clear();
    dirty_ = true;
}

bool Preferences::flush() {
    if (path_.isEmpty() || !dirty_) return true;
    QJsonObject obj;
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it) {
        if (it->typeId() == QMetaType::Int)
            obj.insert(it.key(), it->toInt());
        else
            obj.insert(it.key(), it->toString());
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        log_line("preferences: cannot write " + path_.toStdString());
        return false;
    }
    // A failed write needs no check here: QSaveFile remembers it and commit() returns false.
    f.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        log_line("preferences: write failed for " + path_.toStdString());
        return false;
    }
    // Both failure returns above leave dirty_ set, so a later flush tries again.
    dirty_ = false;
    return true;
}

}  // namespace engine

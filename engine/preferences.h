#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace engine {

// The stored preferences: string keys holding ints or strings, kept in memory and written to disk
// only by flush(). A flush writes a new file and renames it over the old one, so a crash at any
// moment leaves either the previous state or the new one, never a torn or empty file.
class Preferences {
public:
    // An empty path keeps everything in memory (tests that need no disk).
    explicit Preferences(QString file_path = {});

    int get_int(const QString& key, int fallback = 0) const;
    QString get_string(const QString& key, const QString& fallback = {}) const;
    bool has_key(const QString& key) const { return values_.contains(key); }

    void set_int(const QString& key, int value);
    void set_string(const QString& key, const QString& value);
    void delete_key(const QString& key);
    void delete_all();

    // Writes the current state; false (and a log line) when the disk refused it.
    bool flush();

    const QString& path() const { return path_; }
    QStringList keys() const { return values_.keys(); }

private:
    void load();

    QString path_;
    QHash<QString, QVariant> values_;
    bool dirty_ = false;
};

}  // namespace engine

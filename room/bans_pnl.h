#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>
#include <vector>

#include "chat_entries.h"

namespace kestrelo {

class mysocket;
class user_icon_in_bans;

// One banned user in the host's ban list. Touched (unless an unban waits), it opens the message
// menu's Unban view.
class user_icon_in_bans : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BanIcon)
    QML_UNCREATABLE("made by the ban list")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString level READ level CONSTANT)
    Q_PROPERTY(int levelFontSize READ level_font_size CONSTANT)
    Q_PROPERTY(bool star READ star CONSTANT)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Image* img_spinner READ img_spinner CONSTANT)
public:
    user_icon_in_bans(mysocket* manager, const QString& id, const QString& name, const QString& level,
                      QObject* parent = nullptr);
    QString id() const { return id_; }
    QString name() const { return name_; }
    QString level() const { return level_; }
    int level_font_size() const { return 10; }
    bool star() const { return false; }
    bool waiting() const { return spinner_.on(); }
    void set_spinner(bool on);
    ui::Image* img_spinner() { return &spinner_.image(); }
    Q_INVOKABLE void touch() {
        if (!waiting() && on_touch) on_touch(this);
    }

    std::int64_t cc = 0;  // of a pending unban
    std::function<void(user_icon_in_bans*)> on_touch;

signals:
    void changed();

private:
    QString id_, name_, level_;
    chat_spinner spinner_;
};

// The host's ban list: who is banned from the table, with the level and name last seen.
class bans_pnl : public QObject {
    Q_OBJECT
public:
    explicit bans_pnl(QObject* parent = nullptr) : QObject(parent) {}
    void init(mysocket* manager, std::function<void(user_icon_in_bans*)> on_touch);

    // Adds an icon with the level name of `level`; with a ready-made level text. An id already
    // listed is not listed again.
    void insert(int level, const QString& user_id, const QString& name);
    void insert_2(const QString& level, const QString& user_id, const QString& name);
    // Removes the first icon whose pending unban has counter `cc`.
    void delete_(std::int64_t cc);
    // Stops the spinner of the icon whose unban had counter `cc`.
    void req_lose(std::int64_t cc);
    void clear();
    bool is_ban(const QString& id) const;
    // Appends one icon per record of {"Items":[{id,name,level}...]}.
    void set_list(const std::string& bans);

    const std::vector<user_icon_in_bans*>& icons() const { return icons_; }
    QList<QObject*> list() const { return {icons_.begin(), icons_.end()}; }

signals:
    void listChanged();

private:
    mysocket* manager_ = nullptr;
    std::function<void(user_icon_in_bans*)> on_touch_;
    std::vector<user_icon_in_bans*> icons_;
};

}  // namespace kestrelo

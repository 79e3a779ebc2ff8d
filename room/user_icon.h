#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>

#include "core/enums.h"
#include "core/ui/widgets.h"
#include "engine/loop.h"

namespace kestrelo {

class mysocket;
class main_Menu;

// One person in a list of the table room (the ready list, the member list) or the local user's own
// seat: id, name and level, where it stands, the small image (the waiting spinner or the host's
// star) and the readiness colours of its button. Touched, it opens the table menu for that person,
// unless it waits for an answer.
class user_Icon : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UserIcon)
    QML_UNCREATABLE("made by the room's lists")
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString level READ level NOTIFY changed)
    Q_PROPERTY(int levelFontSize READ level_font_size NOTIFY changed)
    Q_PROPERTY(bool seat READ seat NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool star READ star NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Image* img_spinner READ spinner CONSTANT)
    Q_PROPERTY(QColor normalColor READ normal_color NOTIFY changed)
    Q_PROPERTY(QColor pressedColor READ pressed_color NOTIFY changed)
public:
    user_Icon(mysocket* manager, QObject* parent = nullptr);

    // The seat icon (i_in_table) shows the circle alone; every other shows name and level.
    void init(const QString& id, const QString& level, const QString& name, pro_State ps, main_Menu* menu);
    void level_set(const QString& val);
    void anim_show();
    void anim_hide();
    // The host's star (tinted gold) on, or the spinner's white picture back and hidden.
    void set_host(bool val);
    void set_colors(const QColor& normal, const QColor& pressed);
    void set_rtl(bool rtl);
    Q_INVOKABLE void touch();

    QString id() const { return id_; }
    QString name() const { return name_; }
    QString level() const { return level_; }
    pro_State ps() const { return ps_; }
    bool anim() const { return anim_; }
    bool waiting() const { return anim_; }
    bool star() const { return host_; }
    bool seat() const { return ps_ == pro_State::i_in_table; }
    // 10, or 11 in a right-to-left interface for a level that begins with a digit.
    int level_font_size() const;
    ui::Image* spinner() { return &img_spinner_; }
    QColor normal_color() const { return normal_; }
    QColor pressed_color() const { return pressed_; }

    static QColor star_tint() { return QColor::fromRgbF(0.86f, 0.86f, 0.14f, 1); }

signals:
    void changed();

private:
    mysocket* manager_;
    main_Menu* menu_ = nullptr;
    QString id_, name_, level_;
    pro_State ps_ = pro_State::others;
    bool anim_ = false;
    bool host_ = false;
    bool rtl_ = false;
    QColor normal_ = QColor::fromRgbF(1, 1, 1, 0.15f), pressed_ = QColor::fromRgbF(1, 1, 1, 0.3f);
    ui::Image img_spinner_;
    engine::Loop::Hook turn_;
};

// A ready player in the custom-players panel: under the ace-card rule a tap selects or unselects
// him (his colour says which); under the choosing-partner rule he is dragged into a seat.
class user_icon_incustom : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CustomIcon)
    QML_UNCREATABLE("made by the custom-players panel")
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString level READ level CONSTANT)
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
    Q_PROPERTY(QColor normalColor READ normal_color NOTIFY changed)
public:
    user_icon_incustom(const QString& id, const QString& level, const QString& name, bool ahash,
                       const std::array<QColor, 2>& colors, QObject* parent = nullptr);

    QString id() const { return id_; }
    QString name() const { return name_; }
    QString level() const { return level_; }
    bool ahash() const { return ahash_; }
    bool selected() const { return selected_; }
    bool dragging() const { return drag_; }
    void set_dragging(bool d);
    QColor normal_color() const;
    // A tap: selection flips under the ace-card rule; nothing otherwise.
    Q_INVOKABLE void tap();

signals:
    void changed();

private:
    QString id_, name_, level_;
    bool ahash_;
    bool selected_ = false;
    bool drag_ = false;
    std::array<QColor, 2> colors_;
};

}  // namespace kestrelo

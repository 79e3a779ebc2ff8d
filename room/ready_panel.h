#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"
#include "user_icon.h"

namespace kestrelo {

class main_Menu;
class mysocket;

// The ready list: who has declared readiness for the next game. The local user's own icon always
// stands first and is the readiness switch; its colour says whether he is ready.
class ready_panel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReadyPanel)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(QList<QObject*> icons READ icons NOTIFY iconsChanged)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY iconsChanged)
public:
    explicit ready_panel(QObject* parent = nullptr);
    ~ready_panel() override;

    void init_main(mysocket* manager, main_Menu* menu);

    // The local user's icon first, coloured ready or not.
    void insert_me(bool ready);
    // Another member, unless one with that id already stands after the first icon.
    void insert_other(const QString& user_id, const QString& level, const QString& name);
    // Removes the first icon of `user_id` after the local user's; its name, or empty when absent.
    QString delete_(const QString& user_id);
    void level_update(const QString& user_id, const QString& new_level);
    // The local user's icon: ready (1) or not (0), its spinner stopped.
    void set_me(int value);
    void set_me_anim(bool value);
    bool get_me_status() const;
    // The icons, less the local user's when he is not ready.
    int length_ready() const;
    // Id, level and name of every ready icon in list order (the local user's only when ready).
    QStringList get_info_of_ready() const;
    QStringList get_ids_of_ready() const;
    void clear();
    void setActive(bool value) { set_active(value); }
    void RTL_set();

    // The local user's icon, first in the list once inserted.
    user_Icon* me() const;
    QList<QObject*> icons() const { return {icons_.begin(), icons_.end()}; }
    bool right_to_left() const { return rtl_; }

signals:
    void iconsChanged();

private:
    user_Icon* make(const QString& id, const QString& level, const QString& name, pro_State ps);

    mysocket* manager_ = nullptr;
    main_Menu* menu_ = nullptr;
    std::vector<user_Icon*> icons_;
    bool rtl_ = false;
};

}  // namespace kestrelo

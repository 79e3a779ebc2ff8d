#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <utility>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"
#include "user_icon.h"
#include "core/ui/widgets.h"
#include "engine/routine.h"

namespace kestrelo {

class bans_pnl;
class main_Menu;
class mysocket;

// The member list: everyone at the table with his level and a star on the host, opened and closed
// by its button, with the counter of members; the host switches it to the ban list. Also the local
// user's own seat icon, which opens the table menu too.
class users_panel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(MembersPanel)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(QList<QObject*> members READ members NOTIFY membersChanged)
    Q_PROPERTY(QList<QObject*> bans READ bans NOTIFY bansChanged)
    Q_PROPERTY(bool listShown READ list_shown NOTIFY shownChanged)
    Q_PROPERTY(bool bansShown READ bans_shown NOTIFY shownChanged)
    Q_PROPERTY(kestrelo::ui::Button* btn_users READ btn_users CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_users_bans READ btn_users_bans CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* img_users_bans READ img_users_bans CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_member READ txt_member CONSTANT)
    Q_PROPERTY(kestrelo::user_Icon* seat_icon READ seat_icon CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY membersChanged)
public:
    explicit users_panel(QObject* parent = nullptr);
    ~users_panel() override;

    // Wires the two buttons, the ban switch for a host only, the counter "Empty".
    void init_main(mysocket* manager, main_Menu* menu);

    // Adds a member, replacing an icon that already stands for that id (a member heard of twice is
    // listed once); the host gets the star and the top of the list.
    void insert(const QString& level, const QString& user_id, const QString& name, pro_State ps);
    // Removes every icon of `id`; the last name found, or "user" when none.
    QString delete_(const QString& id);
    QString get_name(const QString& user_id) const;
    // Level and name; empty level and "You" for the local user, "User" for an absent id.
    std::pair<QString, QString> get_level_name(const QString& user_id) const;
    void level_update(const QString& id, const QString& new_level);
    void clear();
    // Stars the core's current host, and takes the star from `host_id_old`.
    void set_host(const QString& host_id_old);
    // The ban switch shows for a host only.
    void btn_users_bans_set_state();

    // The member-list button and the member/ban switch.
    void btn_users_onclick();
    void btn_users_bans_onclick();
    Q_INVOKABLE void list_hide();

    // The local user's seat icon (on the table, bottom left).
    user_Icon* seat_icon() const { return seat_; }
    void seat_set();

    QList<QObject*> members() const { return {members_.begin(), members_.end()}; }
    // The host's ban list, which the list shows on the switch.
    void set_bans(bans_pnl* bans) { bans_ = bans; }
    QList<QObject*> bans() const;
    bool list_shown() const { return list_shown_; }
    bool bans_shown() const { return bans_shown_; }
    ui::Button* btn_users() { return &btn_users_; }
    ui::Button* btn_users_bans() { return &btn_users_bans_; }
    ui::Image* img_users_bans() { return &img_users_bans_; }
    ui::Text* txt_member() { return &txt_member_; }
    bool right_to_left() const { return rtl_; }
    // The counter: "Empty", or the count of the list shown with " member"/" members".
    void counter_refresh();
    // The counter once the list changed, a frame later, while the panel shows.
    void counter_refresh_later();
    void bans_changed() { emit bansChanged(); }

signals:
    void membersChanged();
    void bansChanged();
    void shownChanged();

private:
    mysocket* manager_ = nullptr;
    main_Menu* menu_ = nullptr;
    std::vector<user_Icon*> members_;
    bans_pnl* bans_ = nullptr;
    user_Icon* seat_ = nullptr;
    bool list_shown_ = false;
    bool bans_shown_ = false;
    bool rtl_ = false;
    ui::Button btn_users_, btn_users_bans_;
    ui::Image img_users_bans_;
    ui::Text txt_member_;
    bool refresh_pending_ = false;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

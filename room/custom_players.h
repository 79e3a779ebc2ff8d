#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/enums.h"
#include "core/panel.h"
#include "core/ui/widgets.h"

namespace kestrelo {

class mysocket;
class user_icon_incustom;

// The host's pick of the players: the ready players in a pool; under the ace-card rule he selects
// four of them (`cr`), under the choosing-partner rule he drags four into the seats, seats 0 and 2
// partners (`c`). Readiness changes while it is open reach it at once.
class pnl_custom_players : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CustomPlayers)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(QList<QObject*> pool READ pool NOTIFY slotsChanged)
    Q_PROPERTY(QList<QObject*> seats READ seats NOTIFY slotsChanged)
    Q_PROPERTY(bool ahash READ ahash NOTIFY slotsChanged)
    Q_PROPERTY(kestrelo::ui::Node* pnl_profiles READ pnl_profiles CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(QString dragged READ dragged NOTIFY slotsChanged)
    Q_PROPERTY(QStringList seatLabels READ seat_labels NOTIFY slotsChanged)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY slotsChanged)
public:
    explicit pnl_custom_players(QObject* parent = nullptr);
    ~pnl_custom_players() override;

    void init(mysocket* manager);
    // `info`: id, level and name of each ready player, flattened; `ahash` the ace-card rule.
    void show(const QStringList& info, bool ahash);
    void ready_add(const QString& id, const QString& level, const QString& name);
    void ready_del(const QString& id);
    void btn_ok_onclick();
    Q_INVOKABLE void btn_cancel_onclick() { hide(); }

    // Dragging under the choosing-partner rule: the view reports where the icon went. A drop on a
    // seat takes it only when empty; on another icon the two swap places; on the pool it goes back.
    Q_INVOKABLE void drag_start(const QString& id);
    Q_INVOKABLE void drop_on_seat(int seat);
    Q_INVOKABLE void drop_on_icon(const QString& other_id);
    Q_INVOKABLE void drop_on_pool();
    Q_INVOKABLE void drag_end();

    QList<QObject*> pool() const;
    // Four entries, each a seated icon or null.
    QList<QObject*> seats() const;
    bool ahash() const { return ahash_; }
    QString dragged() const { return dragged_; }
    // The seats' numbers in the interface's digits, and the direction the pool fills.
    QStringList seat_labels() const { return seat_labels_; }
    bool right_to_left() const { return rtl_; }
    ui::Node* pnl_profiles() { return &pnl_profiles_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    // The icon of `id` in the pool or a seat, or null; where it is (-1 the pool, 0..3 a seat).
    user_icon_incustom* find(const QString& id, int* where = nullptr) const;
    App_Language app_language = App_Language::none;

signals:
    void slotsChanged();

private:
    void place(user_icon_incustom* icon, int where);
    void take(user_icon_incustom* icon);

    mysocket* manager_ = nullptr;
    std::vector<user_icon_incustom*> pool_;
    std::array<user_icon_incustom*, 4> seats_{};
    bool ahash_ = true;
    QString dragged_;
    int drag_from_ = -1;  // the slot the dragged icon came from (-1 the pool)
    QStringList seat_labels_{"1", "2", "3", "4"};
    bool rtl_ = false;
    ui::Node pnl_profiles_;
    ui::Button btn_ok_, btn_cancel_;
};

}  // namespace kestrelo

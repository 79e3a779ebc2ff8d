#include "table_hud.h"

#include <QGuiApplication>

#include "core/mysocket.h"
#include "hokm_main.h"

namespace kestrelo {

namespace {
// Icon slots: anchor (fractions of the canvas from its bottom-left corner) and anchored position.
constexpr QPointF slot_anchor[5] = {{0, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0}};
constexpr QPointF slot_place[5] = {{35.75, 35}, {-35, 40}, {0, -47}, {35, 40}, {0, 88}};
}  // namespace

table_hud::table_hud(hokm__main& table, QObject* parent)
    : QObject(parent), table_(table), badge_(*table.canvas().hokm_suit()) {
    timer_.set_active(false);
    hand_.init();
    turn_.init(table.player, [this] { return table_.me_playing(); });
    crown_obj_.init_main([this](int slot) { return slot_position(slot); }, [this] { return table_.me_playing(); });
}

void table_hud::init_main(mysocket* manager) {
    timer_.init(manager);
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) { step(dt); });
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden) timer_.application_paused(true);
            if (s == Qt::ApplicationActive) timer_.application_paused(false);
        });
    }
}

QPointF table_hud::slot_position(int slot) const {
    const auto i = static_cast<std::size_t>(std::clamp(slot, 0, 4));
    const engine::Camera& c = table_.camera();
    return {slot_anchor[i].x() * c.width() + slot_place[i].x(), slot_anchor[i].y() * c.height() + slot_place[i].y()};
}

void table_hud::icons_fly() {
    mysocket* m = table_.manager();
    if (!m) return;
    for (int slot = 1; slot <= 4; ++slot) {
        player_Icon& icon = *table_.player[static_cast<std::size_t>(slot)];
        if (!icon.active()) continue;
        const int to = table_.slot_of_seat(table_.get_Player_Id_0To3(icon.id()));
        if (to < 0) continue;
        // The target in the icon's own anchored frame.
        const QPointF own = slot_position(slot) - slot_place[slot];
        icon.fly_to(slot_position(to) - own);
    }
}

void table_hud::step(double dt) {
    crown_obj_.step(dt);
    badge_.step(dt);
    hand_.step(dt);
    for (player_Icon* p : table_.player) p->step(dt);
}

}  // namespace kestrelo

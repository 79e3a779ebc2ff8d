#include "table_hud.h"

#include <QGuiApplication>

#include "core/messages.h"
#include "core/mysocket.h"
#include "geometry.h"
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
    turn_.on_own_turn = [this](bool own) { own_turn_changed(own); };
    // Marks placed from the view's size follow it when the window changes shape.
    connect(&table.canvas(), &table_Canvas::cameraChanged, this, [this] {
        crown_obj_.relayout();
        if (own_.active()) place_plate();
    });
    own_.init(
        [this](own_Turn::What w) {
            mysocket* m = table_.manager();
            if (!m) return QString();
            switch (w) {
                case own_Turn::What::play: return m->tr_(messages::your_turn);
                case own_Turn::What::cut: return m->tr_(messages::tap_deck_to_cut);
                case own_Turn::What::not_yet: return m->tr_(messages::not_your_turn);
            }
            return QString();
        },
        [this] { return table_.manager() && table_.manager()->App_RightToLeft; });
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

void table_hud::own_turn_changed(bool own) {
    own_pending_ = own;
    if (!own && own_.glow()) own_.hide();
}

// The plate waits until the user can act: the deck takes his cut, the trump choice is up, or his
// cards take touches (a moment after the card before his lands); before that a press would do nothing.
void table_hud::own_turn_step() {
    if (!own_pending_ && !own_.glow()) return;
    bool cut = false, playable = false;
    for (drag* c : table_.card) {
        if (!c) continue;
        cut = cut || c->state == card_Status::cope;
        playable = playable || (c->state == card_Status::play && c->layer() == engine::Layer::hand);
    }
    const bool can_act = cut || playable || suits_.active();
    // Played, cut or chosen: the plate goes at once, before the service's answer moves the turn on.
    if (own_.glow()) {
        own_pending_ = false;  // already shown
        if (!can_act) own_.hide();
        return;
    }
    if (!can_act) return;
    own_pending_ = false;
    cut_ = cut;
    place_plate();
    own_.show(cut ? own_Turn::What::cut : own_Turn::What::play);
    table_.audio().play(audio_fx::your_turn, -1);
}

void table_hud::place_plate() {
    // While the deck waits for the cut there is no hand yet: the plate sits low, clear of the deck.
    const engine::Camera& cam = table_.camera();
    own_.set_position(cut_ ? QPointF(cam.width() / 2, cam.height() - 150) : plate_place());
}

QPointF table_hud::plate_place() const {
    const engine::Camera& c = table_.camera();
    // The top edge of the hand's middle card, where the fan rises highest on the screen.
    const QVector3D mid = geometry::chidan_Position[6];
    const QQuaternion r = engine::rotation_from_euler(geometry::chidan_Rotation(6));
    const QVector3D top = c.world_to_screen(mid + r.rotatedVector({0, geometry::card_size.y() / 2, 0}));
    return {c.width() / 2, std::max(0.0f, top.y() - 14)};
}

void table_hud::step(double dt) {
    own_turn_step();
    own_.step(dt);
    crown_obj_.step(dt);
    badge_.step(dt);
    hand_.step(dt);
    for (player_Icon* p : table_.player) p->step(dt);
}

}  // namespace kestrelo

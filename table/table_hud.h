#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

#include "engine/loop.h"
#include "hud_marks.h"
#include "hud_panels.h"
#include "hud_timer.h"

namespace kestrelo {

class hokm__main;
class mysocket;

// The table's heads-up display: the turn timer, the turn highlight, the crown, the trump badge,
// the trump panel, the end panel and the pointing hand, moved a frame at a time. The table view
// draws them from here (the canvas's `hud`).
class table_hud : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableHud)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(kestrelo::timer_Img* timer READ timer CONSTANT)
    Q_PROPERTY(kestrelo::crown* crown READ crown_ CONSTANT)
    Q_PROPERTY(kestrelo::pnl_Suits* pnl_Suits READ suits CONSTANT)
    Q_PROPERTY(kestrelo::end_Game* end_Game READ end_game CONSTANT)
    Q_PROPERTY(kestrelo::Hand_Icon* hand_Icon READ hand_icon CONSTANT)
    Q_PROPERTY(kestrelo::own_Turn* own_turn READ own_turn CONSTANT)
public:
    explicit table_hud(hokm__main& table, QObject* parent = nullptr);
    // Once the core is known (the table's init_main).
    void init_main(mysocket* manager);

    timer_Img* timer() { return &timer_; }
    crown* crown_() { return &crown_obj_; }
    User_turn& turn() { return turn_; }
    hokmSuit& badge() { return badge_; }
    pnl_Suits* suits() { return &suits_; }
    end_Game* end_game() { return &end_; }
    Hand_Icon* hand_icon() { return &hand_; }
    own_Turn* own_turn() { return &own_; }
    // A card of the hand was taken while it may not be played: the plate says it is not his turn yet.
    void not_yet() {
        if (!own_.glow()) {
            cut_ = false;
            place_plate();
        }
        own_.show(own_Turn::What::not_yet);
    }

    // Canvas units from the bottom-left corner, y up: where icon slot `slot` sits.
    QPointF slot_position(int slot) const;
    // Icons fly to the seats their users now hold (the hakem's partner moved opposite him).
    void icons_fly();

private:
    void step(double dt);
    void own_turn_changed(bool own);
    void own_turn_step();
    void place_plate();
    bool cut_ = false;
    bool own_pending_ = false;
    // The bottom centre of the plate: above the top of the fan, in the view's pixels.
    QPointF plate_place() const;

    hokm__main& table_;
    timer_Img timer_;
    User_turn turn_;
    crown crown_obj_;
    hokmSuit badge_;
    pnl_Suits suits_;
    end_Game end_;
    Hand_Icon hand_;
    own_Turn own_;
    engine::Loop::Hook frame_;
};

}  // namespace kestrelo

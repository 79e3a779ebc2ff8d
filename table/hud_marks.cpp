/*
 * Moves and shows the marks that sit over the table picture: the turn highlight on the player
 * icons, the caption for the user's own turn, the crown, the trump badge and the pointing hand.
 * Calls such as `init`, `show` or `start` only set positions and flags. The motion or countdown
 * then advances in each class's `step(dt)`, which needs calling once a frame. The crown and the
 * badge can also delay a flight with a routine, so their entry calls stop pending routines first,
 * or an old wait would set `anim` again later.
 */
#include "hud_marks.h"

#include <cmath>

#include "table_canvas.h"

namespace kestrelo {

namespace {
// One frame towards `to` at `speed` units a second; true on arrival.
bool step_towards(ui::Node& n, QPointF to, double speed, double dt) {
    // The division below is reached only when `len` exceeds `max`, so a node already on its target
    // never divides by zero. At speed 500 and dt 0.02 a step covers 10 units, and a node 8 units
    // away lands exactly.
    const QPointF d = to - n.position();
    const double len = std::hypot(d.x(), d.y()), max = speed * dt;
    if (len <= max) {
        n.set_position(to);
        return true;
    }
    n.set_position(n.position() + d * (max / len));
    return false;
}
}  // namespace

// --- turn highlight -------------------------------------------------------------------------------------

void User_turn::init(std::array<player_Icon*, 5> players, std::function<bool()> i_play) {
    players_ = players;
    i_play_ = std::move(i_play);
}

void User_turn::set_user_turn(int index) {
    for (player_Icon* p : players_)
        if (p) p->set_turn(false);
    // Any index outside 0 to 4 leaves every icon dark and ends the own turn; `user_turn` keeps its
    // last value.
    if (index < 0 || index > 4) {
        own(false);
        return;
    }
    const bool plays = i_play_ && i_play_();
    if (index == 0) {
        own(plays);
        if (plays) return;  // his own icon is never highlighted
        // A viewer who does not play sees seat 0 at icon slot 4.
        index = 4;
    } else {
        own(false);
    }
    user_turn = index;
    if (players_[static_cast<std::size_t>(index)]) players_[static_cast<std::size_t>(index)]->set_turn(true);
}

void User_turn::reset() {
    for (player_Icon* p : players_)
        if (p) p->set_turn(false);
    own(false);
}

void User_turn::own(bool on) {
    // Each turn of his is news, also one right after his own (he took the trick and leads).
    if (!on && !own_) return;
    own_ = on;
    if (on_own_turn) on_own_turn(on);
}

// --- own turn ---------------------------------------------------------------------------------------------

void own_Turn::init(std::function<QString(What)> text, std::function<bool()> rtl) {
    text_ = std::move(text);
    rtl_ = std::move(rtl);
    set_active(false);
}

void own_Turn::set_caption(What what) {
    caption_.set_rtl(rtl_ && rtl_());
    caption_.set_text(text_ ? text_(what) : QString());
}

void own_Turn::show(What what) {
    if (what == What::not_yet) {
        // While the note itself is showing `glow_` is false, so a repeated refusal restarts its
        // countdown.
        if (glow_) return;  // his turn is already shown
        note_left_ = note_seconds;
    } else {
        glow_ = true;
        // Zero marks a caption without a time limit: `step` ignores it and it stays until `hide`.
        note_left_ = 0;
    }
    set_caption(what);
    set_active(true);
    emit changed();
}

void own_Turn::hide() {
    glow_ = false;
    note_left_ = 0;
    set_active(false);
    emit changed();
}

void own_Turn::step(double dt) {
    if (note_left_ <= 0) return;
    note_left_ -= dt;
    if (note_left_ <= 0) hide();
}

// --- crown -------------------------------------------------------------------------------------------------

void crown::init_main(std::function<QPointF(int)> player_vector, std::function<bool()> i_play) {
    player_vector_ = std::move(player_vector);
    i_play_ = std::move(i_play);
    init(-1, false);
}

int crown::slot_of(int seat) const {
    if (seat < 0 || seat > 3) return -1;
    return seat == 0 && !(i_play_ && i_play_()) ? 4 : seat;
}

QPointF crown::target_of(int slot) const {
    const QPointF p = player_vector_ ? player_vector_(slot) : QPointF();
    return p + (slot == 0 ? QPointF(0.7, 22) : QPointF(0.7, 37));
}

void crown::set_size(QSizeF s) {
    if (s == size_) return;
    size_ = s;
    emit sizeChanged();
}

void crown::init(int hakemId, bool delay) {
    routines_.stop_all();
    anim = false;
    const int slot = slot_of(hakemId);
    if (slot < 0) {
        slot_ = -1;
        set_active(false);
        // `init` sets no position for a valid seat, so the next flight starts from this spot, at
        // the column of slot 2 and the row of slot 1.
        if (player_vector_) set_position({player_vector_(2).x(), player_vector_(1).y()});
        set_size({600, 400});
        big = true;
        return;
    }
    slot_ = slot;
    target = target_of(slot);
    // Size factors per frame, not per second. For slot 3, 600 wide falls below 300 on the tenth
    // step, unless the crown arrives sooner.
    static constexpr double shrink[5] = {0.9676, 0.933, 0.96, 0.926, 0.955};
    t = shrink[slot];
    set_active(true);
    if (!delay) {
        big = false;
        anim = true;
        return;
    }
    big = true;
    // The crown is passed as a parameter because the coroutine keeps its parameters, while
    // captures would die with the temporary lambda.
    routines_.start([](crown* self) -> engine::Routine {
        co_await engine::wait(1);
        self->anim = true;
    }(this));
}

void crown::show(int hakemindex) {
    routines_.stop_all();
    anim = false;
    big = false;
    const int slot = slot_of(hakemindex);
    if (slot < 0) {
        set_active(false);
        return;
    }
    slot_ = slot;
    target = target_of(slot);
    set_position(target);
    set_size({300, 200});
    set_active(true);
}

void crown::relayout() {
    if (!active() || slot_ < 0) return;
    target = target_of(slot_);
    // In flight only the target changes, and `step` bends the path towards it.
    if (!anim) set_position(target);
}

void crown::step(double dt) {
    if (!anim) return;
    if (big && size_.width() > 300 && size_.height() > 200) set_size(size_ * t);
    if (!step_towards(*this, target, speed, dt)) return;
    anim = false;
    big = false;
    // Shrinking can overshoot or be cut short by arrival, so the final size is set outright.
    set_size({300, 200});
}

// --- trump badge -----------------------------------------------------------------------------------------

void hokmSuit::imgSet(int hokm) { img_.set_source(QStringLiteral("qrc:/images/suit%1.png").arg(hokm)); }

void hokmSuit::start(int hokm) {
    routines_.stop_all();
    anim = false;
    imgSet(hokm);
    img_.set_position(first_place);
    img_.set_active(true);
    routines_.start([](hokmSuit* self) -> engine::Routine {
        co_await engine::wait(1);
        self->anim = true;
    }(this));
}

// Puts the badge at its final place without a flight; picture and visibility stay as they were.
void hokmSuit::jaygah_Set() {
    routines_.stop_all();
    anim = false;
    img_.set_position(home);
}

void hokmSuit::hide() {
    routines_.stop_all();
    anim = false;
    img_.set_active(false);
}

void hokmSuit::step(double dt) {
    if (anim && step_towards(img_, home, speed, dt)) anim = false;
}

// --- pointing hand -----------------------------------------------------------------------------------------

void Hand_Icon::init() { hide(); }

void Hand_Icon::show(QPointF start, QPointF forward, double rotation) {
    start_position = start;
    target_position = forward;
    show_without_anim(start, rotation);
    // Must follow `show_without_anim`, which clears the flag.
    anim = true;
    maks = 0;
}

void Hand_Icon::show_without_anim(QPointF position, double rotation) {
    anim = false;
    set_position(position);
    if (rotation_ != rotation) {
        rotation_ = rotation;
        emit rotationChanged();
    }
    set_active(true);
}

void Hand_Icon::hide() {
    anim = false;
    set_active(false);
}

// Loops until hidden: glide to the target, rest there for `maks_des`, jump back to the start,
// glide again.
void Hand_Icon::step(double dt) {
    if (!anim || !active()) return;
    if (maks > 0) {
        maks -= dt;
        if (maks <= 0) set_position(start_position);
        return;
    }
    if (step_towards(*this, target_position, speed, dt)) maks = maks_des;
}

}  // namespace kestrelo

/*
 * Holds the state behind the entries of a chat view: text with its size bonus, delivery state and
 * waiting picture. Setters store the value and emit changed(), on which the view reads the
 * properties again. The entries that can wait share chat_spinner, which hooks into the frame loop
 * while it is on and so needs a valid manager from construction.
 */
#include "chat_entries.h"

#include <QChar>

#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

// Counts UTF-16 units: an emoji stored as a surrogate pair takes two but counts once. Two such
// emoji are 4 units, n = 2, and give 4 points; a letter, digit, space or punctuation mark gives 0
// for the whole text.
int emoji_font_delta(const QString& text) {
    if (text.isEmpty() || text.size() > 8) return 0;
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isLetter() || c.isDigit() || c.isSpace() || c.isPunct()) return 0;
        ++n;
        // An emoji's unit is counted with the unit after it.
        if (!c.isSymbol()) ++i;
    }
    return n < 5 ? 6 - n : 0;
}

void chat_entry::set_text(const QString& t) {
    text_ = t;
    font_delta_ = emoji_font_delta(t);
    emit changed();
}

void chat_entry::set_rtl(bool rtl) {
    rtl_ = rtl;
    emit changed();
}

chat_spinner::chat_spinner(mysocket* manager, double degrees_per_second) : manager_(manager), speed_(degrees_per_second) {
    image_.set_source(manager->spr_spinner);
    image_.set_active(false);
}

void chat_spinner::set(bool on, QObject*, const std::function<void()>& changed) {
    // Without this, switching on twice would reset the turn and hook into the loop again.
    if (on == on_) return;
    on_ = on;
    image_.set_active(on);
    image_.set_rotation(0);
    // The step is scaled by the frame time, so the speed does not depend on the frame rate: at 200
    // degrees per second a frame of 0.05 s turns it by 10.
    if (on)
        turn_ = manager_->loop().on_frame(engine::Loop::Phase::panels,
                                          [this](double dt) { image_.set_rotation(image_.rotation() + speed_ * dt); });
    else
        turn_.reset();
    if (changed) changed();
}

// --- the local user's message ---------------------------------------------------------------------------

pnl_Chat_me::pnl_Chat_me(mysocket* manager, bool timer, const QString& text, QObject* parent)
    : chat_entry(own, timer, parent), typed(text), manager_(manager), spinner_(manager, manager->Spinner_Speed) {
    // state_ is already 2, but set_state(2) is still needed to start the spinner and show its
    // picture.
    set_text(text);
    set_labels();
    set_state(2);
}

void pnl_Chat_me::set_labels() {
    btn_resend_.caption()->set_text(manager_->tr_(messages::resend));
    btn_delete_.caption()->set_text(manager_->tr_(messages::delete_));
    btn_cancel_.caption()->set_text(manager_->tr_(messages::bikhial));
}

void pnl_Chat_me::set_state(int s) {
    state_ = s;
    // Failed (or refused): the exclamation mark; delivered: the double tick; sending: the spinner.
    ui::Image& img = spinner_.image();
    // Must come before the lines below: stopping the spinner hides the image and sets its rotation
    // to 0, and the tick or exclamation mark is then shown upright. No callback is passed, as
    // changed() is emitted once at the end.
    spinner_.set(s == 2, this, {});
    img.set_source(s == 2 ? manager_->spr_spinner : s == 1 ? manager_->spr_double_tick : manager_->spr_exclamation_mark_32);
    img.set_active(true);
    // The button row survives just in the failed and refused states; sending or delivery closes
    // it.
    if (s != 0 && s != 3) row_ = false;
    emit changed();
}

void pnl_Chat_me::show_row(bool v) {
    row_ = v;
    emit changed();
}

// --- another member's message ------------------------------------------------------------------------------

pnl_chat_Other::pnl_chat_Other(mysocket* manager, bool timer, std::int64_t counter, const QString& id,
                               const QString& sender, const QString& text, QObject* parent)
    : chat_entry(other, timer, parent), msg_counter(counter), user_id(id), sender_(sender), spinner_(manager, 500) {
    set_text(text);
}

void pnl_chat_Other::set_sender(const QString& s) {
    sender_ = s;
    emit changed();
}

void pnl_chat_Other::set_anim(bool on) {
    // The callback runs on a real switch, so repeating the same value emits nothing.
    spinner_.set(on, this, [this] { emit changed(); });
}

// --- a system line ------------------------------------------------------------------------------------------

Pnl_Chat_Msg::Pnl_Chat_Msg(bool timer, chat_message_action a, const QString& id, const QString& text, QObject* parent)
    : chat_entry(system, timer, parent), action(a), user_id_1(id) {
    set_text(text);
}

}  // namespace kestrelo

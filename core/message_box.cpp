/*
 * Shows one message at a time and reports the user's choice through a callback. Both show
 * overloads store their callback and pass on to _show, which resets the box, picks the buttons and
 * starts the optional timer. A button or the back key ends in answer, which closes the box and
 * runs the callback, while the timer and a tap on a notice just hide it. init must run before the
 * first message, because _show reads the language from the manager.
 */
#include "message_box.h"

#include <QRegularExpression>

#include "layout.h"
#include "messages.h"
#include "mysocket.h"

namespace kestrelo {

message_Box::message_Box(QObject* parent) : Panel("message", QUrl("qrc:/Kestrelo/Core/MessageBoxView.qml"), parent) {
    pnl_lock_screen_.set_active(false);
}

// Meant to run once: a second call would connect the buttons again, and one click would then
// answer twice.
void message_Box::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_ok_, &ui::Button::clicked, this, &message_Box::btn_ok_onclick);
    connect(&btn_ok_center_, &ui::Button::clicked, this, &message_Box::btn_ok_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &message_Box::btn_cancel_onclick);
    color = {QColor::fromRgbF(0, 0, 0, 0.39f), QColor::fromRgbF(0, 0, 0, 0)};
}

void message_Box::show(const QString& text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light,
                       double ttl, Callback function_next, double pos_y) {
    main_pnl_.set_position({main_pnl_.x(), pos_y});
    func_next = std::move(function_next);
    // Clearing the other kind of callback leaves at most one set, so an earlier message's callback
    // cannot run for this one.
    func_next_1 = nullptr;
    _show(text, button_type, lock_screen, lock_screen_light, ttl);
}

void message_Box::show(const QString& text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light,
                       double ttl, Callback1 function_next, const QString& func_param, double pos_y) {
    main_pnl_.set_position({main_pnl_.x(), pos_y});
    func_next_1 = std::move(function_next);
    func_next_1_param = func_param;
    func_next = nullptr;
    _show(text, button_type, lock_screen, lock_screen_light, ttl);
}

namespace {

// The text renderer's tags of the fixed texts as the view's styled text: colours open a span that
// lasts until the next colour or a closing tag; everything else is escaped.
QString styled_from_tags(const QString& tagged) {
    // Matches opening and closing colour and bold tags in lower case, with an optional six-digit
    // hex value. Anything else, such as a colour given by name, stays ordinary text and is
    // escaped.
    static const QRegularExpression tag(QStringLiteral("<(/?)(color|b)(?:=(#[0-9A-Fa-f]{6}))?>"));
    QString out;
    bool colour_open = false;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(tagged); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Escapes the text between the previous tag and this one, so that the markup added by this
        // function is not escaped with it.
        out += tagged.mid(at, m.capturedStart() - at).toHtmlEscaped();
        at = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        if (m.captured(2) == "b") {
            out += closing ? "</b>" : "<b>";
        } else if (closing || m.captured(3).isEmpty()) {
            if (colour_open) out += "</font>";
            colour_open = false;
        } else {
            // Colours do not nest here: a second colour closes the first span before opening its
            // own, so one closing tag is enough for both.
            if (colour_open) out += "</font>";
            out += "<font color=\"" + m.captured(3) + "\">";
            colour_open = true;
        }
    }
    out += tagged.mid(at).toHtmlEscaped();
    if (colour_open) out += "</font>";
    // Done last, on the whole result, because escaping leaves line breaks alone.
    return out.replace('\n', "<br>");
}

}  // namespace

void message_Box::show_tagged(const QString& fixed_text, message_box_buttons button_type, bool lock_screen,
                              bool lock_screen_light, double ttl, Callback function_next, double pos_y) {
    show(styled_from_tags(fixed_text), button_type, lock_screen, lock_screen_light, ttl, std::move(function_next), pos_y);
    // Must follow show, since _show switches rich text off for each new message.
    text_.set_rich(true);
}

void message_Box::_show(const QString& text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light,
                        double ttl) {
    // Stops the previous message's timer, which would otherwise hide this message too early.
    auto_hide_.stop();
    // Plain messages are shown literally, so markup inside them is not interpreted.
    text_.set_rich(false);
    text_.set_rtl(manager_->App_RightToLeft);
    text_.set_text(text);

    // All three buttons go off first, so none is left over from the previous message; the switch
    // below turns on what this one needs.
    btn_ok_.set_active(false);
    btn_cancel_.set_active(false);
    btn_ok_center_.set_active(false);
    pnl_lock_screen_.set_active(lock_screen);
    if (lock_screen) {
        // Index 1 is fully transparent and index 0 is black at 39 percent. Without a lock the old
        // colour stays, as the lock panel is inactive.
        lock_color_ = color[lock_screen_light ? 1 : 0];
        emit lockColorChanged();
    }

    const App_Language lang = manager_->app_language;
    auto pair = [&](const Text& ok_text, const Text& cancel_text) {
        button_row_.set_active(true);
        btn_ok_.caption()->set_text(ok_text[lang]);
        btn_cancel_.caption()->set_text(cancel_text[lang]);
        btn_ok_.set_active(true);
        btn_cancel_.set_active(true);
    };
    auto centre = [&](const Text& caption) {
        button_row_.set_active(true);
        btn_ok_center_.caption()->set_text(caption[lang]);
        btn_ok_center_.set_active(true);
    };
    switch (button_type) {
        case message_box_buttons::none: button_row_.set_active(false); break;
        case message_box_buttons::ok: centre(messages::basheh); break;
        case message_box_buttons::ok_cancel: pair(messages::bezan_bere, messages::bikhial); break;
        case message_box_buttons::yes_no: pair(messages::yes, messages::no); break;
        case message_box_buttons::retry: button_row_.set_active(true); break;
        case message_box_buttons::quit_retry: pair(messages::retry, messages::quit); break;
        case message_box_buttons::update: centre(messages::update); break;
        case message_box_buttons::game_update_back: pair(messages::update, messages::back); break;
        case message_box_buttons::quit: centre(messages::quit); break;
    }

    Panel::show();
    rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption(), btn_ok_center_.caption()}, lang);
    // With a time of 0 or less the message stays until it is answered, hidden or replaced.
    if (ttl > 0) auto_hide_ = routines_.start(show_(ttl));
}

// When the time runs out the box closes without running the callback.
engine::Routine message_Box::show_(double ttl) {
    co_await engine::wait(ttl);
    hide();
}

void message_Box::hide() {
    // Stopping the timer here keeps it from closing a later message.
    auto_hide_.stop();
    pnl_lock_screen_.set_active(false);
    Panel::hide();
}

bool message_Box::notice_tapped() {
    // Returns false and leaves the box alone if it is not shown, has its button row active or
    // locks the screen.
    if (!shown() || button_row_.active() || pnl_lock_screen_.active()) return false;
    hide();
    return true;
}

void message_Box::answer(bool result) {
    // Take the callback first: it may show the next message, which sets a new one.
    auto next = std::move(func_next);
    auto next_1 = std::move(func_next_1);
    // A moved-from std::function has an unspecified state, so both are emptied explicitly. Hiding
    // comes before the call for the same reason as the moves: a message shown by the callback must
    // stay on screen.
    func_next = nullptr;
    func_next_1 = nullptr;
    hide();
    if (next)
        next(result);
    else if (next_1)
        next_1(result, func_next_1_param);
}

void message_Box::btn_ok_onclick() { answer(true); }
void message_Box::btn_cancel_onclick() { answer(false); }

// With a single centre button the back key counts as pressing it, so the callback gets true. In
// the other cases it gets false, as with cancel.
void message_Box::esc_press() {
    if (btn_ok_center_.active())
        btn_ok_onclick();
    else
        btn_cancel_onclick();
}

}  // namespace kestrelo

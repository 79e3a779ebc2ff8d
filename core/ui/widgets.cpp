/*
 * Holds the state behind the widgets and announces changes to the bound view through signals. Most
 * setters return early on an equal value, so bindings are not re-evaluated for nothing. Clicks and
 * typing are dropped while the widget is not interactable, but the setters work regardless, so a
 * controller can still change a disabled widget.
 */
#include "widgets.h"

#include <algorithm>
#include <cmath>

namespace kestrelo::ui {

void Node::set_active(bool a) {
    if (a == active_) return;
    active_ = a;
    emit activeChanged();
}

void Node::set_position(QPointF p) {
    if (p == pos_) return;
    pos_ = p;
    emit positionChanged();
}

void Text::set_text(const QString& t) {
    if (t == text_) return;
    text_ = t;
    emit changed();
}

void Text::set_rtl(bool r) {
    if (r == rtl_) return;
    rtl_ = r;
    emit changed();
}

void Text::set_rich(bool r) {
    if (r == rich_) return;
    rich_ = r;
    emit changed();
}

void Text::set_align(Align a) {
    if (a == align_) return;
    align_ = a;
    emit changed();
}

int Text::alignment() const {
    switch (align_) {
        case Align::left: return Qt::AlignLeft;
        case Align::right: return Qt::AlignRight;
        case Align::center: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

void Text::set_insets(Insets i) {
    if (i == insets_) return;
    insets_ = i;
    emit changed();
}

// The caption is a QObject child of the button and is deleted with it, so no destructor is needed.
Button::Button(QObject* parent) : Node(parent), caption_(new Text(this)) {}

void Button::set_interactable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    emit interactableChanged();
}

void Button::click() {
    // Handlers of clicked need not check either state themselves.
    if (active() && interactable_) emit clicked();
}

void Image::set_source(const QString& s) {
    if (s == source_) return;
    source_ = s;
    emit changed();
}

void Image::set_rotation(double degrees) {
    // fmod keeps the sign of its input, so a negative angle is moved up by a full turn: -90
    // becomes 270, while 450 becomes 90. Endless turning therefore does not make the stored number
    // grow.
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    if (r == rotation_) return;
    rotation_ = r;
    emit rotationChanged();
}

void Image::set_fill(double f) {
    if (f == fill_) return;
    fill_ = f;
    emit changed();
}

void Image::set_color(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    emit changed();
}

}  // namespace kestrelo::ui

namespace kestrelo::ui {

Toggle::Toggle(QObject* parent) : Node(parent), label_(new Text(this)) {}

void Toggle::set_on(bool v) {
    if (v == on_) return;
    on_ = v;
    emit changed();
}

// Both fields are stored before the signal, so the view reads a matching anchor and offset.
void Toggle::set_box(Anchor a, QPointF p) {
    box_anchor = a;
    box_position = p;
    emit changed();
}

Dropdown::Dropdown(QObject* parent) : Node(parent), caption_(new Text(this)), item_label_(new Text(this)) {}

// The selected index and the caption stay as they were; call set_value after refilling the list to
// bring the caption in line with the new options.
void Dropdown::clear_options() {
    options_.clear();
    emit optionsChanged();
}

void Dropdown::add_option(const QString& o) {
    options_ << o;
    emit optionsChanged();
}

void Dropdown::set_value(int v) {
    // There is no early return for an equal index, because the same index may name another option
    // after a refill and the caption must be looked up again. An index outside the list is still
    // stored, with an empty caption.
    value_ = v;
    caption_->set_text(v >= 0 && v < options_.size() ? options_[v] : QString());
    emit valueChanged();
}

}  // namespace kestrelo::ui

namespace kestrelo::ui {

InputField::InputField(QObject* parent) : Node(parent), placeholder_(new Text(this)) {}

void InputField::set_text(const QString& t) {
    if (t == text_) return;
    text_ = t;
    emit textChanged();
}

void InputField::set_password(bool p) {
    if (p == password_) return;
    password_ = p;
    emit changed();
}

void InputField::set_interactable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    emit changed();
}

void InputField::set_align(Align a) {
    if (a == align_) return;
    align_ = a;
    placeholder_->set_align(a);
    emit changed();
}

int InputField::alignment() const {
    switch (align_) {
        case Align::left: return Qt::AlignLeft;
        case Align::right: return Qt::AlignRight;
        case Align::center: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

void InputField::focus() {
    // This is silent when the field already counts as focused, so the request below is a separate
    // signal that goes out every time.
    set_focused(true);
    emit focusRequested();
}

void InputField::set_focused(bool f) {
    if (f == focused_) return;
    focused_ = f;
    emit focusedChanged();
}

void InputField::edit(const QString& typed) {
    if (interactable_) set_text(typed);
}

}  // namespace kestrelo::ui

namespace kestrelo::ui {

void Slider::set_range(int lo, int hi) {
    // std::clamp needs a low bound that is not above the high one, so reversed bounds are swapped.
    if (hi < lo) std::swap(lo, hi);
    if (lo == min_ && hi == max_) return;
    min_ = lo;
    max_ = hi;
    emit rangeChanged();
    // Pulls the old value into the new limits: 8 under a range of 0 to 5 becomes 5 and emits
    // changed(5). The range is announced first, so the view knows the limits before the value
    // moves.
    set_value(value_);
}

void Slider::set_value(int v) {
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    value_ = v;
    emit changed(v);
}

void Slider::set_interactable(bool v) {
    if (v == interactable_) return;
    interactable_ = v;
    emit interactableChanged();
}

}  // namespace kestrelo::ui

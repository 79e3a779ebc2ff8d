/*
 * Owns a toggle, a text and an image by value and gives QML constant pointers to them, so these
 * stay valid only as long as the row; the direction alone can change and has a signal.
 */
#pragma once

#include "engine/loop.h"
#include "ui/widgets.h"

namespace kestrelo {

class mysocket;

// The labelled toggle row of the table menu and the chat message menu, with its own busy mark.
class RTL_Toggle_menu : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(ToggleRow)
    QML_UNCREATABLE("owned by a menu")
    Q_PROPERTY(kestrelo::ui::Toggle* background READ background CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* label READ label CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* spinner READ spinner_image CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY directionChanged)
public:
    explicit RTL_Toggle_menu(mysocket* manager, QObject* parent = nullptr);
    void RTL_set(bool rtl);
    void text_set(const QString& value) { label_.set_text(value); }
    void spinner(bool rotate);
    // Set by spinner() together with the image; set alone, it would turn an image that is not
    // shown.
    bool anim = false;

    ui::Toggle* background() { return &background_; }
    ui::Text* label() { return &label_; }
    ui::Image* spinner_image() { return &spinner_; }
    bool right_to_left() const { return rtl_; }
signals:
    void directionChanged();

private:
    ui::Toggle background_;
    ui::Text label_;
    ui::Image spinner_;
    bool rtl_ = false;
    // Declared last, so it is destroyed before the image its callback turns.
    engine::Loop::Hook frame_;
};

}  // namespace kestrelo

#pragma once

#include <QColor>
#include <functional>

#include "engine/routine.h"
#include "enums.h"
#include "panel.h"

namespace kestrelo {

class mysocket;

// The one message box: a text, a fixed set of buttons, an optional screen lock and a result callback.
// A new message replaces the one on screen, with its buttons, callback and pending auto-hide.
class message_Box : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(MessageBox)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(kestrelo::ui::Node* pnl_lock_screen READ lock_screen CONSTANT)
    Q_PROPERTY(QColor lockColor READ lock_color NOTIFY lockColorChanged)
    Q_PROPERTY(kestrelo::ui::Node* main_pnl READ main_pnl CONSTANT)
    Q_PROPERTY(kestrelo::ui::Node* button_row READ button_row CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok_center READ ok_center CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* text_ READ text CONSTANT)
public:
    using Callback = std::function<bool(bool)>;
    using Callback1 = std::function<bool(bool, QString)>;
    static constexpr double default_pos_y = -255;

    explicit message_Box(QObject* parent = nullptr);

    void init(mysocket* manager);
    void show(const QString& text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light, double ttl,
              Callback function_next, double pos_y = default_pos_y);
    void show(const QString& text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light, double ttl,
              Callback1 function_next, const QString& func_param, double pos_y = default_pos_y);
    // A fixed text of the program carrying colour tags ("<color=#82C882>", "</color>", "<b>"),
    // shown styled. Never for text that holds anything a user typed.
    void show_tagged(const QString& fixed_text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light,
                     double ttl, Callback function_next, double pos_y = default_pos_y);
    void hide();

    Q_INVOKABLE void btn_ok_onclick();
    Q_INVOKABLE void btn_cancel_onclick();
    // A tap on a notice without buttons and without a screen lock: it goes at once, as it would
    // after its time, and the tap reaches what lies under it (a form's Back button, say).
    Q_INVOKABLE bool notice_tapped();
    // The back key while the box is on screen.
    void esc_press();

    ui::Node* lock_screen() { return &pnl_lock_screen_; }
    QColor lock_color() const { return lock_color_; }
    ui::Node* main_pnl() { return &main_pnl_; }
    ui::Node* button_row() { return &button_row_; }
    ui::Button* ok() { return &btn_ok_; }
    ui::Button* cancel() { return &btn_cancel_; }
    ui::Button* ok_center() { return &btn_ok_center_; }
    ui::Text* text() { return &text_; }

    std::array<QColor, 2> color;  // [0] dimming, [1] clear

signals:
    void lockColorChanged();

private:
    void _show(const QString& text, message_box_buttons button_type, bool lock_screen, bool lock_screen_light, double ttl);
    engine::Routine show_(double ttl);
    void answer(bool result);

    mysocket* manager_ = nullptr;
    ui::Node pnl_lock_screen_, main_pnl_, button_row_;
    ui::Button btn_ok_, btn_cancel_, btn_ok_center_;
    ui::Text text_;
    QColor lock_color_;
    Callback func_next;
    Callback1 func_next_1;
    QString func_next_1_param;
    engine::Routine auto_hide_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

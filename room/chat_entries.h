#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>

#include "core/enums.h"
#include "core/ui/widgets.h"
#include "engine/loop.h"

namespace kestrelo {

class mysocket;

// One entry of a chat view: the local user's message, another member's, a system line or a join
// request. Each view holds its own copy; `timer` says which (true: the timed view). Texts are
// shown as plain text, exactly as they came.
class chat_entry : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatEntry)
    QML_UNCREATABLE("made by the chat")
    Q_PROPERTY(int kind READ kind CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(int fontDelta READ font_delta NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY changed)
public:
    enum Kind { own = 0, other = 1, system = 2, request = 3 };
    chat_entry(Kind kind, bool timer, QObject* parent = nullptr) : QObject(parent), kind_(kind), timer(timer) {}

    int kind() const { return kind_; }
    QString text() const { return text_; }
    void set_text(const QString& t);
    int font_delta() const { return font_delta_; }
    bool right_to_left() const { return rtl_; }
    void set_rtl(bool rtl);
    Q_INVOKABLE void touch() {
        if (on_touch) on_touch(this);
    }

    std::function<void(chat_entry*)> on_touch;

signals:
    void changed();

protected:
    Kind kind_;
    QString text_;
    int font_delta_ = 0;
    bool rtl_ = false;

public:
    const bool timer;
};

// Points a short message of symbols and emoji is enlarged by: 6 - n for n < 5 of them, else 0.
int emoji_font_delta(const QString& text);

// A turning picture (waiting), driven by the frame loop while on.
class chat_spinner {
public:
    chat_spinner(mysocket* manager, double degrees_per_second);
    void set(bool on, QObject* owner, const std::function<void()>& changed);
    bool on() const { return on_; }
    ui::Image& image() { return image_; }

private:
    mysocket* manager_;
    double speed_;
    ui::Image image_;
    engine::Loop::Hook turn_;
    bool on_ = false;
};

// The local user's message. States: 0 failed, 1 delivered, 2 sending, 3 refused while muted.
class pnl_Chat_me : public chat_entry {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatOwn)
    QML_UNCREATABLE("made by the chat")
    Q_PROPERTY(int state READ state NOTIFY changed)
    Q_PROPERTY(bool rowShown READ row_shown NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Image* status READ status CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_resend READ btn_resend CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_delete READ btn_delete CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
public:
    pnl_Chat_me(mysocket* manager, bool timer, const QString& text, QObject* parent = nullptr);

    int state() const { return state_; }
    void set_state(int s);
    bool row_shown() const { return row_; }
    void show_row(bool v);
    ui::Image* status() { return &spinner_.image(); }
    ui::Button* btn_resend() { return &btn_resend_; }
    ui::Button* btn_delete() { return &btn_delete_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    bool anim() const { return spinner_.on(); }
    void set_labels();

    QString typed;  // the text as typed, sent again by a resend
    std::int64_t cc = 0;
    std::int64_t counter = 0;
    bool cc_new = false;

private:
    mysocket* manager_;
    int state_ = 2;
    bool row_ = false;
    chat_spinner spinner_;
    ui::Button btn_resend_, btn_delete_, btn_cancel_;
};

// Another member's message; while a host deletion of it is awaited it shows a spinner.
class pnl_chat_Other : public chat_entry {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatOther)
    QML_UNCREATABLE("made by the chat")
    Q_PROPERTY(QString sender READ sender NOTIFY changed)
    Q_PROPERTY(bool waiting READ anim NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Image* spinner READ spinner CONSTANT)
public:
    pnl_chat_Other(mysocket* manager, bool timer, std::int64_t msg_counter, const QString& user_id,
                   const QString& sender, const QString& text, QObject* parent = nullptr);
    QString sender() const { return sender_; }
    void set_sender(const QString& s);
    bool anim() const { return spinner_.on(); }
    void set_anim(bool on);
    ui::Image* spinner() { return &spinner_.image(); }

    const std::int64_t msg_counter;
    const QString user_id;
    std::int64_t cc = 0;
    bool del = false;

private:
    QString sender_;
    chat_spinner spinner_;
};

// A system line about a member (or a table message when `action` is table_message).
class Pnl_Chat_Msg : public chat_entry {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatLine)
    QML_UNCREATABLE("made by the chat")
public:
    Pnl_Chat_Msg(bool timer, chat_message_action action, const QString& user_id_1, const QString& text,
                 QObject* parent = nullptr);
    const chat_message_action action;
    const QString user_id_1;
    QString message_temp() const { return text(); }
};

}  // namespace kestrelo

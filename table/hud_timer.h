#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/ui/widgets.h"
#include "engine/loop.h"

namespace kestrelo {

class mysocket;

// The turn timer: a fill picture and the seconds left, counted down by the frame loop. The core's
// `time` flag is on only while it counts with time left: the cut, the trump choice and a card play
// are refused without it.
class timer_Img : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(TurnTimer)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(double fill READ fill NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool red READ red NOTIFY changed)
    Q_PROPERTY(int fontSize READ font_size NOTIFY changed)
public:
    using ui::Node::Node;

    void init(mysocket* manager);
    // Turn length in seconds, and the server time (ms) of the message that started the turn.
    void set(double time_of_game, std::int64_t msg_current_time);
    void start();
    void pause();
    // One refresh; `from_update` is the frame loop's call, which counts the frame down.
    void time_core(bool from_update);
    void hide();
    // The application went to the background (true) or came back (false).
    void application_paused(bool paused);

    bool work = false;
    bool need_req = false;
    double time_ = 0;
    double current_value = 0;
    double time_ad_pause = 0;

    double fill() const { return fill_; }
    QString text() const { return text_; }
    bool red() const { return red_; }
    int font_size() const;

signals:
    void changed();

private:
    QPointer<mysocket> manager_;
    engine::Loop::Hook frame_;
    double fill_ = 0;
    QString text_;
    bool red_ = false;
    bool paused_ = false;
    double dt_ = 0;
};

}  // namespace kestrelo

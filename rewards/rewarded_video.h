#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "core/panel.h"
#include "engine/routine.h"

namespace kestrelo {

// The rewarded-video network's client, kept local: the four operations a video network offers
// (initialise with the application key, request an ad for a zone, show it full screen, report
// whether it was watched to the end). Every answer reaches its handler on the main thread, on a
// later frame, as a network's would. Its video is our own short clip with a skip button; what
// a request answers can be scripted (tests, demonstrations).
class rewarded_Video : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(RewardedVideo)
    QML_UNCREATABLE("owned by the rewards")
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int secondsLeft READ seconds_left NOTIFY progressChanged)
    Q_PROPERTY(QString zone READ zone NOTIFY progressChanged)
public:
    struct Ad {
        QString zone;
        int serial = 0;
    };
    enum class Answer { available, no_ad, error, no_network, expiring };
    struct RequestHandlers {
        std::function<void(const Ad&)> available;
        std::function<void()> no_ad, error, no_network, expiring;
        std::function<void()> opened, closed;  // nothing relies on these
    };
    struct ShowOptions {
        bool back_button = false;
        bool immersive = false;
        bool rotation_locked = false;
        bool confirm_before = false;
    };

    explicit rewarded_Video(QObject* parent = nullptr);
    ~rewarded_Video() override;

    void initialise(const QString& application_key);
    bool initialised() const { return !key_.isEmpty(); }
    // Called once when a shown video ends: completed only when it was watched to its end.
    std::function<void(bool completed)> finished;
    // Exactly one of the first five handlers follows, on a later frame.
    void request(const QString& zone, bool cached, RequestHandlers handlers);
    // The video plays full screen; `finished` follows.
    void show(const Ad& ad, const ShowOptions& options);

    // The skip button: the video ends, not completed.
    Q_INVOKABLE void btn_skip_onclick();

    // What a request answers: unset, an ad whenever the layer was initialised and a zone named.
    std::function<Answer(const QString& zone)> script;
    double video_seconds = 15;

    double progress() const { return progress_; }
    int seconds_left() const;
    QString zone() const { return shown_.zone; }
    bool playing() const { return playing_; }
    const ShowOptions& options() const { return options_; }

signals:
    void progressChanged();

private:
    engine::Routine deliver(std::function<void()> f);
    engine::Routine play();
    void end(bool completed);

    QString key_;
    Ad shown_;
    ShowOptions options_;
    int serial_ = 0;
    bool playing_ = false;
    double progress_ = 0;
    engine::Routine playing_routine_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

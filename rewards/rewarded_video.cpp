/*
 * Plays a local clip in place of an ad and answers as a video network would. request picks an
 * answer and calls its handler a frame later; show starts the playing routine, and either its end
 * or the skip button goes through end, which hides the panel and calls `finished` on a later
 * frame.
 */
#include "rewarded_video.h"

#include <cmath>

#include "engine/log.h"

namespace kestrelo {

rewarded_Video::rewarded_Video(QObject* parent) : Panel("rewarded_video", QUrl("qrc:/Kestrelo/Rewards/RewardedVideoView.qml"), parent) {}

rewarded_Video::~rewarded_Video() { routines_.stop_all(); }

// An empty key becomes "local", so initialised() is true after any call.
void rewarded_Video::initialise(const QString& application_key) { key_ = application_key.isEmpty() ? QStringLiteral("local") : application_key; }

engine::Routine rewarded_Video::deliver(std::function<void()> f) {
    co_await engine::next_frame();
    if (f) f();
}

void rewarded_Video::request(const QString& zone, bool, RequestHandlers h) {
    Answer a = !initialised() || zone.isEmpty() ? Answer::error : Answer::available;
    // A script has the last word, even over a missing key or zone.
    if (script) a = script(zone);
    std::function<void()> call;
    switch (a) {
        case Answer::available: call = [h, ad = Ad{zone, ++serial_}] { if (h.available) h.available(ad); }; break;
        case Answer::no_ad: call = h.no_ad; break;
        case Answer::error: call = h.error; break;
        case Answer::no_network: call = h.no_network; break;
        case Answer::expiring: call = h.expiring; break;
    }
    routines_.start(deliver(std::move(call)));
}

void rewarded_Video::show(const Ad& ad, const ShowOptions& options) {
    shown_ = ad;
    options_ = options;
    playing_ = true;
    progress_ = 0;
    emit progressChanged();
    Panel::show();
    playing_routine_.stop();
    playing_routine_ = routines_.start(play());
}

// Rounded up, so 0 appears only at the end: 14.25 seconds left read 15.
int rewarded_Video::seconds_left() const { return static_cast<int>(std::ceil(video_seconds * (1 - progress_))); }

engine::Routine rewarded_Video::play() {
    double played = 0;
    while (played < video_seconds) {
        co_await engine::wait(0.25);
        played += 0.25;
        progress_ = std::min(1.0, played / video_seconds);
        emit progressChanged();
    }
    end(true);
}

void rewarded_Video::btn_skip_onclick() {
    if (!playing_) return;
    // Stopped first, or play would run on and report a second, completed end.
    playing_routine_.stop();
    end(false);
}

void rewarded_Video::end(bool completed) {
    playing_ = false;
    Panel::hide();
    routines_.start(deliver([this, completed] {
        if (finished) finished(completed);
    }));
}

}  // namespace kestrelo

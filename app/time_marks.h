#pragma once

#include <QObject>
#include <atomic>
#include <memory>

#include "engine/loop.h"

class QQuickWindow;

namespace kestrelo {

class ClientApp;

// `--time-marks`: when the run's screens first reach the window, the longest frame once a table is
// shown, and the peak memory, on stderr as "mark NAME MICROSECONDS_SINCE_EPOCH" lines, for the start-up,
// stall and quit-time benchmarks (scripts/bench-client), which time exec and the process's end.
class TimeMarks : public QObject {
public:
    TimeMarks(ClientApp& app, QQuickWindow& window);
    ~TimeMarks() override;

    // Frames from here on are not counted (the screenshot's grab holds the last one up).
    void stop_counting() { counting_ = false; }
    // After the event loop: the quit, the last frame, the longest frame and the peak memory.
    void finish();

private:
    enum Screen : int { none = 0, welcome = 1, games = 2, table = 4 };
    int screens_now() const;

    ClientApp& app_;
    std::atomic<int> synced_{0};   // the screens the frame being drawn holds
    std::atomic<int> marked_{0};   // the screens already marked
    std::atomic<bool> first_{false};
    std::atomic<long long> last_swap_us_{0};
    double longest_ = 0, table_frames_ = 0, at_table_ = 0, longest_at_ = 0;
    int over_50ms_ = 0;
    bool counting_ = true;
    engine::Loop::Hook hook_;
};

long long epoch_us();

}  // namespace kestrelo

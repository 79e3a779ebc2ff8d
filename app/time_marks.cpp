#include "time_marks.h"

#include <QQuickWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "accounts/accounts.h"
#include "client_app.h"

namespace kestrelo {

long long epoch_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {
void print_mark(const char* name, long long us) { std::fprintf(stderr, "mark %s %lld\n", name, us); }
}  // namespace

TimeMarks::TimeMarks(ClientApp& app, QQuickWindow& window) : app_(app) {
    // The controllers' state is read on the GUI thread just before a frame is synchronised; the frame
    // that carries it is on screen when it is swapped (on the render thread when there is one).
    connect(&window, &QQuickWindow::afterAnimating, this, [this] { synced_ = screens_now(); }, Qt::DirectConnection);
    connect(
        &window, &QQuickWindow::frameSwapped, this,
        [this] {
            const long long now = epoch_us();
            last_swap_us_ = now;
            if (!first_.exchange(true)) print_mark("first_frame", now);
            const int fresh = synced_ & ~marked_.fetch_or(synced_);
            if (fresh & welcome) print_mark("welcome_panel", now);
            if (fresh & games) print_mark("games_list", now);
            if (fresh & table) print_mark("table", now);
        },
        Qt::DirectConnection);
    // A frame of the loop that waited long (work on the GUI thread, a blocking upload) is a stall the
    // player sees; count from the table's first frame on.
    hook_ = app.loop().on_frame(engine::Loop::Phase::late, [this](double dt) {
        if (!(marked_ & table) || !counting_) return;
        at_table_ += dt;
        if (table_frames_++ == 0) return;
        over_50ms_ += dt > 0.05;
        if (dt > longest_) {
            longest_ = dt;
            longest_at_ = at_table_;
        }
        if (std::getenv("KESTRELO_TIME_MARKS_ALL") && dt > 0.05) std::fprintf(stderr, "slow_frame %.1f ms at %.2f s\n", dt * 1e3, at_table_);
    });
}

TimeMarks::~TimeMarks() = default;

int TimeMarks::screens_now() const {
    int s = none;
    MainScene& scene = app_.scene();
    if (Accounts::of(scene)->pnl_new_user.shown()) s |= welcome;
    if (app_.core().pnl_games && app_.core().pnl_games->shown()) s |= games;
    if (app_.core().game_current_class) s |= table;
    return s;
}

void TimeMarks::finish() {
    // The event loop has ended (the window closed, the screenshot saved, the games played): what
    // follows until the process ends is the quit time.
    print_mark("quit", epoch_us());
    print_mark("last_frame", last_swap_us_);
    if (table_frames_ > 1)
        std::fprintf(stderr, "longest_frame_ms %.1f at %.1f s, %d frames over 50 ms, of %.0f frames at the table\n",
                     longest_ * 1e3, longest_at_, over_50ms_, table_frames_);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::fprintf(stderr, "peak_rss_kib %ld\n", u.ru_maxrss);
}

}  // namespace kestrelo

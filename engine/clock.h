#pragma once

#include <chrono>
#include <functional>

namespace engine {

// Time as the game logic sees it: seconds since start and the length of the current frame.
// Only the frame loop advances it, so tests run minutes of play in milliseconds.
class Clock {
public:
    double time() const { return time_; }
    double delta() const { return delta_; }
    double time_ms() const { return time_ * 1000.0; }

    void advance(double dt) {
        if (dt < 0) dt = 0;
        delta_ = dt;
        time_ += dt;
    }

    // Seconds on a clock that also runs while no frames do (a suspended application): only for
    // telling how long the application was away. The system's monotonic clock unless set (tests).
    double wall() const {
        if (wall_) return wall_();
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void set_wall(std::function<double()> source) { wall_ = std::move(source); }

private:
    double time_ = 0;
    double delta_ = 0;
    std::function<double()> wall_;
};

}  // namespace engine

#pragma once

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

private:
    double time_ = 0;
    double delta_ = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "clock.h"
#include "routine.h"

namespace engine {

// One frame of the game: input and network polling, the core's dispatch step, fixed physics steps,
// card motion, the panels' per-frame work, then the routines that are due. The app calls tick() from
// a 30 Hz timer with the real frame time; tests call it directly with whatever time they like.
class Loop {
public:
    enum class Phase { io, dispatch, physics, motion, panels, late };

    // Keeps a per-frame function registered while it lives.
    class Hook {
    public:
        Hook() = default;
        Hook(Hook&&) noexcept = default;
        Hook& operator=(Hook&&) noexcept;
        ~Hook();
        void reset();

    private:
        friend class Loop;
        Hook(Loop* loop, std::uint64_t id) : loop_(loop), id_(id) {}
        Loop* loop_ = nullptr;
        std::uint64_t id_ = 0;
    };

    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void tick(double dt);
    // Advance `seconds` of virtual time in frames of `frame` seconds (tests).
    void run_for(double seconds, double frame = 1.0 / 30.0);

    [[nodiscard]] Hook on_frame(Phase phase, std::function<void(double dt)> fn);

    const Clock& clock() const { return clock_; }
    void set_wall_clock(std::function<double()> source) { clock_.set_wall(std::move(source)); }
    Scheduler& scheduler() { return scheduler_; }
    std::uint64_t frame() const { return frame_; }

    static constexpr double frame_rate = 30.0;

private:
    struct Entry {
        std::uint64_t id;
        Phase phase;
        std::function<void(double)> fn;
        bool alive = true;
    };
    void remove(std::uint64_t id);
    void insert(Entry e);

    Clock clock_;
    Scheduler scheduler_;
    std::vector<Entry> hooks_;
    std::vector<Entry> pending_;
    std::uint64_t next_id_ = 0;
    std::uint64_t frame_ = 0;
    bool ticking_ = false;
};

}  // namespace engine

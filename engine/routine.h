#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Scheduler;

namespace detail {
struct RoutineState {
    std::coroutine_handle<> frame;
    Scheduler* scheduler = nullptr;
    bool finished = false;
    bool stopped = false;
    bool running = false;
    std::shared_ptr<RoutineState> child;         // the routine this one awaits; stopped with it
    std::shared_ptr<RoutineState> continuation;  // the routine awaiting this one

    ~RoutineState();
    bool done() const { return finished || stopped; }
    void stop();
    void resume();
};
}  // namespace detail

// A routine: a coroutine that runs on the main thread, synchronously up to its first suspension,
// then resumed by the frame loop. It ends when its body returns, or when stopped by its handle or
// its owner. Copies of a Routine are handles to the same running routine.
class Routine {
public:
    struct promise_type {
        std::shared_ptr<detail::RoutineState> state = std::make_shared<detail::RoutineState>();

        Routine get_return_object();
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;

    bool done() const { return !state_ || state_->done(); }
    bool running() const { return state_ && !state_->done(); }
    void stop() {
        if (state_) state_->stop();
    }
    bool operator==(const Routine& o) const { return state_ == o.state_; }

    // co_await another routine: resumes when that one ends or is stopped.
    bool await_ready() const noexcept { return done(); }
    void await_suspend(std::coroutine_handle<promise_type> awaiting);
    void await_resume() const noexcept {}

private:
    explicit Routine(std::shared_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::RoutineState> state_;
};

// Routines started by one owner (a panel, a scene, the core); all are stopped when it goes away.
class RoutineGroup {
public:
    RoutineGroup() = default;
    RoutineGroup(const RoutineGroup&) = delete;
    RoutineGroup& operator=(const RoutineGroup&) = delete;
    ~RoutineGroup() { stop_all(); }

    Routine start(Routine r);
    void stop_all();
    std::size_t running_count() const;

private:
    std::vector<Routine> routines_;
};

// Resumes suspended routines once per frame. One per frame loop; routines bind to the scheduler that
// is current when they are created.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static Scheduler* current();

    // Called by the frame loop: begin_frame at the start of a frame, resume_due at its end.
    void begin_frame(double now, std::uint64_t frame);
    void resume_due();
    std::size_t waiting_count() const;
    void stop_all();

    // Registration used by the awaitables below.
    void wait_until_time(std::shared_ptr<detail::RoutineState> s, double wake_time);
    void wait_next_frame(std::shared_ptr<detail::RoutineState> s);
    void wait_condition(std::shared_ptr<detail::RoutineState> s, std::function<bool()> pred);
    void ready_now(std::shared_ptr<detail::RoutineState> s);

    double now() const { return now_; }
    std::uint64_t frame() const { return frame_; }

private:
    enum class Kind { time, frame, condition, ready };
    struct Entry {
        std::shared_ptr<detail::RoutineState> state;
        Kind kind;
        double wake_time = 0;
        std::uint64_t wake_frame = 0;
        std::function<bool()> pred;
        std::uint64_t seq = 0;
    };
    void add(Entry e);
    void drain_ready();

    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<detail::RoutineState>> ready_;
    std::uint64_t seq_ = 0;
    double now_ = 0;
    std::uint64_t frame_ = 0;
    Scheduler* previous_ = nullptr;
};

// --- awaitables -------------------------------------------------------------------------------------

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

struct Until {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// co_await wait(1.5): resumes on the first frame at least 1.5 s later (never in the same frame).
inline WaitSeconds wait(double seconds) { return {seconds}; }
// co_await next_frame(): resumes in the next frame.
inline NextFrame next_frame() { return {}; }
// co_await until(pred): resumes on the first frame where pred() holds; continues at once if it holds.
inline Until until(std::function<bool()> pred) { return {std::move(pred)}; }

}  // namespace engine

/*
 * Runs coroutines cooperatively from a frame loop. An await on time, a frame or a condition files
 * the routine's shared state with a Scheduler, and resume_due() resumes what has come due. A
 * routine that ends or is stopped puts the routine awaiting it on the ready queue instead of
 * resuming it on the spot. begin_frame() has to come before resume_due(), because the due tests
 * use the time and frame number it sets.
 */
#include "routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "log.h"

namespace engine {

namespace {
thread_local Scheduler* current_scheduler = nullptr;

// Ends the frame of a routine that was stopped while it was running; called from an await_suspend,
// where destroying the suspended frame is allowed as long as nothing touches it afterwards.
bool destroy_if_stopped(const std::shared_ptr<detail::RoutineState>& state) {
    state->running = false;
    if (!state->stopped) return false;
    // The reference passed in lives in the promise, inside the frame about to be destroyed, so a
    // copy must hold the state until the end.
    auto keep = state;
    auto f = keep->frame;
    keep->frame = {};
    if (f) f.destroy();
    return true;
}

void finish(detail::RoutineState& s) {
    s.finished = true;
    s.running = false;
    s.frame = {};
    s.child.reset();
    // The parent is only queued, so it runs from drain_ready() and not on top of the ending
    // child's stack.
    if (auto c = std::move(s.continuation)) {
        if (s.scheduler) s.scheduler->ready_now(std::move(c));
    }
}
}  // namespace

namespace detail {

RoutineState::~RoutineState() = default;

void RoutineState::stop() {
    if (done()) return;
    // Set before anything else, so a stop() that comes back here through a child or a local's
    // destructor returns at once.
    stopped = true;
    if (auto c = std::move(child)) {
        // Cut the link first, or the child's stop() would queue this routine as a parent to wake.
        c->continuation.reset();
        c->stop();
    }
    if (auto parent = std::move(continuation)) {
        if (scheduler) scheduler->ready_now(std::move(parent));
    }
    // This is a routine stopping itself, directly or through code it calls; an executing frame
    // cannot be destroyed.
    if (running) return;  // the frame ends at its next suspension
    auto f = frame;
    frame = {};
    if (f) f.destroy();  // runs the destructors of the routine's locals now
}

void RoutineState::resume() {
    // A routine can be stopped after it was queued or found due; its stale turn ends here.
    if (done() || !frame) return;
    // Cleared by destroy_if_stopped() at the next suspension or by finish(), not after resume()
    // returns.
    running = true;
    frame.resume();
}

}  // namespace detail

// --- Routine ----------------------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() {
    state->frame = std::coroutine_handle<promise_type>::from_promise(*this);
    state->scheduler = Scheduler::current();
    // The body starts right after this without suspending, so the routine already counts as
    // running.
    state->running = true;
    return Routine(state);
}

void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    // Keep the state alive past the frame: handles may still refer to it.
    auto keep = h.promise().state;
    finish(*keep);
    h.destroy();
}

// The exception goes no further than the log. The coroutine then reaches its final suspension, so
// an awaiting parent resumes as after a normal end.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log_line(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        log_line("routine ended by an unknown exception");
    }
}

void Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    auto& parent = awaiting.promise().state;
    if (destroy_if_stopped(parent)) return;
    // The parent gets no scheduler entry; the child's end or stop wakes it through continuation.
    // The two states own each other until then, and finish() or stop() breaks the cycle.
    parent->child = state_;
    state_->continuation = parent;
}

// --- RoutineGroup -----------------------------------------------------------------------------------

Routine RoutineGroup::start(Routine r) {
    // Dropping ended routines at each start keeps the list of a long-lived owner from growing.
    std::erase_if(routines_, [](const Routine& x) { return x.done(); });
    if (!r.done()) routines_.push_back(r);
    return r;
}

void RoutineGroup::stop_all() {
    // Stopping runs destructors of routine locals, which may call back into this group, so the
    // loop walks a separate list.
    auto all = std::move(routines_);
    routines_.clear();
    for (auto& r : all) r.stop();
}

std::size_t RoutineGroup::running_count() const {
    return std::count_if(routines_.begin(), routines_.end(), [](const Routine& r) { return !r.done(); });
}

// --- Scheduler --------------------------------------------------------------------------------------

Scheduler::Scheduler() : previous_(current_scheduler) { current_scheduler = this; }

Scheduler::~Scheduler() {
    // Done while this scheduler is still current, so destructors run by the stop see it as such.
    stop_all();
    if (current_scheduler == this) current_scheduler = previous_;
}

Scheduler* Scheduler::current() { return current_scheduler; }

void Scheduler::add(Entry e) {
    e.seq = ++seq_;
    entries_.push_back(std::move(e));
}

void Scheduler::wait_until_time(std::shared_ptr<detail::RoutineState> s, double wake_time) {
    // The frame after this one is the earliest wake, so even wait(0) lets a frame pass.
    add({std::move(s), Kind::time, wake_time, frame_ + 1, {}, 0});
}

void Scheduler::wait_next_frame(std::shared_ptr<detail::RoutineState> s) {
    add({std::move(s), Kind::frame, 0, frame_ + 1, {}, 0});
}

void Scheduler::wait_condition(std::shared_ptr<detail::RoutineState> s, std::function<bool()> pred) {
    add({std::move(s), Kind::condition, 0, frame_ + 1, std::move(pred), 0});
}

void Scheduler::ready_now(std::shared_ptr<detail::RoutineState> s) { ready_.push_back(std::move(s)); }

void Scheduler::begin_frame(double now, std::uint64_t frame) {
    now_ = now;
    frame_ = frame;
}

void Scheduler::drain_ready() {
    while (!ready_.empty()) {
        // Taken off the queue before resuming, since the routine may push to ready_ while it runs.
        auto s = ready_.front();
        ready_.erase(ready_.begin());
        s->resume();
    }
}

void Scheduler::resume_due() {
    drain_ready();
    // Slack for rounding. A wait(0.5) made in frame 10 at 2.0 s gets wake time 2.5 and wake frame
    // 11, and is due in the first later frame whose time reaches 2.5 within this margin.
    constexpr double epsilon = 1e-9;
    std::vector<Entry> due;
    std::vector<Entry> keep;
    for (auto& e : entries_) {
        // Entries of stopped routines leave the list here.
        if (e.state->done()) continue;
        bool is_due = false;
        switch (e.kind) {
            case Kind::time: is_due = frame_ >= e.wake_frame && now_ + epsilon >= e.wake_time; break;
            case Kind::frame: is_due = frame_ >= e.wake_frame; break;
            case Kind::condition: is_due = frame_ >= e.wake_frame && e.pred(); break;
            case Kind::ready: is_due = true; break;
        }
        (is_due ? due : keep).push_back(std::move(e));
    }
    // Put back before any routine resumes, so that new waits are appended to the kept ones and
    // first looked at in the next call.
    entries_ = std::move(keep);
    // Frame and condition entries get key -1 and go ahead of timed ones with wake times from 0 up.
    // After a slow frame, waits for 2.1 and 2.3 resume in that order whichever was registered
    // first; ties go by registration.
    std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        double ta = a.kind == Kind::time ? a.wake_time : -1.0;
        double tb = b.kind == Kind::time ? b.wake_time : -1.0;
        if (ta != tb) return ta < tb;
        return a.seq < b.seq;
    });
    for (auto& e : due) {
        e.state->resume();
        // A parent whose child has just ended continues before the next due entry.
        drain_ready();
    }
}

std::size_t Scheduler::waiting_count() const {
    // Routines awaiting another routine have no entry and are not counted.
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.state->done(); });
}

void Scheduler::stop_all() {
    // Stopping may wake awaiting parents, which may register again: repeat until quiet.
    for (int round = 0; round < 64 && (!entries_.empty() || !ready_.empty()); ++round) {
        // Each round stops one level of awaiting. If A awaits B and B awaits a timed C, round one
        // stops C and queues B, round two stops B and queues A, and round three stops A.
        auto entries = std::move(entries_);
        entries_.clear();
        auto ready = std::move(ready_);
        ready_.clear();
        for (auto& e : entries) e.state->stop();
        for (auto& s : ready) s->stop();
    }
}

// --- awaitables -------------------------------------------------------------------------------------

namespace {
Scheduler& scheduler_of(const std::shared_ptr<detail::RoutineState>& s) {
    // A routine created with no current scheduler adopts the one current at its first such await,
    // and keeps it.
    Scheduler* sched = s->scheduler ? s->scheduler : Scheduler::current();
    if (!sched) std::terminate();  // a routine awaited time with no frame loop: a programming error
    s->scheduler = sched;
    return *sched;
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& s = h.promise().state;
    if (destroy_if_stopped(s)) return;
    auto& sched = scheduler_of(s);
    // Counted from the frame's time, not the clock, so equal waits begun in one frame share a wake
    // time.
    sched.wait_until_time(s, sched.now() + seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& s = h.promise().state;
    if (destroy_if_stopped(s)) return;
    scheduler_of(s).wait_next_frame(s);
}

void Until::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& s = h.promise().state;
    if (destroy_if_stopped(s)) return;
    // await_ready() has already found the condition false, so the scheduler takes it over and
    // tests it from the next frame on.
    scheduler_of(s).wait_condition(s, std::move(pred));
}

}  // namespace engine

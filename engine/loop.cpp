/*
 * Runs registered functions once per frame in phase order, then the routines that are due. A tick
 * advances the clock and frame number before either. While it runs, the hook list keeps its size:
 * additions wait in pending_ and removals only clear a flag, both settled after the routines.
 */
#include "loop.h"

#include <algorithm>

namespace engine {

Loop::Hook& Loop::Hook::operator=(Hook&& o) noexcept {
    if (this != &o) {
        reset();
        loop_ = o.loop_;
        id_ = o.id_;
        // The registration now belongs to this hook, so the destructor of o must not remove it.
        o.loop_ = nullptr;
    }
    return *this;
}

Loop::Hook::~Hook() { reset(); }

void Loop::Hook::reset() {
    if (loop_) loop_->remove(id_);
    loop_ = nullptr;
}

Loop::Loop() = default;

Loop::~Loop() { scheduler_.stop_all(); }

Loop::Hook Loop::on_frame(Phase phase, std::function<void(double)> fn) {
    Entry e{++next_id_, phase, std::move(fn)};
    if (ticking_)
        pending_.push_back(std::move(e));  // runs from the next frame
    else
        insert(std::move(e));
    return Hook(this, next_id_);
}

void Loop::insert(Entry e) {
    // Keep phase order; within a phase, registration order.
    auto pos = std::find_if(hooks_.begin(), hooks_.end(), [&](const Entry& x) { return x.phase > e.phase; });
    hooks_.insert(pos, std::move(e));
}

void Loop::remove(std::uint64_t id) {
    for (auto& e : hooks_)
        if (e.id == id) e.alive = false;
    std::erase_if(pending_, [&](const Entry& e) { return e.id == id; });
    // During a tick, erasing would shift later entries under the running index.
    if (!ticking_) std::erase_if(hooks_, [](const Entry& e) { return !e.alive; });
}

void Loop::tick(double dt) {
    if (ticking_) return;  // a nested event loop (a blocking platform call) must not re-enter a frame
    ticking_ = true;
    ++frame_;
    clock_.advance(dt);
    scheduler_.begin_frame(clock_.time(), frame_);
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].alive) {
            auto fn = hooks_[i].fn;  // the hook may remove itself
            fn(clock_.delta());
        }
    }
    scheduler_.resume_due();
    std::erase_if(hooks_, [](const Entry& e) { return !e.alive; });
    ticking_ = false;
    for (auto& e : pending_) insert(std::move(e));
    pending_.clear();
}

void Loop::run_for(double seconds, double frame) {
    double left = seconds;
    // The last frame is shortened to fit: 0.05 seconds in frames of 0.02 ticks 0.02, 0.02 and
    // 0.01. The cutoff ignores rounding leftovers; frame must be positive, or left never shrinks.
    while (left > 1e-9) {
        double dt = std::min(frame, left);
        tick(dt);
        left -= dt;
    }
}

}  // namespace engine

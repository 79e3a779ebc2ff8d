#include "service/wire/bounded_task_queue.h"

namespace service {

BoundedTaskQueue::BoundedTaskQueue(std::size_t threads, std::size_t max_queued, std::function<void()> on_full)
    : max_(max_queued), on_full_(std::move(on_full)) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

BoundedTaskQueue::~BoundedTaskQueue() { shutdown(); }

void BoundedTaskQueue::enqueue(std::function<void()> fn) {
    std::unique_lock lock(mu_);
    if (jobs_.size() >= max_ && !stopping_) {
        if (on_full_) on_full_();
        room_.wait(lock, [&] { return jobs_.size() < max_ || stopping_; });
    }
    if (stopping_) {
        // The job owns an accepted socket: run it here rather than leak it.
        lock.unlock();
        fn();
        return;
    }
    jobs_.push_back(std::move(fn));
    ready_.notify_one();
}

void BoundedTaskQueue::shutdown() {
    {
        std::lock_guard lock(mu_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void BoundedTaskQueue::work() {
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mu_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to finish
            fn = std::move(jobs_.front());
            jobs_.pop_front();
        }
        room_.notify_one();
        fn();
    }
}

}  // namespace service

/*
 * Runs posted jobs one at a time, in order, on its own thread. post() refuses when the queue is
 * full or stop() has begun; stop() discards what is queued, then waits for the running job.
 */
#include "service/wire/worker.h"

namespace service {

SerialWorker::SerialWorker(std::size_t max_queued) : max_(max_queued), thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() { stop(); }

bool SerialWorker::post(std::function<void()> job) {
    {
        std::lock_guard lock(mu_);
        if (stopping_ || jobs_.size() >= max_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void SerialWorker::stop() {
    {
        std::lock_guard lock(mu_);
        stopping_ = true;
        jobs_.clear();
    }
    ready_.notify_all();
    // A job may call stop() itself, and a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mu_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Outside the lock, so that a job can post() more.
        job();
    }
}

}  // namespace service

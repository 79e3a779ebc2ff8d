#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace service {

// One thread running jobs in order, at most `max_queued` waiting. Slow work (password hashing,
// sending mail) goes here instead of holding the hub.
class SerialWorker {
public:
    explicit SerialWorker(std::size_t max_queued);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    bool post(std::function<void()> job);  // false when full or stopped
    // Lets the running job finish and drops the waiting ones.
    void stop();

private:
    void run();
    std::size_t max_;
    std::mutex mu_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace service

#pragma once

#include <atomic>
#include <thread>

namespace testsupport {

// Runs a bound cpp-httplib server (`listen_after_bind`) on a thread of its own, and returns only
// once it listens: httplib's stop() does nothing until its loop runs, so a test that stopped it
// sooner would leave the thread waiting in accept() and its join waiting for ever.
template <class Server>
class ServerThread {
public:
    explicit ServerThread(Server& server)
        : server_(server), thread_([this] {
              server_.listen_after_bind();
              finished_ = true;
          }) {
        while (!server_.is_running() && !finished_) std::this_thread::yield();
    }
    ~ServerThread() {
        server_.stop();
        thread_.join();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

private:
    Server& server_;
    std::atomic<bool> finished_{false};
    std::thread thread_;  // last: it starts once the members it uses are there
};

}  // namespace testsupport

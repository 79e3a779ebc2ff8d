#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "service/wire/endpoint.h"
#include "service/log.h"
#include "service/wire/hub.h"

namespace service {

// The UDP socket and the event loop that serves it (standalone Asio behind this interface). Either
// run() on a thread of its own, or pumped by poll() in manual mode. Datagrams are read in batches
// until the socket is empty, and what is sent while a batch is handled goes out in batches after it.
class UdpServer final : public DatagramSink {
public:
    using Receive = std::function<void(std::string_view datagram, const Endpoint& from)>;

    // Binds host:port (0 picks a free port) with a receive buffer of `receive_buffer_bytes` where
    // the system allows (`log` says when it does not). Throws std::runtime_error.
    UdpServer(const std::string& host, int port, Receive on_receive, std::size_t receive_buffer_bytes = 1u << 20,
              LogFn log = nullptr);
    ~UdpServer() override;

    int port() const;
    // Calls `tick` every `every` of real time while the loop runs (wakes the service's timers).
    void every(std::chrono::milliseconds every, std::function<void()> tick);

    void run();   // until stop()
    void stop();  // from any thread
    std::size_t poll();
    std::size_t poll_for(std::chrono::milliseconds timeout);

    // Never blocks: a full socket buffer drops the datagram, as the network might.
    void send(const Endpoint& to, std::string_view datagram) override;
    std::uint64_t send_errors() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace service

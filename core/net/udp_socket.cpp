/*
 * Runs one UDP socket from two sides. A background thread blocks in receive_loop and pushes what
 * arrives to the queue, which pop, pop_wait and has_waiting read. Sends run on the caller's thread
 * under send_mutex, after resolve has turned the host into an endpoint. The destructor must set
 * the stop flag, wake the thread and join it before it closes the socket.
 */
#include "net/udp_socket.h"

#include <asio.hpp>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "net/received_queue.h"

namespace net {

using asio::ip::udp;

struct UdpSocket::Impl {
    // Declared before the socket, which is built on it and must be destroyed first.
    asio::io_context io;
    udp::socket socket{io};
    udp::endpoint bound;
    ReceivedQueue queue;
    LogFn log;
    std::atomic<bool> stopping{false};
    std::thread receiver;

    std::mutex send_mutex;  // guards the resolved-address cache
    // The last destination and its endpoint, a cache of one entry. Port 0 marks it as empty.
    Endpoint last_to;
    udp::endpoint last_endpoint;

    void say(const std::string& line) const {
        if (log) log(line);
    }

    void receive_loop() {
        // Larger than a UDP datagram can be, so none is cut short.
        std::vector<char> buffer(65536);
        bool overflowing = false;
        while (!stopping.load()) {
            udp::endpoint from;
            std::error_code ec;
            const std::size_t n = socket.receive_from(asio::buffer(buffer), from, 0, ec);
            // Checked again after the blocking call, so the wake-up datagram, or the error caused
            // by the shutdown, is neither queued nor logged.
            if (stopping.load()) break;
            if (ec) {
                say("udp receive failed: " + ec.message());
                continue;
            }
            const bool queued = queue.push(Datagram{std::string(buffer.data(), n), {from.address().to_string(), from.port()}});
            // Only the first drop of a run is logged. The flag clears at the next successful push,
            // so a later overflow is reported again.
            if (!queued && !overflowing) say("udp receive queue full, dropping datagrams");
            overflowing = !queued;
        }
    }

    // Returns the cached endpoint while host and port stay the same, so a host name is not looked
    // up for every datagram. A failed lookup leaves the cache as it was. The caller must hold
    // send_mutex.
    std::error_code resolve(const Endpoint& to, udp::endpoint& out) {
        if (to.host == last_to.host && to.port == last_to.port && last_to.port != 0) {
            out = last_endpoint;
            return {};
        }
        std::error_code ec;
        // A literal address needs no lookup. Any other host goes to the resolver, limited to the
        // bound socket's IP version, and the first result is taken. That lookup blocks the sender.
        const auto address = asio::ip::make_address(to.host, ec);
        if (!ec) {
            out = udp::endpoint(address, to.port);
        } else {
            udp::resolver resolver(io);
            const auto results = resolver.resolve(bound.protocol(), to.host, std::to_string(to.port), ec);
            if (ec) return ec;
            if (results.empty()) return std::make_error_code(std::errc::host_unreachable);
            out = results.begin()->endpoint();
        }
        last_to = to;
        last_endpoint = out;
        return {};
    }

    // Unblocks the receive thread: a datagram to ourselves, then a shutdown in case it got lost.
    void wake_receiver() {
        std::error_code ec;
        auto target = bound;
        // A socket bound to the unspecified address listens on all interfaces, but that address is
        // no portable destination, so the datagram goes to the loopback address of the same IP
        // version.
        if (target.address().is_unspecified())
            target.address(bound.address().is_v6() ? asio::ip::address(asio::ip::address_v6::loopback())
                                                   : asio::ip::address(asio::ip::address_v4::loopback()));
        udp::socket waker(io);
        waker.open(target.protocol(), ec);
        if (!ec) waker.send_to(asio::buffer("", 0), target, 0, ec);
        socket.shutdown(udp::socket::shutdown_both, ec);
    }
};

UdpSocket::UdpSocket(LogFn log, const Endpoint& local) : impl_(std::make_unique<Impl>()) {
    impl_->log = std::move(log);
    const auto address = asio::ip::make_address(local.host);  // throws std::system_error
    const udp::endpoint endpoint(address, local.port);
    impl_->socket.open(endpoint.protocol());
    impl_->socket.bind(endpoint);
    // Read back from the socket because a requested port of 0 is replaced by a free one chosen by
    // the system.
    impl_->bound = impl_->socket.local_endpoint();
    // Started last: the loop uses the socket and the log, and an exception from an earlier step
    // then leaves no running thread behind.
    impl_->receiver = std::thread([impl = impl_.get()] { impl->receive_loop(); });
}

UdpSocket::~UdpSocket() {
    // Set before the wake-up, so the thread sees it as soon as its receive returns.
    impl_->stopping.store(true);
    impl_->wake_receiver();
    if (impl_->receiver.joinable()) impl_->receiver.join();
    std::error_code ec;
    impl_->socket.close(ec);
}

std::error_code UdpSocket::send_to(const Endpoint& to, ByteView datagram) {
    // Held through the send as well as the lookup, so concurrent senders take turns.
    std::lock_guard lock(impl_->send_mutex);
    udp::endpoint target;
    if (auto ec = impl_->resolve(to, target)) return ec;
    std::error_code ec;
    impl_->socket.send_to(asio::buffer(datagram.data(), datagram.size()), target, 0, ec);
    return ec;
}

std::optional<Datagram> UdpSocket::pop() { return impl_->queue.pop(); }

bool UdpSocket::has_waiting() const { return impl_->queue.size() > 0; }

std::optional<Datagram> UdpSocket::pop_wait(std::chrono::milliseconds timeout) { return impl_->queue.pop_wait(timeout); }

std::uint16_t UdpSocket::local_port() const { return impl_->bound.port(); }

}  // namespace net

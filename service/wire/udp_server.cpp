/*
 * Runs one UDP socket on a single-threaded Asio loop, with batched system calls for reading and
 * writing. When the socket turns readable, drain() reads batches into fixed buffers and hands each
 * datagram to the receive callback. What the callback sends through send() is queued and goes out
 * in flush() once the reading ends, while a send from another thread, or outside drain(), goes
 * straight to the socket. The loop's thread alone touches the queue and the count of received
 * datagrams, so neither has a lock.
 */
#include "service/wire/udp_server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace service {
namespace {

using asio::ip::udp;

constexpr std::size_t kBatch = 64;            // datagrams per system call
constexpr std::size_t kMaxPerWake = 4096;     // then the loop's timers get their turn
constexpr std::size_t kBufferBytes = 65536;   // a whole UDP payload: nothing is cut short

Endpoint from_sockaddr(const sockaddr_storage& ss) {
    Endpoint out;
    if (ss.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        out.port = ntohs(a->sin_port);
        std::memcpy(out.address.data(), &a->sin_addr, 4);
    } else {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        out.port = ntohs(a->sin6_port);
        const unsigned char* b = a->sin6_addr.s6_addr;
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        // An IPv4 peer seen through an IPv6 socket arrives as ::ffff:a.b.c.d; it is stored as
        // plain IPv4, so that the same peer gives the same Endpoint whichever family the socket
        // has.
        if (std::memcmp(b, mapped, 12) == 0) {
            std::memcpy(out.address.data(), b + 12, 4);
        } else {
            std::memcpy(out.address.data(), b, 16);
            out.v6 = true;
        }
    }
    return out;
}

// The socket address for `to` on a socket of the given family; 0 when it cannot be reached from it.
socklen_t to_sockaddr(const Endpoint& to, bool v6_socket, sockaddr_storage& ss) {
    // The clearing matters below: a mapped address needs ten zero bytes before the two 0xff, and
    // only those two and the last four are written.
    ss = {};
    if (v6_socket) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(to.port);
        if (to.v6) {
            std::memcpy(&a->sin6_addr, to.address.data(), 16);
        } else {
            a->sin6_addr.s6_addr[10] = 0xff;
            a->sin6_addr.s6_addr[11] = 0xff;
            std::memcpy(&a->sin6_addr.s6_addr[12], to.address.data(), 4);
        }
        return sizeof(sockaddr_in6);
    }
    if (to.v6) return 0;
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    a->sin_family = AF_INET;
    a->sin_port = htons(to.port);
    std::memcpy(&a->sin_addr, to.address.data(), 4);
    return sizeof(sockaddr_in);
}

}  // namespace

struct UdpServer::Impl {
    // Declared first so that it is destroyed last: the socket and the timer refer to it.
    asio::io_context io{1};
    udp::socket socket{io};
    Receive on_receive;
    asio::steady_timer timer{io};
    std::chrono::milliseconds tick_every{0};
    std::function<void()> tick;
    std::atomic<std::uint64_t> send_errors{0};
    std::size_t received = 0;
    bool v6 = false;

    // Receiving: one buffer per datagram of a batch.
    // Not cleared: pages nobody writes to cost no memory.
    std::unique_ptr<char[]> buffers{new char[kBatch * kBufferBytes]};
    sockaddr_storage from[kBatch]{};
    iovec iov[kBatch]{};
    mmsghdr msgs[kBatch]{};

    // Sending: what the loop's thread sends while it handles a batch goes out together after it.
    std::atomic<std::thread::id> batching{};
    // Owns a copy of the datagram, since the caller's view may be gone by the time flush() runs.
    struct Out {
        sockaddr_storage to;
        socklen_t len;
        std::string datagram;
    };
    std::vector<Out> out;

    Impl() {
        for (std::size_t i = 0; i < kBatch; ++i) {
            iov[i] = {buffers.get() + i * kBufferBytes, kBufferBytes};
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
    }

    // One wait is pending at a time and each completion starts the next, so the loop has work
    // until the socket is closed; closing ends the chain with operation_aborted.
    void wait_readable() {
        socket.async_wait(udp::socket::wait_read, [this](const asio::error_code& ec) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) drain();
            wait_readable();
        });
    }

    // Reads until the socket is empty (or for a while), a batch per system call.
    void drain() {
        const int fd = socket.native_handle();
        batching = std::this_thread::get_id();
        for (std::size_t total = 0; total < kMaxPerWake;) {
            for (std::size_t i = 0; i < kBatch; ++i) {
                msgs[i].msg_hdr.msg_name = &from[i];
                // recvmmsg() overwrites the length with the size of the address it stored, so the
                // full room is set again before each call.
                msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_storage);
                msgs[i].msg_hdr.msg_flags = 0;
            }
            const int n = ::recvmmsg(fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
            if (n <= 0) break;  // empty (or an error the next wake-up sees again)
            for (int i = 0; i < n; ++i) {
                ++received;
                // The view points into a buffer that the next recvmmsg() writes over: the callback
                // must copy what it keeps.
                on_receive(std::string_view(buffers.get() + static_cast<std::size_t>(i) * kBufferBytes, msgs[i].msg_len),
                           from_sockaddr(from[i]));
            }
            total += static_cast<std::size_t>(n);
            // A short batch means the socket was drained, which saves a call that would find
            // nothing. Full batches go on to 64 * 64 = 4096 datagrams; what is left then makes the
            // next wait complete at once.
            if (static_cast<std::size_t>(n) < kBatch) break;
        }
        batching = std::thread::id{};
        flush();
    }

    void flush() {
        const int fd = socket.native_handle();
        std::size_t done = 0;
        while (done < out.size()) {
            mmsghdr m[kBatch]{};
            iovec v[kBatch]{};
            const std::size_t k = std::min(kBatch, out.size() - done);
            for (std::size_t i = 0; i < k; ++i) {
                Out& o = out[done + i];
                v[i] = {o.datagram.data(), o.datagram.size()};
                m[i].msg_hdr.msg_name = &o.to;
                m[i].msg_hdr.msg_namelen = o.len;
                m[i].msg_hdr.msg_iov = &v[i];
                m[i].msg_hdr.msg_iovlen = 1;
            }
            const int n = ::sendmmsg(fd, m, static_cast<unsigned>(k), MSG_DONTWAIT);
            if (n <= 0) {
                // A full send buffer: the rest is lost, as the network might lose it.
                send_errors += out.size() - done;
                break;
            }
            // sendmmsg() may take fewer than offered. With 100 queued and 50 of the first 64
            // taken, the next round starts at 50 and offers the other 50.
            done += static_cast<std::size_t>(n);
        }
        out.clear();
    }

    void arm_timer() {
        // Counted from the end of the last tick, so a slow tick delays the next instead of letting
        // them pile up: 20 ms of work every 100 ms gives a period of 120 ms.
        timer.expires_after(tick_every);
        timer.async_wait([this](const asio::error_code& ec) {
            if (ec) return;
            tick();
            arm_timer();
        });
    }
};

UdpServer::UdpServer(const std::string& host, int port, Receive on_receive, std::size_t receive_buffer_bytes,
                     LogFn log)
    : impl_(std::make_unique<Impl>()) {
    impl_->on_receive = std::move(on_receive);
    asio::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    // make_address() parses literal addresses only; a host name ends here.
    if (ec) throw std::runtime_error("bad UDP address " + host + ": " + ec.message());
    const udp::endpoint local(address, static_cast<unsigned short>(port));
    impl_->socket.open(local.protocol(), ec);
    if (!ec) impl_->socket.bind(local, ec);
    if (ec) throw std::runtime_error("cannot bind UDP " + host + ":" + std::to_string(port) + ": " + ec.message());
    impl_->v6 = local.protocol() == udp::v6();
    impl_->socket.non_blocking(true, ec);
    // A burst from every session at once (a restart, a network coming back) must fit: the kernel
    // drops what does not. Beyond net.core.rmem_max only a privileged service gets its way.
    const int fd = impl_->socket.native_handle();
    const int wanted = static_cast<int>(std::min<std::size_t>(receive_buffer_bytes, 1u << 30));
    // The forced option fails without the privilege; the plain one then succeeds but is cut to the
    // limit without an error, which is why the size is read back.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
    int got = 0;
    socklen_t len = sizeof got;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &got, &len);
    // With 1048576 wanted and a limit of 212992, the kernel reports 425984, and half of that falls
    // short.
    if (log && got / 2 < wanted)  // the kernel reports twice what it was asked for
        log("UDP receive buffer is " + std::to_string(got / 2) + " bytes, " + std::to_string(wanted) +
            " wanted for the session cap: raise net.core.rmem_max");
    impl_->socket.set_option(asio::socket_base::send_buffer_size(4 << 20), ec);
    impl_->wait_readable();
}

// Neither stops the loop nor waits for it: run() must have returned before the object goes.
UdpServer::~UdpServer() {
    asio::error_code ec;
    impl_->timer.cancel();
    impl_->socket.close(ec);
}

int UdpServer::port() const { return impl_->socket.local_endpoint().port(); }

void UdpServer::every(std::chrono::milliseconds every, std::function<void()> tick) {
    impl_->tick_every = every;
    impl_->tick = std::move(tick);
    impl_->arm_timer();
}

void UdpServer::run() {
    // A stopped io_context returns from run() at once until it is restarted.
    impl_->io.restart();
    impl_->io.run();
}

void UdpServer::stop() { impl_->io.stop(); }

std::size_t UdpServer::poll() {
    if (impl_->io.stopped()) impl_->io.restart();
    const std::size_t before = impl_->received;
    impl_->io.poll();
    return impl_->received - before;
}

std::size_t UdpServer::poll_for(std::chrono::milliseconds timeout) {
    if (impl_->io.stopped()) impl_->io.restart();
    const std::size_t before = impl_->received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Timer ticks end run_one_until() too, so it repeats until a datagram has come, the deadline
    // passes or the loop is stopped; the poll() after it takes whatever else is ready.
    while (impl_->received == before && impl_->io.run_one_until(deadline) > 0) {
    }
    impl_->io.poll();
    return impl_->received - before;
}

void UdpServer::send(const Endpoint& to, std::string_view datagram) {
    sockaddr_storage ss;
    const socklen_t len = to_sockaddr(to, impl_->v6, ss);
    if (len == 0) {
        ++impl_->send_errors;
        return;
    }
    // Relaxed order is enough: a thread looks only for its own id, which no other thread stores,
    // so it sees its own last write.
    if (impl_->batching.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        impl_->out.push_back({ss, len, std::string(datagram)});
        return;
    }
    // A plain sendto on the descriptor: safe beside the loop's pending wait, from any thread.
    const auto n = ::sendto(impl_->socket.native_handle(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                            reinterpret_cast<const sockaddr*>(&ss), len);
    if (n < 0 || static_cast<std::size_t>(n) != datagram.size()) ++impl_->send_errors;
}

std::uint64_t UdpServer::send_errors() const { return impl_->send_errors.load(); }

}  // namespace service

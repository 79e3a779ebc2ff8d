#include "service/wire/udp_server.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <asio.hpp>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace service {
namespace {

using asio::ip::udp;

Endpoint from_asio(const udp::endpoint& e) {
    Endpoint out;
    out.port = e.port();
    asio::ip::address a = e.address();
    if (a.is_v6() && a.to_v6().is_v4_mapped()) a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
    if (a.is_v4()) {
        const auto b = a.to_v4().to_bytes();
        std::memcpy(out.address.data(), b.data(), 4);
    } else {
        const auto b = a.to_v6().to_bytes();
        std::memcpy(out.address.data(), b.data(), 16);
        out.v6 = true;
    }
    return out;
}

}  // namespace

struct UdpServer::Impl {
    asio::io_context io{1};
    udp::socket socket{io};
    Receive on_receive;
    std::vector<char> buffer = std::vector<char>(65536);
    udp::endpoint sender;
    asio::steady_timer timer{io};
    std::chrono::milliseconds tick_every{0};
    std::function<void()> tick;
    std::atomic<std::uint64_t> send_errors{0};
    std::size_t received = 0;
    bool v6 = false;

    void receive() {
        socket.async_receive_from(asio::buffer(buffer), sender, [this](const asio::error_code& ec, std::size_t n) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) {
                ++received;
                on_receive(std::string_view(buffer.data(), n), from_asio(sender));
            }
            receive();
        });
    }

    void arm_timer() {
        timer.expires_after(tick_every);
        timer.async_wait([this](const asio::error_code& ec) {
            if (ec) return;
            tick();
            arm_timer();
        });
    }
};

UdpServer::UdpServer(const std::string& host, int port, Receive on_receive) : impl_(std::make_unique<Impl>()) {
    impl_->on_receive = std::move(on_receive);
    asio::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) throw std::runtime_error("bad UDP address " + host + ": " + ec.message());
    const udp::endpoint local(address, static_cast<unsigned short>(port));
    impl_->socket.open(local.protocol(), ec);
    if (!ec) impl_->socket.bind(local, ec);
    if (ec) throw std::runtime_error("cannot bind UDP " + host + ":" + std::to_string(port) + ": " + ec.message());
    impl_->v6 = local.protocol() == udp::v6();
    impl_->socket.set_option(asio::socket_base::receive_buffer_size(1 << 20), ec);
    impl_->socket.set_option(asio::socket_base::send_buffer_size(1 << 20), ec);
    impl_->receive();
}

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
    while (impl_->received == before && impl_->io.run_one_until(deadline) > 0) {
    }
    impl_->io.poll();
    return impl_->received - before;
}

void UdpServer::send(const Endpoint& to, std::string_view datagram) {
    // A plain sendto on the descriptor: safe beside the loop's pending receive, from any thread.
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (impl_->v6) {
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
        len = sizeof(sockaddr_in6);
    } else {
        if (to.v6) {
            ++impl_->send_errors;
            return;
        }
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(to.port);
        std::memcpy(&a->sin_addr, to.address.data(), 4);
        len = sizeof(sockaddr_in);
    }
    const auto n = ::sendto(impl_->socket.native_handle(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                            reinterpret_cast<const sockaddr*>(&ss), len);
    if (n < 0 || static_cast<std::size_t>(n) != datagram.size()) ++impl_->send_errors;
}

std::uint64_t UdpServer::send_errors() const { return impl_->send_errors.load(); }

}  // namespace service

/*
 * Runs UdpSocket on real loopback sockets with system-chosen ports, covering delivery with the
 * sender's port and the error for a host that cannot be resolved.
 */
#include "net/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>

namespace net {
namespace {

using namespace std::chrono_literals;

TEST(UdpSocket, DeliversLoopbackDatagramsInOrderWithTheirSender) {
    std::vector<std::string> log;
    UdpSocket a([&](std::string_view l) { log.emplace_back(l); }, {"127.0.0.1", 0});
    UdpSocket b(nullptr, {"127.0.0.1", 0});
    ASSERT_NE(b.local_port(), 0);
    for (std::string_view text : {"first", "second"})
        ASSERT_FALSE(a.send_to({"127.0.0.1", b.local_port()}, as_bytes(text)));

    // Waits up to five seconds because the receive thread queues datagrams in its own time.
    const auto first = b.pop_wait(5s);
    const auto second = b.pop_wait(5s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, "first");
    EXPECT_EQ(second->text, "second");
    EXPECT_EQ(first->from.port, a.local_port());
    // Nothing beyond the two datagrams may be queued.
    EXPECT_FALSE(b.pop().has_value());
    EXPECT_TRUE(log.empty());
}

TEST(UdpSocket, ReportsAnUnusableAddress) {
    UdpSocket a(nullptr, {"127.0.0.1", 0});
    EXPECT_TRUE(a.send_to({"no such host.invalid", 9}, as_bytes("x")));
}

}  // namespace
}  // namespace net

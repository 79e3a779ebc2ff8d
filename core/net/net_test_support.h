/*
 * Sets up a keyed transport on the client end of a memory pair and leaves the server end to the
 * test. Tests set the clock through now, then look at what was logged, stored or received.
 * Declaration order matters: transport binds to client, and order binds to transport.
 */
#pragma once

// Test-only: a transport over an in-memory pair with a virtual server clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/envelope.h"
#include "net/memory_socket.h"
#include "net/stream_order.h"
#include "net/transport.h"

namespace net::testing {

class TransportFixture : public ::testing::Test {
protected:
    std::int64_t now = 0;  // server ms, advanced by the test
    std::vector<std::string> log;
    std::vector<std::int64_t> stored_counters;
    std::pair<std::unique_ptr<MemorySocket>, std::unique_ptr<MemorySocket>> pair = memory_socket_pair();
    MemorySocket& client = *pair.first;
    MemorySocket& server = *pair.second;
    // The callbacks use members declared above, which are therefore built before transport and
    // destroyed after it.
    Transport transport{client,
                        {.server_time = [this] { return now; },
                         .log = [this](std::string_view line) { log.emplace_back(line); },
                         .store_counter = [this](std::int64_t cc) { stored_counters.push_back(cc); },
                         .current_game = [] { return 1; }}};
    StreamOrder order{transport};

    TransportFixture() {
        transport.key = Aes256gcm::NewKey1();
        transport.sid = Aes256gcm::NewKey(18);
        transport.Set_Server_UDP_Address(7000, "127.0.0.1");
    }

    ~TransportFixture() override {
        // Looks for the base64 form of the key that transport holds when the test ends; a key
        // replaced during the test is not searched for.
        const std::string secret = base64_encode(transport.key);
        for (const auto& line : log) EXPECT_EQ(line.find(secret), std::string::npos) << "key in log: " << line;
    }

    // Plaintexts of everything the server side received since the last call.
    std::vector<std::string> received() {
        std::vector<std::string> out;
        while (auto d = server.pop()) out.push_back(opened(d->text));
        return out;
    }

    // Tries the transport key alone. A failure is recorded and gives an empty string, so the test
    // carries on.
    std::string opened(std::string_view datagram) const {
        auto r = open_with_key(datagram, transport.key);
        EXPECT_TRUE(r) << describe(r.drop);
        return r ? r.opened->text : std::string();
    }
    std::string opened(const Bytes& datagram) const { return opened(as_text(datagram)); }
};

}  // namespace net::testing

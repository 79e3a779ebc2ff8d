// Game messages with arbitrary data, in any order, to a table whose game may or may not run: no
// crash, no hang, whatever the server sends.

#include <cstddef>
#include <cstdint>
#include <string>

#include "../table_fixture.h"

namespace {

kestrelo::testing::TableFixture& table() {
    static auto* f = [] {
        auto* t = new kestrelo::testing::TableFixture();
        t->core().table_id = "t1";
        return t;
    }();
    return *f;
}

const char* const parts[] = {"play", "cope", "_5ta", "hokm", "get_cards", "card", "req_end_g"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    auto& f = table();
    net::receive_Base m;
    m.part = parts[data[0] % 7];
    m.table_id = "t1";
    if (data[0] & 0x08) m.sender = (data[0] & 0x10) ? "u_me" : "u_b";
    m.data = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    f.table.recive_data(m);
    // Let what it started run a little: timers, continuations, throws.
    for (int i = 0; i < 4; ++i) f.loop.tick(0.5);
    return 0;
}

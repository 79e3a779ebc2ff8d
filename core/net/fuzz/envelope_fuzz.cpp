// Envelope opening and decryption with fixed keys. The first byte chooses what the rest is:
// even: a datagram text as it might arrive; odd: a plaintext that is sealed first, must open back
// to itself, and is then read as a frame (chunk header, reassembly, record).

#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/aes256gcm.h"
#include "net/envelope.h"
#include "net/inbound.h"
#include "net/memory_socket.h"
#include "net/transport.h"

namespace {

const net::Bytes kKey(32, 0x11);
const net::Bytes kTableKey(32, 0x22);
const net::Bytes kNonce(16, 0x33);
const std::string kSid = "FwyjHoG+dnpLApSYfARG6+Hl";
const std::string kTable = "PaMOpQ6uztuC/qh/OdSyS5qS";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const net::InboundKeys keys{kSid, kKey, kTable, kTableKey};

    if (data[0] % 2 == 0) {
        const auto r = net::open_inbound(rest, keys);
        if (r && r.opened->text.ends_with('\0')) std::abort();
        if (rest.size() >= 48) (void)net::Aes256gcm::decrypt(std::string_view(rest).substr(48), kKey, kNonce);
        (void)net::Aes256gcm::conver(rest);
        return 0;
    }

    const std::string& tag = data[0] % 4 == 1 ? kSid : kTable;
    const std::string datagram = net::Aes256gcm::encrypt(rest, tag == kSid ? kKey : kTableKey, kNonce, tag);
    const auto r = net::open_inbound(datagram, keys);
    std::string expected = rest;
    net::strip_trailing_nuls(expected);
    if (rest.empty()) {
        if (r) std::abort();  // 72 characters: dropped before decryption
        return 0;
    }
    if (!r || r.opened->text != expected) std::abort();
    if ((r.opened->stream == net::Stream::personal) != (tag == kSid)) std::abort();

    auto sockets = net::memory_socket_pair();
    net::Transport transport(*sockets.first, {.server_time = [] { return std::int64_t{0}; }});
    transport.key = kKey;
    transport.sid = kSid;
    net::StreamOrder order(transport);
    const auto frame = net::read_frame(datagram, keys, order, nullptr);
    if (frame.kind == net::FrameResult::Kind::message && !net::parse_object(frame.frame->text)) std::abort();
    return 0;
}

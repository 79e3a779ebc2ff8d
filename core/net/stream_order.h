#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/chunk_header.h"
#include "net/envelope.h"
#include "net/receive_base.h"

namespace net {

class Transport;

// Pieces of one split message received so far.
struct PartialMessage {
    int count = 0;                      // pieces announced
    std::map<int, std::string> pieces;  // index -> payload
    std::size_t bytes = 0;
};

// How a whole message reached the ordering step.
struct Arrival {
    Stream stream = Stream::personal;  // which stream tag the datagram carried
    bool pieced = false;               // reassembled from pieces
};

// Who this client is at the moment of delivery.
struct Who {
    std::string_view my_id;
    std::string_view table_id;  // empty when at no table
};

// Hands each stream's messages on strictly in counter order and once: early ones wait, missing
// ones are asked for again with "lost" requests (sealed at once and kept in the transport's
// request list for its checker to send), split ones are put back together first.
class StreamOrder {
public:
    // How far ahead of the next expected counter a stream may run before we stop buffering and
    // asking: the server never has more than this in flight per stream.
    static constexpr std::int64_t kWindow = 50;
    static constexpr std::size_t kMaxBuffered = 128;          // early messages, all streams together
    static constexpr std::size_t kMaxChunkBytes = 4u << 20;   // pieces held, all messages together

    explicit StreamOrder(Transport& transport);

    std::map<std::string, std::int64_t, std::less<>> counter_dic;  // E: next expected counter per stream
    std::map<std::string, std::int64_t, std::less<>> reqLose_dic;  // L: next counter not yet asked for
    std::map<std::int64_t, PartialMessage> chunk_dic;              // by personal-stream counter
    std::vector<receive_Base> zarfZakhireh;                        // early messages, any stream

    void dictionary_add(std::string_view key, std::int64_t value);  // E and L of a stream ("0": drops held pieces)
    // A handshake request (time or sync) renumbers the personal stream: it expects the reply under
    // the request's own counter, and a reply to any request sent before it is of the old stream.
    void rebase_personal(std::int64_t handshake_cc);
    void dictionary_dell(std::optional<std::string_view> t_id);     // forgets the stream and its early messages
    bool zarfzakhireh_Add(receive_Base message);                     // false when already held

    // A piece of a personal-stream message; the whole text once the last piece is in.
    std::optional<std::string> reassemble(const ChunkPiece& piece, Stream stream);

    using Handler = std::function<void(receive_Base&)>;
    // A parsed message that passed the dispatcher's gate. `text` is the whole decrypted JSON, kept
    // as the message's data. Calls `handle` for the message if it is its stream's turn and then for
    // every buffered successor, in counter order, before returning.
    void order(receive_Base message, std::string_view text, Arrival arrival, Who who, const Handler& handle) {
        order(std::move(message), std::string(text), arrival, who, handle);
    }
    // The same, taking the text over instead of copying it.
    void order(receive_Base message, std::string&& text, Arrival arrival, Who who, const Handler& handle);

    // Asks how far the table's stream has got ("my_t_c"); false when not following that table.
    bool my_table_counter_req(std::string_view table_id);
    // The "my_t_c" reply: asks for the tail of the table's stream we have not seen.
    void my_table_counter_res(std::string_view data);

    // What the request checker consults.
    std::optional<std::int64_t> expected(std::string_view stream) const;
    bool buffered(std::string_view stream, std::int64_t counter) const;
    // The piece (counter "/" index) is in, or its message no longer waits for pieces.
    bool piece_arrived(std::string_view chunk_info) const;

private:
    void acknowledge(const receive_Base& m, Who who);
    void deliver_run(receive_Base m, const Handler& handle);
    void request_messages(const std::string& stream, std::int64_t from, std::int64_t to, std::int64_t time);
    void request_piece(std::int64_t counter, int index, std::int64_t time);
    std::size_t chunk_bytes() const;
    // A personal message answering a request from before the last handshake: its counter is of the
    // stream that handshake ended, and handled it would stand in for (and drop) a message of this one.
    bool stale_reply(std::int64_t cc) const;
    std::int64_t personal_base_cc_ = 0;  // the last handshake request's counter; 0 before the first

    Transport& transport_;
};

}  // namespace net

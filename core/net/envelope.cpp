/*
 * Cuts a datagram text into stream tag, nonce, GCM tag and ciphertext, which start at characters
 * 0, 24, 48 and 72, and decrypts it. open_inbound picks the key by the stream tag and passes the
 * whole datagram to open_with_key, which decodes the three base64 parts and has gcm::open verify
 * them. The first step that fails sets the Drop.
 */
#include "net/envelope.h"

#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/gcm.h"

namespace net {

std::string_view describe(Drop why) {
    switch (why) {
        case Drop::too_short: return "datagram too short";
        case Drop::unknown_stream: return "datagram for an unknown stream";
        case Drop::no_key: return "datagram for a stream without a key";
        case Drop::bad_nonce: return "datagram nonce is not valid base64";
        case Drop::bad_body: return "datagram body is not valid base64";
        case Drop::bad_tag: return "datagram tag does not verify";
    }
    // Reached only by a value that is none of the enumerators.
    return "datagram dropped";
}

OpenResult open_with_key(std::string_view datagram, ByteView key, Stream stream) {
    // More than 72 characters keeps the substr offsets below in range and leaves at least one for
    // the body.
    if (datagram.size() <= kEnvelopeHeaderSize) return {std::nullopt, Drop::too_short};
    if (key.size() != gcm::kKeySize) return {std::nullopt, Drop::no_key};
    auto nonce = base64_decode(datagram.substr(kStreamTagSize, 24));
    // 24 base64 characters can hold 16, 17 or 18 bytes, so decoding alone does not prove the
    // length.
    if (!nonce || nonce->size() != gcm::kNonceSize) return {std::nullopt, Drop::bad_nonce};
    auto tag = base64_decode(datagram.substr(48, 24));
    auto body = base64_decode(datagram.substr(kEnvelopeHeaderSize));
    // An undecodable tag counts as bad_body; bad_tag is left for what gcm::open refuses.
    if (!tag || tag->size() != gcm::kTagSize || !body) return {std::nullopt, Drop::bad_body};
    auto text = gcm::open(key, *nonce, *body, *tag);
    if (!text) return {std::nullopt, Drop::bad_tag};
    strip_trailing_nuls(*text);
    return {Opened{stream, std::move(*text)}, Drop::too_short};
}

OpenResult open_inbound(std::string_view datagram, const InboundKeys& keys) {
    if (datagram.size() <= kEnvelopeHeaderSize) return {std::nullopt, Drop::too_short};
    const std::string_view tag = datagram.substr(0, kStreamTagSize);
    if (tag == keys.sid) return open_with_key(datagram, keys.key, Stream::personal);
    if (!keys.table_id.empty() && tag == keys.table_id) return open_with_key(datagram, keys.key_table, Stream::table);
    return {std::nullopt, Drop::unknown_stream};
}

}  // namespace net

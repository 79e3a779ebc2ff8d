#include "service/wire/seal.h"

#include <algorithm>

#include "net/aes256gcm.h"
#include "net/chunk_header.h"

namespace service {
namespace {

std::string seal_one(std::string_view plain, net::ByteView key, std::string_view tag) {
    return net::Aes256gcm::encrypt(plain, key, net::Aes256gcm::NewIv(), tag);
}

std::string header(std::int64_t counter, std::size_t index, std::size_t count, std::int64_t cc) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on chains of "literal" + string.
    std::string h(1, '#');
    h += std::to_string(counter);
    h += ',';
    h += std::to_string(index);
    h += ',';
    h += std::to_string(count);
    if (cc != 0) {
        h += ",cc";
        h += std::to_string(cc);
    }
    h += '#';
    return h;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<std::vector<std::string>> seal_message(std::string_view text, std::int64_t counter, std::int64_t cc,
                                                     net::ByteView key, std::string_view tag,
                                                     std::size_t max_datagram, bool may_split) {
    max_datagram = std::min(max_datagram, kMaxUdpPayload);
    std::vector<std::string> out;
    if (sealed_size(text.size()) <= max_datagram) {
        out.push_back(seal_one(text, key, tag));
        if (out.back().empty()) return std::nullopt;
        return out;
    }
    if (!may_split || max_datagram <= 72) return std::nullopt;

    // Room for a piece's header with three-digit index and count, whatever they turn out to be.
    const std::size_t plain_cap = (max_datagram - 72) / 4 * 3;
    const std::size_t header_cap = header(counter, 999, 999, cc).size();
    if (plain_cap <= header_cap + 4) return std::nullopt;
    const std::size_t payload_cap = plain_cap - header_cap;

    std::vector<std::string_view> slices;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = std::min(text.size(), pos + payload_cap);
        if (end < text.size()) {
            std::size_t cut = end;
            while (cut > pos && continuation(text[cut])) --cut;
            if (cut > pos) end = cut;  // a run of continuation bytes this long is not UTF-8 anyway
        }
        slices.push_back(text.substr(pos, end - pos));
        if (slices.size() > static_cast<std::size_t>(net::kMaxChunkCount)) return std::nullopt;
        pos = end;
    }
    if (slices.size() < 2) return std::nullopt;  // cannot happen: the whole text did not fit
    out.reserve(slices.size());
    std::string plain;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        plain = header(counter, i + 1, slices.size(), cc);
        plain += slices[i];
        out.push_back(seal_one(plain, key, tag));
        if (out.back().empty()) return std::nullopt;
    }
    return out;
}

}  // namespace service

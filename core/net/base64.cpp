/*
 * Converts between bytes and base64 text with OpenSSL's block functions, adding the strictness
 * they lack. Decoding checks length, alphabet, padding and unused bits first, and only then lets
 * EVP_DecodeBlock do the work.
 */
#include "net/base64.h"

#include <openssl/evp.h>

#include <array>
#include <climits>

namespace net {
namespace {

// Built at compile time. Everything outside the alphabet maps to -1, and that includes '='.
constexpr std::array<signed char, 256> make_table() {
    std::array<signed char, 256> t{};
    for (auto& v : t) v = -1;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}
constexpr auto kValue = make_table();

// The cast matters where char is signed: a byte above 0x7f would otherwise index before the table.
int value_of(char c) { return kValue[static_cast<unsigned char>(c)]; }

}  // namespace

std::string base64_encode(ByteView data) {
    if (data.empty()) return {};
    // Keeps the encoded length within int; larger input yields an empty text.
    if (data.size() > static_cast<std::size_t>(INT_MAX / 4 * 3)) return {};
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');  // EVP_EncodeBlock writes a final NUL
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                  static_cast<int>(data.size()));
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

std::optional<Bytes> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    if (text.empty()) return Bytes{};
    std::size_t pad = 0;
    if (text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t symbols = text.size() - pad;
    for (std::size_t i = 0; i < symbols; ++i)
        if (value_of(text[i]) < 0) return std::nullopt;
    // EVP_DecodeBlock would accept these; a strict decoder must not.
    if (pad == 1 && (value_of(text[symbols - 1]) & 0x03) != 0) return std::nullopt;
    // With two '=' the last symbol has 4 unused bits. In "QR==" R is 17, whose low bits are 1, so
    // it is refused.
    if (pad == 2 && (value_of(text[symbols - 1]) & 0x0f) != 0) return std::nullopt;

    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0 || static_cast<std::size_t>(n) < pad) return std::nullopt;
    out.resize(static_cast<std::size_t>(n) - pad);  // EVP counts the padding as zero bytes
    return out;
}

}  // namespace net

/*
 * Escapes text byte by byte for use inside JSON strings. The two escaping functions share
 * append_escape and copy through whatever it declines. jsonFormCheck deals with line feeds itself
 * first, and remove_new_line does no escaping.
 */
#include "net/json_text.h"

namespace net {
namespace {

// Escapes one byte as JSON does; false when it needs no escape.
bool append_escape(std::string& out, char c) {
    switch (c) {
        case '"': out += "\\\""; return true;
        case '\\': out += "\\\\"; return true;
        case '\b': out += "\\b"; return true;
        case '\f': out += "\\f"; return true;
        case '\n': out += "\\n"; return true;
        case '\r': out += "\\r"; return true;
        case '\t': out += "\\t"; return true;
        default: break;
    }
    // Unsigned, since a UTF-8 byte of 0x80 or more may be negative as a char and would then pass
    // for a control character.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20) return false;
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[u >> 4];
    out += kHex[u & 0xf];
    return true;
}

}  // namespace

void append_json_escaped(std::string& out, std::string_view text) {
    for (char c : text)
        if (!append_escape(out, c)) out += c;
}

std::string jsonFormCheck(std::string_view text, bool newLine) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        // Tested before append_escape, which would write JSON's own line feed escape and ignore
        // newLine.
        if (c == '\n') {
            if (newLine) out += "\\\\n";
        } else if (!append_escape(out, c)) {
            out += c;
        }
    }
    return out;
}

std::string remove_new_line(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

}  // namespace net

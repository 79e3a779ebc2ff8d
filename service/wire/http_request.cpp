/*
 * Turns the raw bytes of a connection into one HTTP request, a call for more bytes, or a refusal
 * with its status. Nothing is kept between calls: the caller passes what it has received so far,
 * and the parse starts again from the first byte. The header block is found first, then the
 * request line and headers are checked, and only then is the body length held against the limit
 * and the bytes at hand.
 */
#include "service/wire/http_request.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace service {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool is_token(std::string_view s) {
    if (s.empty()) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// A comma-separated header value holds `token` (case-insensitively).
bool has_token(std::string_view value, std::string_view token) {
    // Only the list items are lowered, so token must be given in lower case. "Keep-Alive, Upgrade"
    // is compared as "keep-alive", then as "upgrade".
    while (!value.empty()) {
        const auto comma = value.find(',');
        if (lower(trim(value.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

HttpRequestParse refused(int status) {
    HttpRequestParse r;
    r.state = HttpRequestParse::State::refused;
    r.status = status;
    return r;
}

}  // namespace

HttpRequestParse parse_http_request(std::string_view in, std::size_t max_body) {
    // Empty lines before a request are allowed (and skipped).
    std::size_t start = 0;
    while (in.substr(start, 2) == "\r\n") start += 2;
    const std::size_t end = in.find("\r\n\r\n", start);
    if (end == std::string_view::npos) {
        // More bytes are asked for only up to the header limit; otherwise headers that never end
        // would grow the caller's buffer without bound.
        if (in.size() - start > kMaxHeaderBytes) return refused(431);
        return {};
    }
    // A block can be whole and still too long, when its end came in the same read that passed the
    // limit.
    if (end - start > kMaxHeaderBytes) return refused(431);
    const std::string_view head = in.substr(start, end - start);

    HttpRequestParse out;
    HttpRequest& r = out.request;
    const std::size_t line_end = head.find("\r\n");
    const std::string_view line = head.substr(0, line_end);
    const std::size_t s1 = line.find(' ');
    // Exactly two spaces must split the line. For "GET /a?x=1 HTTP/1.1" s1 is 3 and s2 is 10, so
    // the target is the 6 characters from 4. With no first space s2 is npos as well, and one test
    // covers both.
    const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos) return refused(400);
    const std::string_view method = line.substr(0, s1), target = line.substr(s1 + 1, s2 - s1 - 1),
                           version = line.substr(s2 + 1);
    if (!is_token(method) || target.empty() || target.front() != '/') return refused(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return refused(400);
    if (std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return refused(400);
    r.method = std::string(method);
    const std::size_t q = target.find('?');
    // Decoded only after the split at "?", so an encoded "%3F" stays part of the path. The false
    // leaves "+" as it is.
    r.path = httplib::detail::decode_url(std::string(target.substr(0, q)), false);
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));

    bool close = false, keep_alive = false, expect_continue = false, have_length = false;
    std::size_t length = 0;
    std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
    while (!rest.empty()) {
        const std::size_t e = rest.find("\r\n");
        const std::string_view h = rest.substr(0, e);
        rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
        const std::size_t colon = h.find(':');
        if (colon == std::string_view::npos || !is_token(h.substr(0, colon))) return refused(400);  // folded lines too
        const std::string name = lower(h.substr(0, colon));
        const std::string_view value = trim(h.substr(colon + 1));
        if (name == "content-length") {
            // Twelve digits at most stay far inside 64 bits, so stoull below cannot throw.
            if (value.empty() || value.size() > 12 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return refused(400);
            const std::size_t n = std::stoull(std::string(value));
            // A repeated length is accepted only if it agrees; two different ones would leave the
            // end of the body in doubt.
            if (have_length && n != length) return refused(400);
            have_length = true;
            length = n;
        } else if (name == "transfer-encoding") {
            return refused(411);
        } else if (name == "content-type") {
            r.content_type = std::string(value);
        } else if (name == "connection") {
            close = close || has_token(value, "close");
            keep_alive = keep_alive || has_token(value, "keep-alive");
        } else if (name == "expect") {
            expect_continue = has_token(value, "100-continue");
        }
    }
    // HTTP/1.1 stays open unless told to close; HTTP/1.0 closes unless asked to stay. "close" wins
    // when both are named.
    r.keep_alive = version == "HTTP/1.1" ? !close : keep_alive && !close;
    // end is an offset into in, so empty lines skipped at the front are counted as consumed too.
    const std::size_t header_bytes = end + 4;
    // Decided before the body has arrived. With a limit of 4096, a length of 65536 still sets
    // consumed, while 65537 leaves it 0.
    if (length > max_body) {
        HttpRequestParse big = refused(413);
        // Read and drop a body not much over the limit, so the answer reaches a client still sending it.
        if (length <= 16 * max_body) big.consumed = header_bytes + length;
        return big;
    }
    if (in.size() < header_bytes + length) {
        HttpRequestParse more;
        more.send_continue = expect_continue;
        return more;
    }
    r.body = std::string(in.substr(header_bytes, length));
    out.state = HttpRequestParse::State::complete;
    out.consumed = header_bytes + length;
    return out;
}

}  // namespace service

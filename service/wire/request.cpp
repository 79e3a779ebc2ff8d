/*
 * Turns a client's JSON text into a Request, or into nullopt with an optional reason. The part is
 * read first because it chooses the rules: "lost" requests are told apart by the type of counter
 * and the presence of id, and the others need a cc, plus a t unless the part is "time". The parsed
 * object is moved into body last, after all fields have been read from it.
 */
#include "service/wire/request.h"

#include <charconv>

#include "net/chunk_header.h"
#include "service/wire/replay_window.h"

namespace service {
namespace {

std::optional<Request> fail(std::string* why, const char* what) {
    if (why) *why = what;
    return std::nullopt;
}

// from_chars stops at the first character it cannot use, so the end pointer must be checked too.
// For "3/1/2" the text after the first slash is "1/2", which stops at the second slash and is
// refused.
bool parse_whole(std::string_view s, std::int64_t& out) {
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc{} && p == end && !s.empty();
}

}  // namespace

std::optional<Request> parse_request(std::string_view text, std::string* why) {
    auto object = net::parse_object(text);
    if (!object) return fail(why, "not a JSON object");
    Request r;
    // The administrators' users count names its part by number ("part":0): it reads as "0".
    if (const auto p = object->find("part"); p != object->end() && p->is_number_unsigned() && p->get<std::uint64_t>() == 0)
        r.part = std::to_string(p->get<std::uint64_t>());
    else if (!net::field(*object, "part", r.part))
        return fail(why, "no part");
    if (r.part.empty() || r.part.size() > kMaxPartLength) return fail(why, "no part");
    const bool has_cc = object->contains("cc");
    const bool has_t = object->contains("t");

    if (r.part == "lost") {
        // Lost requests are named by a message counter, not a request counter, so a cc here marks
        // a malformed request and is not ignored.
        if (has_cc || has_t) return fail(why, "lost request with cc or t");
        const auto it = object->find("counter");
        if (it == object->end()) return fail(why, "lost request without counter");
        if (it->is_string()) {
            // This reference points into the object, which must therefore stay unmoved until the
            // pieces are read.
            const std::string& s = it->get_ref<const std::string&>();
            const auto slash = s.find('/');
            std::int64_t piece = 0;
            if (slash == std::string::npos || !parse_whole(std::string_view(s).substr(0, slash), r.counter) ||
                !parse_whole(std::string_view(s).substr(slash + 1), piece))
                return fail(why, "lost piece is not counter/index");
            // The range is checked while piece is still 64 bits wide, so the cast to int below
            // cannot cut it.
            if (r.counter < 1 || piece < 1 || piece > net::kMaxChunkCount) return fail(why, "lost piece out of range");
            if (object->contains("id")) return fail(why, "lost piece with a stream id");
            r.piece = static_cast<int>(piece);
            r.kind = Request::Kind::lost_piece;
        } else {
            if (!net::field(*object, "counter", r.counter) || r.counter < 1) return fail(why, "lost counter out of range");
            // Presence alone selects the table form: an empty or non-string id is refused and does
            // not fall back to the personal stream.
            if (object->contains("id")) {
                if (!net::field(*object, "id", r.table) || r.table.empty() || r.table.size() > kMaxStreamIdLength)
                    return fail(why, "lost stream id is not a table id");
                r.kind = Request::Kind::lost_table;
            } else {
                r.kind = Request::Kind::lost_message;
            }
        }
        r.body = std::move(*object);
        return r;
    }

    // The upper bound is the cycle of ReplayWindow, whose check() requires a cc in this range.
    if (!net::field(*object, "cc", r.cc) || r.cc < 1 || r.cc > ReplayWindow::kCycle)
        return fail(why, "cc missing or out of range");
    if (r.part == "time") {
        // A t sent with a time request is not read into r.t, though it stays in body.
        r.kind = Request::Kind::time;
    } else {
        if (!net::field(*object, "t", r.t)) return fail(why, "request without t");
        r.kind = Request::Kind::ordinary;
    }
    r.body = std::move(*object);
    return r;
}

}  // namespace service

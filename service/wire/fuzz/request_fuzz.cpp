// The request parser on any decrypted text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/wire/request.h"

// Each trap marks a broken promise of parse_request, so a change to its ranges must be made here
// too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (auto r = service::parse_request(text, &why)) {
        // What the parser promises its callers.
        if (r->part.empty() || r->part.size() > service::kMaxPartLength) __builtin_trap();
        // Only time and ordinary requests are held to a cc from 1 to 99999; for the lost kinds
        // nothing is checked about it.
        const bool needs_cc = r->kind == service::Request::Kind::time || r->kind == service::Request::Kind::ordinary;
        if (needs_cc && (r->cc < 1 || r->cc > 99999)) __builtin_trap();
        if (r->kind == service::Request::Kind::lost_piece && (r->piece < 1 || r->piece > 256)) __builtin_trap();
    } else if (why.empty()) {
        // A refusal that leaves why empty counts as a failure too.
        __builtin_trap();
    }
    return 0;
}

// The HTTPS server's request reader on any bytes a connection may bring.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/wire/http_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto r = service::parse_http_request(in, 4096);
    using S = service::HttpRequestParse::State;
    // What the server relies on: a whole request lies within what was received, its body within
    // the limit; a refusal names a status.
    if (r.state == S::complete && (r.consumed > size || r.request.body.size() > 4096 || r.request.method.empty()))
        __builtin_trap();
    if (r.state == S::refused && (r.status < 400 || r.status > 499)) __builtin_trap();
    if (r.state == S::need_more && size > service::kMaxHeaderBytes + 4096 + 64 && in.find("\r\n\r\n") == in.npos)
        __builtin_trap();
    return 0;
}

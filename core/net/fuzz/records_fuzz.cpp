// Record mapping from arbitrary text: the streaming reader and the tree reader agree on what is a
// JSON object and on every field, writing back is stable, and escaped user text stays valid JSON.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/core_replies.h"
#include "net/json_helper.h"
#include "net/json_text.h"
#include "net/receive_base.h"
#include "net/record.h"
#include "net/request.h"

namespace {

template <class T>
void check(std::string_view text) {
    const auto streamed = net::parse_record<T>(text);
    const auto tree = net::parse_object(text);
    if (streamed.has_value() != tree.has_value()) std::abort();
    if (!streamed) return;
    const std::string written = net::record_text(*streamed);
    if (written != net::record_text(net::record_from<T>(*tree))) std::abort();
    const auto again = net::parse_record<T>(written);
    if (!again || net::record_text(*again) != written) std::abort();
}

bool valid_utf8(const std::string& s) {
    try {
        (void)net::Json(s).dump();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check<net::receive_Base>(text);
    check<net::Sync>(text);
    (void)net::jsonHelper::FromJson<net::my_t_c>(text);

    if (valid_utf8(text)) {
        const auto request = net::Request().num("cc", 1).text("msg", text).str("raw", text).complete();
        const auto parsed = net::parse_object(request);
        if (!parsed || parsed->at("raw").get<std::string>() != text) std::abort();
        if (parsed->at("msg").get<std::string>().find('\n') != std::string::npos) std::abort();
    }
    return 0;
}

#include "service/wire/form_fields.h"

#include "net/base64.h"

namespace service {

std::optional<std::string> form_field(const FormFields& form, std::string_view name, bool& duplicate) {
    std::optional<std::string> v;
    for (const auto& [k, value] : form) {
        if (k != name) continue;
        if (v) duplicate = true;
        v = value;
    }
    return v;
}

std::string base64_field(std::string s) {
    for (char& c : s)
        if (c == ' ') c = '+';
    return s;
}

bool base64_of_size(const std::string& text, std::size_t min_bytes, std::size_t max_bytes) {
    // Checked before decoding, so an oversized field costs nothing.
    if (text.size() > (max_bytes + 2) / 3 * 4) return false;
    const auto b = net::base64_decode(text);
    return b && b->size() >= min_bytes && b->size() <= max_bytes;
}

}  // namespace service

#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

// A URL-decoded HTML form, in the order its fields arrived.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// The field named `name`, at most once: nullopt when absent, `duplicate` set when repeated.
std::optional<std::string> form_field(const FormFields& form, std::string_view name, bool& duplicate);

// A "+" sent unencoded arrives as a space; base64 has no spaces, so this is safe to undo.
std::string base64_field(std::string s);

// Base64 text of between `min_bytes` and `max_bytes` bytes (after base64_field).
bool base64_of_size(const std::string& text, std::size_t min_bytes, std::size_t max_bytes);

template <class T>
bool whole_number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && !s.empty();
}

}  // namespace service

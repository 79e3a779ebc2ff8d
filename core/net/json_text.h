#pragma once

#include <string>
#include <string_view>

namespace net {

// User text for insertion between the double quotes of a request. A line feed becomes backslash,
// backslash, "n" when newLine is true (the received value then holds backslash + "n", as the forms'
// fields store it) and is dropped otherwise. Other control characters are escaped as JSON escapes
// them, so the request stays valid JSON. Chat text keeps its line breaks as JSON's own escape
// (append_json_escaped): what arrives is what was typed, shown as it is.
std::string jsonFormCheck(std::string_view text, bool newLine);

std::string remove_new_line(std::string_view text);

// Appends `text` as the inside of a JSON string (quotes not included). Input is UTF-8.
void append_json_escaped(std::string& out, std::string_view text);

}  // namespace net

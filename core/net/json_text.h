#pragma once

#include <string>
#include <string_view>

namespace net {

// User text for insertion between the double quotes of a request. A line feed becomes backslash,
// backslash, "n" when newLine is true (the received value then holds backslash + "n", which
// json_to_msg turns back into a line break) and is dropped otherwise. Other control characters
// are escaped as JSON escapes them, so the request stays valid JSON.
std::string jsonFormCheck(std::string_view text, bool newLine);

// Received chat text for display: backslash + "n" is a line break, a backslash with any other
// character (or at the end) yields nothing.
std::string json_to_msg(std::string_view text);

std::string remove_new_line(std::string_view text);

// Appends `text` as the inside of a JSON string (quotes not included). Input is UTF-8.
void append_json_escaped(std::string& out, std::string_view text);

}  // namespace net

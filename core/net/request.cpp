/*
 * Builds a JSON object by appending to one string: begin writes the separator and the key, and its
 * caller must then add exactly one value.
 */
#include "net/request.h"

#include "net/json_text.h"

namespace net {

void Request::begin(std::string_view key) {
    // body_ starts as "{", so a longer text already holds a pair.
    if (body_.size() > 1) body_ += ',';
    body_ += '"';
    append_json_escaped(body_, key);
    body_ += "\":";
}

Request& Request::str(std::string_view key, std::string_view value) {
    begin(key);
    body_ += '"';
    append_json_escaped(body_, value);
    body_ += '"';
    return *this;
}

Request& Request::text(std::string_view key, std::string_view user_text, bool newLine) {
    begin(key);
    body_ += '"';
    body_ += jsonFormCheck(user_text, newLine);
    body_ += '"';
    return *this;
}

Request& Request::raw(std::string_view key, std::string_view json_value) {
    begin(key);
    body_ += json_value;
    return *this;
}

}  // namespace net

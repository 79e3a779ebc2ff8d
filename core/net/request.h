#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace net {

// Writes a request as the compact key sequence the server reads: keys in the order written,
// numbers bare, strings quoted and escaped.
//
//   Request().num("cc", cc).str("part", "sync").open()       // {"cc":7,"part":"sync"   (transport adds "t")
//   Request().num("cc", cc).str("part", "time").complete()   // {"cc":7,"part":"time"}
//   Request().num("cc", cc).text("msg", typed, true)...      // user text goes through jsonFormCheck
class Request {
public:
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    Request& num(std::string_view key, T value) {
        begin(key);
        body_ += std::to_string(value);
        return *this;
    }

    Request& str(std::string_view key, std::string_view value);

    // User-typed text: escaped by jsonFormCheck (newLine keeps line breaks as backslash + "n").
    Request& text(std::string_view key, std::string_view user_text, bool newLine = true);

    // A value that is already JSON text (an object, an array, true/false).
    Request& raw(std::string_view key, std::string_view json_value);

    // Without the closing brace: the transport appends ,"t":<ms>}.
    std::string open() const& { return body_; }
    std::string open() && { return std::move(body_); }
    std::string complete() const& { return body_ + '}'; }
    std::string complete() && {
        body_ += '}';
        return std::move(body_);
    }

private:
    void begin(std::string_view key);

    std::string body_ = "{";
};

}  // namespace net

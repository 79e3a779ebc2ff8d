#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace service {

// One HTTP/1.x request as the HTTPS server hands it to its routes.
struct HttpRequest {
    std::string method;
    std::string path;   // decoded, without the query
    std::string query;  // as sent, after "?"
    std::string content_type;
    std::string body;
    std::string remote;  // the peer's address
    bool keep_alive = true;
};

// Reads a request from the bytes received so far on a connection: complete (with how many bytes it
// took), more needed, or refused with the status to answer before closing. Only Content-Length
// bodies are taken; requests are small forms.
struct HttpRequestParse {
    enum class State { need_more, complete, refused };
    State state = State::need_more;
    int status = 0;              // when refused
    bool send_continue = false;  // the client waits for "100 Continue" before it sends the body
    std::size_t consumed = 0;    // when complete: the request's bytes; when refused with 413: the
                                 // bytes to read and drop first (0: close at once)
    HttpRequest request;
};

inline constexpr std::size_t kMaxHeaderBytes = 16384;

HttpRequestParse parse_http_request(std::string_view received, std::size_t max_body);

}  // namespace service

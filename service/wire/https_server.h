#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/http_res.h"
#include "service/config.h"
#include "service/wire/certificate.h"
#include "service/wire/form_fields.h"
#include "service/wire/limit_log.h"

namespace service {

struct HttpReply {
    int status = 200;
    net::http_res body;
};

// A POST of an URL-encoded form, answered with an `http_res` record; `remote` is the peer address.
using FormHandler = std::function<HttpReply(const FormFields& form, const std::string& remote)>;

// A small HTML page of the service's own (the links in its mail).
struct PageReply {
    int status = 200;
    std::string html;
};
using PageHandler = std::function<PageReply(const FormFields& fields)>;

// A route's own JSON record, for answers that are more than an `http_res`.
struct RecordReply {
    int status = 200;
    std::string json;
};
// POST /NAME followed by a number of 1 to 18 decimal digits; anything else after the name is not found.
using NumberedHandler = std::function<RecordReply(std::int64_t number)>;

struct HttpsRoutes {
    std::vector<std::pair<std::string, FormHandler>> forms;       // POST /NAME
    std::vector<std::pair<std::string, PageHandler>> get_pages;   // GET /NAME (fields from the query)
    std::vector<std::pair<std::string, PageHandler>> post_pages;  // POST /NAME (fields from the form)
    std::vector<std::pair<std::string, NumberedHandler>> numbered;  // POST /NAME<digits>
};

// The HTTPS side: the routes given, and a clear error record (`http_res` with result 1) for
// everything else. Many connections, slow or idle ones included, are served without holding a
// worker each: one thread moves every connection's bytes, a request must be whole within a
// deadline, an address may hold only so many connections, and whole requests wait for a worker.
class HttpsServer {
public:
    HttpsServer(const Identity& identity, const Limits& limits, LimitLog& limit_log, LogFn log, HttpsRoutes routes);
    ~HttpsServer();

    int bind(const std::string& host, int port);  // returns the bound port; throws std::runtime_error
    void start();                                 // serves on a thread of its own
    void stop();

    struct Impl;  // named here for the helpers of its own file

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace service

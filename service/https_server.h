#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/appup.h"
#include "service/certificate.h"
#include "service/config.h"
#include "service/limit_log.h"

namespace service {

// The HTTPS side: "appup", and a clear error record (`http_res` with result 1) for everything else.
class HttpsServer {
public:
    using Appup = std::function<HttpReply(const FormFields&)>;

    HttpsServer(const Identity& identity, const Limits& limits, LimitLog& limit_log, LogFn log, Appup appup);
    ~HttpsServer();

    int bind(const std::string& host, int port);  // returns the bound port; throws std::runtime_error
    void start();                                 // serves on a thread of its own
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace service

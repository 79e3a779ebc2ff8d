#include "service/wire/https_server.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "service/wire/bounded_task_queue.h"

namespace service {
namespace {

constexpr int kTimeoutSeconds = 5;

void answer(httplib::Response& res, const HttpReply& r) {
    res.status = r.status;
    res.set_content(net::record_text(r.body), "application/json");
}

// Pages hold single-use tokens: never cached, framed, or named in a Referer.
void show(httplib::Response& res, const PageReply& page) {
    res.status = page.status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
                   "base-uri 'none'");
    res.set_content(page.html, "text/html; charset=utf-8");
}

HttpReply error_record(int status, std::string data) {
    HttpReply r;
    r.status = status;
    r.body.res = 1;
    r.body.data = std::move(data);
    return r;
}

}  // namespace

struct HttpsServer::Impl {
    httplib::SSLServer server;
    std::thread thread;
    std::atomic<bool> finished{false};
    Impl(const Identity& id) : server(id.cert.get(), id.key.get()) {}
};

HttpsServer::HttpsServer(const Identity& identity, const Limits& limits, LimitLog& limit_log, LogFn log,
                         HttpsRoutes routes)
    : impl_(std::make_unique<Impl>(identity)) {
    auto& s = impl_->server;
    if (!s.is_valid()) throw std::runtime_error("cannot set up TLS with the service certificate");
    SSL_CTX_set_min_proto_version(s.ssl_context(), TLS1_2_VERSION);

    const std::size_t threads = limits.https_threads, queued = limits.https_queue;
    LimitLog* ll = &limit_log;
    s.new_task_queue = [threads, queued, ll] {
        return new BoundedTaskQueue(threads, queued, [ll, queued] { ll->hit(Limit::https_queue, queued); });
    };
    s.set_payload_max_length(limits.https_body_bytes);
    s.set_read_timeout(kTimeoutSeconds, 0);
    s.set_write_timeout(kTimeoutSeconds, 0);
    s.set_keep_alive_timeout(kTimeoutSeconds);
    s.set_keep_alive_max_count(100);

    auto is_form = [](const httplib::Request& req) {
        return req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
    };
    auto fields_of = [](const httplib::Request& req) {
        FormFields form;
        for (const auto& [k, v] : req.params) form.emplace_back(k, v);
        return form;
    };
    // Plain loops: clang 14 cannot capture structured bindings.
    for (const auto& route : routes.forms) {
        const FormHandler handler = route.second;
        s.Post("/" + route.first, [handler, is_form, fields_of](const httplib::Request& req, httplib::Response& res) {
            if (!is_form(req)) {
                answer(res, error_record(415, "form expected"));
                return;
            }
            answer(res, handler(fields_of(req), req.remote_addr));
        });
    }
    for (const auto& route : routes.get_pages) {
        const PageHandler handler = route.second;
        s.Get("/" + route.first, [handler, fields_of](const httplib::Request& req, httplib::Response& res) {
            show(res, handler(fields_of(req)));
        });
    }
    for (const auto& route : routes.post_pages) {
        const PageHandler handler = route.second;
        s.Post("/" + route.first, [handler, is_form, fields_of](const httplib::Request& req, httplib::Response& res) {
            if (!is_form(req)) {
                show(res, PageReply{415, "<!doctype html><title>Kestrelo</title><p>A form was expected.</p>"});
                return;
            }
            show(res, handler(fields_of(req)));
        });
    }
    for (const auto& route : routes.numbered) {
        const NumberedHandler handler = route.second;
        // Route names are plain words; the number is all that may follow them.
        s.Post("/" + route.first + "([0-9]{1,18})", [handler](const httplib::Request& req, httplib::Response& res) {
            const RecordReply r = handler(std::stoll(req.matches[1].str()));
            res.status = r.status;
            res.set_content(r.json, "application/json");
        });
    }
    // Also called for our own error replies, which already carry their record.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        answer(res, error_record(res.status, res.status == 404 ? "unknown endpoint" : "request refused"));
    });
    s.set_exception_handler([log](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        if (log) log("HTTPS " + req.path + " failed: " + what);
        answer(res, error_record(500, "server error"));
    });
}

HttpsServer::~HttpsServer() { stop(); }

int HttpsServer::bind(const std::string& host, int port) {
    auto& s = impl_->server;
    if (port == 0) {
        const int p = s.bind_to_any_port(host);
        if (p <= 0) throw std::runtime_error("cannot bind HTTPS on " + host);
        return p;
    }
    if (!s.bind_to_port(host, port)) throw std::runtime_error("cannot bind HTTPS on " + host + ":" + std::to_string(port));
    return port;
}

void HttpsServer::start() {
    impl_->thread = std::thread([this] {
        impl_->server.listen_after_bind();
        impl_->finished = true;
    });
    // httplib's stop() does nothing until the listening loop runs: a stop right after start would
    // otherwise leave that loop waiting in accept() for ever.
    while (!impl_->server.is_running() && !impl_->finished) std::this_thread::yield();
}

void HttpsServer::stop() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace service

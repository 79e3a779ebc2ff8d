#pragma once

#include <coroutine>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "routine.h"

namespace engine {

struct HttpReply {
    bool network_error = false;  // no HTTP answer: refused, timed out, or a certificate that failed
    long status = 0;             // HTTP status when there was an answer
    std::string body;
    std::string error;  // libcurl's words for a network error (for the log)
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// One request in flight; the client fills `reply` when it ends.
struct HttpCall {
    bool done = false;
    bool cancelled = false;
    HttpReply reply;
};

// co_await http.post_form(...) inside a routine gives the HttpReply.
class HttpPending {
public:
    explicit HttpPending(std::shared_ptr<HttpCall> c) : call_(std::move(c)) {}
    bool await_ready() const noexcept { return call_->done; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    HttpReply await_resume() const { return call_->reply; }
    const std::shared_ptr<HttpCall>& call() const { return call_; }

private:
    std::shared_ptr<HttpCall> call_;
};

// HTTPS on libcurl's multi interface, driven by a thread of its own (the TCP and TLS round trips do
// not wait for frames); finished requests are handed to their routines by poll() once per frame on
// the main thread, so no request ever blocks a frame. Certificate chain and host name are always
// checked; an optional public-key pin ("sha256//BASE64") must match as well.
class HttpClient {
public:
    struct Options {
        std::string ca_file;     // extra trust anchor (a self-signed service certificate); empty: system CAs
        std::string pinned_key;  // libcurl pin syntax; empty: no pin
        long connect_timeout_ms = 10000;
        long timeout_ms = 20000;
        // A stand-in base address whose real one, with its trust anchor and pin, is told later by
        // late_base_ready() (the built-in service starts while the window loads). Requests under it
        // wait on the transfer thread until then; a frame never waits for them.
        std::string late_base;
    };

    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // POST an URL-encoded form. Fields keep their order.
    HttpPending post_form(const std::string& url, const FormFields& fields);

    void poll();              // once per frame: hands finished requests to their callers
    void wait_io(int max_ms);  // block until a request has finished or max_ms (tests, headless idle)
    // Ends every transfer and closes the connections kept open (before quitting: a server need not
    // wait for them to time out). Requests still under way end as network errors; later ones fail
    // at once.
    void stop();
    std::size_t in_flight() const;

    // From any thread: the real address behind the stand-in base ("https://HOST:PORT/"), its trust
    // anchor and pin; or, with an empty base_url, that there is none (the requests under the
    // stand-in, waiting and later, end as network errors with `error` as their words).
    void late_base_ready(const std::string& base_url, const std::string& ca_file, const std::string& pinned_key,
                         const std::string& error = {});

    static std::string form_encode(const FormFields& fields);

private:
    struct Impl;
    Options options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

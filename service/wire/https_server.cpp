/*
 * Serves HTTPS with one loop thread for the socket and TLS work and a pool of workers for the
 * route handlers. An accepted socket becomes a Connection, which reads until parse_http_request
 * has a whole request, posts it to the pool, and gets the Response posted back to the loop for
 * writing. The connection counters have no lock: while the server runs they belong to the loop's
 * thread, and stop joins that thread before it touches them. bind must come before start.
 */
#include "service/wire/https_server.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "service/wire/http_request.h"

namespace service {
namespace {

using asio::ip::tcp;

constexpr std::size_t kMaxRequestsPerConnection = 100;
constexpr auto kShutdownDeadline = std::chrono::seconds(1);

struct Response {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

Response record(const HttpReply& r) {
    return Response{r.status, "application/json", net::record_text(r.body), {}};
}

// res is 1 in the error answers made here, whatever the HTTP status, so a client can tell failure
// from the record alone.
HttpReply error_record(int status, std::string data) {
    HttpReply r;
    r.status = status;
    r.body.res = 1;
    r.body.data = std::move(data);
    return r;
}

// Pages hold single-use tokens: never cached, framed, or named in a Referer.
Response page(const PageReply& p) {
    return Response{p.status,
                    "text/html; charset=utf-8",
                    p.html,
                    {{"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"X-Frame-Options", "DENY"},
                     {"Content-Security-Policy",
                      "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
                      "base-uri 'none'"}}};
}

const char* reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 408: return "Request Timeout";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// The length is taken from the body itself, which is what lets a client find the end of the answer
// on a connection that stays open.
std::string serialise(const Response& r, bool keep_alive) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    out += "Content-Type: " + r.content_type + "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return out + r.body;
}

// Fields of a query text or an URL-encoded body, decoded as every HTTP library here decodes them.
void add_fields(const std::string& text, FormFields& out) {
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    // Appended, not replaced: when route adds the query first and the body second, a name present
    // in both appears twice, the query's value first.
    for (auto& [k, v] : params) out.emplace_back(k, v);
}

// Matched as a prefix, so a parameter such as "; charset=utf-8" after the type does no harm.
bool is_form(const HttpRequest& r) { return r.content_type.rfind("application/x-www-form-urlencoded", 0) == 0; }

// Handlers run here, never on the thread that moves bytes: a slow one (a password hash, a mail)
// holds a worker, not the connections.
class WorkerPool {
public:
    // threads_ is the last member, so the mutex, the queue and the flag exist before the first
    // worker runs.
    WorkerPool(std::size_t threads, std::size_t max_queued) : max_(max_queued) {
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }
    ~WorkerPool() { stop(); }
    bool post(std::function<void()> job) {
        {
            std::lock_guard lock(mu_);
            // Counts waiting jobs only, not those already running. On false the job is destroyed
            // unrun, and the caller has to answer in its place.
            if (stopping_ || jobs_.size() >= max_) return false;
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }
    // Lets the running jobs finish and drops the waiting ones.
    void stop() {
        {
            std::lock_guard lock(mu_);
            stopping_ = true;
            // Dropping a job also releases the connection it holds, so HttpsServer::stop joins the
            // loop's thread before it gets here.
            jobs_.clear();
        }
        ready_.notify_all();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

private:
    void work() {
        for (;;) {
            // Declared inside the loop so that a finished job, and whatever it captured, is gone
            // before the worker waits again.
            std::function<void()> job;
            {
                std::unique_lock lock(mu_);
                ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                // Tested before the queue is looked at, so no further job starts once stopping is
                // set.
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Run without the lock, so other workers can take jobs and the loop can post while
            // this one is slow.
            job();
        }
    }
    std::size_t max_;
    std::mutex mu_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// One thread moves the bytes of every connection (TLS included) without waiting on any of them; a
// connection has a deadline for each request, from when it is awaited to when it is whole, so a
// slow or silent client loses its connection instead of holding anything; an address may hold only
// so many connections, and the service only so many in all.
class Connection;
}  // namespace

// State shared by the loop and the workers. The order of members matters when it is destroyed: the
// pool goes before io, so workers are joined while the loop object they post to still exists.
struct HttpsServer::Impl {
    // Declared before the I/O objects: connections still queued in the loop count themselves off
    // here when the loop is destroyed.
    std::unordered_map<std::string, std::size_t> per_address;
    std::size_t open = 0;
    std::unordered_set<Connection*> live;

    HttpsRoutes routes;
    LimitLog& limit_log;
    LogFn log;
    std::size_t body_bytes, max_connections, max_per_address, queue_max;
    std::chrono::milliseconds request_deadline;

    // The hint of 1 says that a single thread runs this loop, which start and stop keep to.
    asio::io_context io{1};
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    WorkerPool pool;
    std::thread thread;
    std::atomic<bool> running{false};

    Impl(const Identity& id, const Limits& l, LimitLog& ll, LogFn lg, HttpsRoutes r)
        : routes(std::move(r)),
          limit_log(ll),
          log(std::move(lg)),
          body_bytes(l.https_body_bytes),
          max_connections(l.https_connections),
          max_per_address(l.https_per_address),
          queue_max(l.https_queue),
          request_deadline(l.https_request_ms),
          pool(l.https_threads, l.https_queue) {
        SSL_CTX* ctx = tls.native_handle();
        // The certificate and key must also belong together; a mismatch throws here, at
        // construction, instead of failing each handshake later.
        if (SSL_CTX_use_certificate(ctx, id.cert.get()) != 1 || SSL_CTX_use_PrivateKey(ctx, id.key.get()) != 1 ||
            SSL_CTX_check_private_key(ctx) != 1)
            throw std::runtime_error("cannot set up TLS with the service certificate");
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        // Without this a TLS 1.2 client could ask for new handshakes on an open connection, each
        // costing work on the one loop thread.
        SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
    }

    void accept();
    Response route(const HttpRequest& r) const;
};

namespace {

// One client's connection, doing one thing at a time: handshake, then read, handle and write in
// turn, with the deadline timer beside it. Each pending operation holds a shared pointer to it, so
// it is destroyed when the last of them has ended; nobody else owns it.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpsServer::Impl& server, tcp::socket socket, std::string address)
        : server_(server), stream_(std::move(socket), server.tls), deadline_(server.io), address_(std::move(address)) {
        // Only live is entered here. accept has already raised the two counters, and the
        // destructor takes back all three.
        server_.live.insert(this);
    }

    ~Connection() {
        auto it = server_.per_address.find(address_);
        // An entry is erased at zero, so the map does not grow with each address ever seen.
        if (it != server_.per_address.end() && --it->second == 0) server_.per_address.erase(it);
        --server_.open;
        server_.live.erase(this);
    }

    void close() {
        asio::error_code ec;
        // Cancelling the timer and closing the socket make the pending operations end with errors,
        // which releases their references. The object may therefore outlive this call. Closing
        // twice does no harm, as the error is ignored.
        deadline_.cancel();
        stream_.lowest_layer().close(ec);
    }

    // Separate from the constructor because shared_from_this works only once a shared pointer owns
    // the object.
    void start() {
        asio::error_code ec;
        stream_.lowest_layer().set_option(tcp::no_delay(true), ec);
        // Not armed again after the handshake, so this one deadline covers the handshake and the
        // first request together.
        arm(server_.request_deadline);
        stream_.async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](const asio::error_code& e) {
            if (e) return self->close();
            self->read();
        });
    }

private:
    // A deadline passed closes the socket: whatever waits on it ends with an error.
    void arm(std::chrono::milliseconds after) {
        // Setting a new expiry aborts the wait before it. That old wait then sees
        // operation_aborted and leaves the connection open, so arm can simply be called again for
        // the next phase.
        deadline_.expires_after(after);
        deadline_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec != asio::error::operation_aborted) self->close();
        });
    }

    void read() {
        // The count includes the header bytes, which are still in in_. With 5200 to drop and 1200
        // received, 4000 remain and another read is started; at 0 the refusal goes out.
        if (discard_ > 0) {
            // A body over the limit, read and dropped before the refusal.
            const std::size_t n = std::min(discard_, in_.size());
            in_.erase(0, n);
            discard_ -= n;
            if (discard_ > 0) return receive();
            return respond(record(error_record(413, "request refused")), false);
        }
        // Parsed from the start of in_ after each read, so in_ must keep the request's bytes until
        // it is whole.
        HttpRequestParse parsed = parse_http_request(in_, server_.body_bytes);
        switch (parsed.state) {
            case HttpRequestParse::State::need_more:
                if (parsed.send_continue && !continue_sent_) {
                    // The parser asks for the continue line on each call while the body is short;
                    // the flag lets it go out once per request.
                    continue_sent_ = true;
                    // Static because asio does not copy the buffer: the bytes must last until the
                    // write has ended.
                    static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                    asio::async_write(stream_, asio::buffer(kContinue),
                                      [self = shared_from_this()](const asio::error_code& e, std::size_t) {
                                          if (e) return self->close();
                                          self->receive();
                                      });
                    return;
                }
                return receive();
            case HttpRequestParse::State::refused:
                if (parsed.status == 413 && parsed.consumed > 0) {
                    // Calling read again makes the drop branch at its top work on what is already
                    // in in_.
                    discard_ = parsed.consumed;
                    return read();
                }
                return respond(record(error_record(parsed.status, "request refused")), false);
            case HttpRequestParse::State::complete: break;
        }
        HttpRequest request = std::move(parsed.request);
        request.remote = address_;
        // Bytes after this request belong to the next one and stay in in_ until the answer has
        // been written.
        in_.erase(0, parsed.consumed);
        continue_sent_ = false;
        // served_ is raised before the test, so the 99th request can still keep the connection and
        // the 100th is answered with close.
        const bool keep_alive = request.keep_alive && ++served_ < kMaxRequestsPerConnection;
        deadline_.cancel();  // the handler's time is not the client's
        auto self = shared_from_this();
        // From here until the answer is posted there is no read and no timer: the job alone keeps
        // the connection alive.
        const bool queued = server_.pool.post([self, request = std::move(request), keep_alive]() mutable {
            Response r = self->server_.route(request);
            // Taken before the post below, which moves self away and leaves it empty.
            auto& io = self->server_.io;
            // The last reference goes back with the answer: a connection ends on the loop's thread.
            asio::post(io, [self = std::move(self), r = std::move(r), keep_alive] { self->respond(r, keep_alive); });
        });
        // Still on the loop's thread, so the refusal is written directly. The local self has kept
        // the connection alive although the rejected job is gone.
        if (!queued) {
            server_.limit_log.hit(Limit::https_queue, server_.queue_max);
            respond(record(error_record(503, "busy, try again")), false);
        }
    }

    void receive() {
        // A new read starts only after the bytes of the last one were copied to in_, so one chunk_
        // per connection is enough.
        stream_.async_read_some(asio::buffer(chunk_), [self = shared_from_this()](const asio::error_code& e, std::size_t n) {
            if (e) return self->close();
            self->in_.append(self->chunk_.data(), n);
            self->read();
        });
    }

    void respond(const Response& r, bool keep_alive) {
        // Kept in a member since the buffer must outlive the asynchronous write; only one answer
        // is under way at a time.
        out_ = serialise(r, keep_alive);
        // The write has a deadline of its own, so a client that does not take its answer loses the
        // connection.
        arm(server_.request_deadline);
        asio::async_write(stream_, asio::buffer(out_), [self = shared_from_this(), keep_alive](const asio::error_code& e, std::size_t) {
            if (e) return self->close();
            if (keep_alive) {
                self->arm(self->server_.request_deadline);
                // read and not receive, because in_ may already hold the whole next request and no
                // more bytes might come.
                self->read();
                return;
            }
            // The TLS shutdown waits for the peer's part of the goodbye; the short deadline ends
            // the wait if it never comes.
            self->arm(std::chrono::duration_cast<std::chrono::milliseconds>(kShutdownDeadline));
            self->stream_.async_shutdown([self](const asio::error_code&) { self->close(); });
        });
    }

    HttpsServer::Impl& server_;
    asio::ssl::stream<tcp::socket> stream_;
    asio::steady_timer deadline_;
    std::string address_;
    std::string in_, out_;
    std::array<char, 16384> chunk_{};
    std::size_t discard_ = 0;
    bool continue_sent_ = false;
    std::size_t served_ = 0;
};

}  // namespace

void HttpsServer::Impl::accept() {
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        // The acceptor was closed: returning without a new accept ends the chain. Other errors
        // fall through to the next accept.
        if (ec == asio::error::operation_aborted) return;
        if (!ec) {
            asio::error_code e;
            const auto peer = socket.remote_endpoint(e);
            const std::string address = e ? std::string() : peer.address().to_string();
            // Creates a zero entry for a new address. The refusal branch must erase it again, or
            // refused addresses would pile up in the map.
            std::size_t& mine = per_address[address];
            if (e || open >= max_connections || mine >= max_per_address) {
                // Closed at once: it costs nothing beyond the accept.
                if (open >= max_connections) limit_log.hit(Limit::https_connections, max_connections);
                else if (!e) limit_log.hit(Limit::https_per_address, max_per_address);
                if (mine == 0) per_address.erase(address);
                socket.close(e);
            } else {
                // Counted before the Connection exists, because its destructor counts off. The
                // shared pointer made here is temporary; the handlers set up by start keep the
                // object.
                ++mine;
                ++open;
                std::make_shared<Connection>(*this, std::move(socket), address)->start();
            }
        }
        accept();
    });
}

// Runs on several workers at once, so it only reads the Impl, and handlers must bear being called
// in parallel. A path is tried against forms, then post_pages, then numbered, and the first match
// answers. Nothing is thrown to the worker from a handler: failures are logged and become a 500.
Response HttpsServer::Impl::route(const HttpRequest& r) const {
    try {
        FormFields fields;
        add_fields(r.query, fields);
        if (r.method == "POST") {
            for (const auto& [name, handler] : routes.forms) {
                if (r.path != "/" + name) continue;
                if (!is_form(r)) return record(error_record(415, "form expected"));
                add_fields(r.body, fields);
                return record(handler(fields, r.remote));
            }
            for (const auto& [name, handler] : routes.post_pages) {
                if (r.path != "/" + name) continue;
                if (!is_form(r))
                    return page(PageReply{415, "<!doctype html><title>Kestrelo</title><p>A form was expected.</p>"});
                add_fields(r.body, fields);
                return page(handler(fields));
            }
            // Route names are plain words; a number of 1 to 18 decimal digits is all that may follow them.
            for (const auto& [name, handler] : routes.numbered) {
                const std::string prefix = "/" + name;
                // No match moves on to the next name instead of ending in 404, since one name may
                // be the start of another.
                if (r.path.rfind(prefix, 0) != 0) continue;
                const std::string digits = r.path.substr(prefix.size());
                // For a name "item", "/item42" gives 42, while "/item" and "/item4x" do not match.
                // Eighteen digits stay below the 64-bit maximum of about 9.2 times 10 to the 18th,
                // so stoll cannot overflow.
                if (digits.empty() || digits.size() > 18 ||
                    digits.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                const RecordReply reply = handler(std::stoll(digits));
                return Response{reply.status, "application/json", reply.json, {}};
            }
        } else if (r.method == "GET") {
            for (const auto& [name, handler] : routes.get_pages)
                if (r.path == "/" + name) return page(handler(fields));
        }
        // Reached for unmatched paths and for methods other than GET and POST alike.
        return record(error_record(404, "unknown endpoint"));
    } catch (const std::exception& e) {
        if (log) log("HTTPS " + r.path + " failed: " + e.what());
    } catch (...) {
        if (log) log("HTTPS " + r.path + " failed: unknown error");
    }
    return record(error_record(500, "server error"));
}

HttpsServer::HttpsServer(const Identity& identity, const Limits& limits, LimitLog& limit_log, LogFn log,
                         HttpsRoutes routes)
    : impl_(std::make_unique<Impl>(identity, limits, limit_log, std::move(log), std::move(routes))) {}

HttpsServer::~HttpsServer() { stop(); }

int HttpsServer::bind(const std::string& host, int port) {
    asio::error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    if (ec) throw std::runtime_error("bad HTTPS address " + host + ": " + ec.message());
    const tcp::endpoint local(address, static_cast<unsigned short>(port));
    auto& a = impl_->acceptor;
    // Each step runs only if the ones before it succeeded, so ec still holds the first error when
    // it is reported.
    a.open(local.protocol(), ec);
    if (!ec) a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a.bind(local, ec);
    // Already listening after bind, so clients can queue in the system before start begins to
    // accept them.
    if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) throw std::runtime_error("cannot bind HTTPS on " + host + ":" + std::to_string(port) + ": " + ec.message());
    // Read back from the socket: with port 0 the system picks a free one.
    return a.local_endpoint().port();
}

void HttpsServer::start() {
    if (impl_->running.exchange(true)) return;
    // The accept is queued before the thread runs the loop; a loop with nothing to wait for would
    // return at once.
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

void HttpsServer::stop() {
    // A second call, or one without a start, does nothing here; the workers are then joined by the
    // pool's destructor.
    if (!impl_->running.exchange(false)) return;
    // Connections kept alive or half sent end now: nobody waits for them.
    impl_->io.stop();
    // After this join the loop's data belongs to the calling thread, so the steps below may use it
    // without a lock.
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->pool.stop();
    // Whatever the connections were waiting for ends with an error, here, and they go.
    asio::error_code ec;
    impl_->acceptor.close(ec);
    // Walks a copy, since a connection's destructor erases itself from live.
    for (Connection* c : std::vector<Connection*>(impl_->live.begin(), impl_->live.end())) c->close();
    // A stopped loop runs nothing until it is restarted. poll then runs the handlers that are
    // ready, aborted ones included, without waiting for more.
    impl_->io.restart();
    impl_->io.poll();
}

}  // namespace service

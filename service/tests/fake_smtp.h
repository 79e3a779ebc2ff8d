/*
 * Serves one client on its own thread, answering SMTP commands while it gathers sender, recipient
 * and message. The test thread steers it through flags guarded by one mutex and one condition
 * variable: hold_data_reply before the message is sent, wait_holding to learn that it is in,
 * release to let the reply go, then wait_done for what arrived. The destructor releases before it
 * joins, so a held reply does not delay it.
 */
#pragma once

// A one-message SMTP server on loopback for tests: enough of the protocol for libcurl, no TLS
// (so a client without credentials goes on in the clear), and a way to hold the reply to DATA.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace service::testing {

class FakeSmtp {
public:
    FakeSmtp() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so the kernel picks a free one, which getsockname reads back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started in the body, when the socket listens and the members declared after thread_
        // exist.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeSmtp() {
        release();
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
    }

    int port() const { return port_; }
    // Call before the client ends its message: serve looks at hold_ at that moment.
    void hold_data_reply() {
        std::lock_guard lock(mu_);
        hold_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mu_);
            hold_ = false;
        }
        cv_.notify_all();
    }
    // True once the message is in and its reply is being held.
    bool wait_holding(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, timeout, [&] { return holding_; });
    }
    // What arrived, once the client has said QUIT (or the wait ran out).
    struct Received {
        std::string mail_from, rcpt_to, message;
    };
    std::optional<Received> wait_done(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, timeout, [&] { return done_; })) return std::nullopt;
        return got_;
    }

private:
    // Returns a line without its CRLF and leaves the surplus in buf, so two commands arriving in
    // one read are served by two calls. nullopt on close, error or ten silent seconds.
    std::optional<std::string> line(int fd, std::string& buf) {
        for (;;) {
            if (const auto nl = buf.find("\r\n"); nl != std::string::npos) {
                std::string l = buf.substr(0, nl);
                buf.erase(0, nl + 2);
                return l;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) return std::nullopt;
            char b[4096];
            const ssize_t n = ::read(fd, b, sizeof b);
            if (n <= 0) return std::nullopt;
            buf.append(b, static_cast<std::size_t>(n));
        }
    }
    static void say(int fd, const std::string& s) { (void)!::write(fd, s.data(), s.size()); }

    void serve() {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20'000) <= 0) return finish();
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return finish();
        std::string buf;
        say(fd, "220 fake ESMTP\r\n");
        while (auto l = line(fd, buf)) {
            const std::string verb = l->substr(0, 4);
            if (verb == "EHLO" || verb == "HELO") {
                say(fd, "250 fake\r\n");
            } else if (verb == "MAIL") {
                // Brackets and parameters stay: "MAIL FROM:<x> SIZE=10" gives "<x> SIZE=10".
                // Without a colon, npos + 1 wraps to 0 and the whole line is kept.
                got_.mail_from = l->substr(l->find(':') + 1);
                say(fd, "250 ok\r\n");
            } else if (verb == "RCPT") {
                got_.rcpt_to = l->substr(l->find(':') + 1);
                say(fd, "250 ok\r\n");
            } else if (verb == "DATA") {
                say(fd, "354 go ahead\r\n");
                while (auto d = line(fd, buf)) {
                    if (*d == ".") break;
                    got_.message += *d + "\r\n";
                }
                {
                    std::unique_lock lock(mu_);
                    // Without a hold, holding_ stays false and the wait below passes at once.
                    holding_ = hold_;
                    cv_.notify_all();
                    cv_.wait_for(lock, std::chrono::seconds(20), [&] { return !hold_; });
                    holding_ = false;
                }
                say(fd, "250 queued\r\n");
            } else if (verb == "QUIT") {
                say(fd, "221 bye\r\n");
                break;
            } else {
                say(fd, "250 ok\r\n");
            }
        }
        ::close(fd);
        finish();
    }
    // Also reached when no client comes, so wait_done then yields an empty Received.
    void finish() {
        {
            std::lock_guard lock(mu_);
            done_ = true;
        }
        cv_.notify_all();
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool hold_ = false;
    bool holding_ = false;
    bool done_ = false;
    // Filled by the server thread without the lock; wait_done copies it after seeing done_, which
    // is set under mu_ after the last write.
    Received got_;
};

}  // namespace service::testing

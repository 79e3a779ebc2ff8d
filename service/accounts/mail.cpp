/*
 * Builds plain-text mail and hands it on in one of two ways: as a file in a directory, or over
 * SMTP through libcurl. Both senders read the clock, make a new Message-ID and let format_message
 * build the complete text before they write or transmit it. A failed write or transfer becomes a
 * log line and a false return. The log lines name the file or the kind of mail and leave out its
 * text. The clock is held by reference, so it must outlive the sender.
 */
#include "service/accounts/mail.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "service/file_util.h"
#include "service/secure_random.h"

namespace service {
namespace {

// The least time between two calls of `waiting`; the real gap depends on how often libcurl runs
// the progress callback.
constexpr std::int64_t kWaitingEveryMs = 2000;
constexpr long kSmtpTimeoutMs = 30'000;
constexpr long kSmtpConnectTimeoutMs = 10'000;

// Names of days and months come from fixed tables, so they stay English whatever the locale.
// Milliseconds are cut off, not rounded.
std::string rfc5322_date(std::int64_t now_ms) {
    const std::time_t secs = static_cast<std::time_t>(now_ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char out[64];
    std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[tm.tm_wday], tm.tm_mday,
                  kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return out;
}

// Takes what follows the last "@"; an address without one gives "localhost", so a Message-ID still
// has a right-hand side.
std::string domain_of(const std::string& address) {
    const auto at = address.rfind('@');
    return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

std::string new_message_id(const std::string& from) {
    return "<" + random_text("abcdefghijklmnopqrstuvwxyz0123456789", 24) + "@" + domain_of(from) + ">";
}

class OutboxSender final : public MailSender {
public:
    OutboxSender(std::string dir, std::string from, const Clock& clock, LogFn log)
        : dir_(std::move(dir)), from_(std::move(from)), clock_(clock), log_(std::move(log)) {}

    bool send(const Mail& mail, const std::function<void()>&) override {
        // One reading of the clock serves both the file name and the Date header, so the two
        // agree.
        const std::int64_t now = clock_.now_ms();
        // Names sort in the order the messages were written.
        char seq[16];
        // The count starts at 000001 and wraps to 000000 after 999999, so it stays six digits wide
        // and fits `seq`.
        std::snprintf(seq, sizeof seq, "%06llu", static_cast<unsigned long long>(++count_ % 1'000'000));
        // The random part keeps names apart when another sender on the same directory reaches the
        // same count in the same millisecond.
        const std::string name =
            std::to_string(now) + "-" + seq + "-" + random_text("0123456789abcdef", 8) + "-" + mail.kind + ".eml";
        try {
            ensure_private_dir(dir_);
            write_file_atomic((std::filesystem::path(dir_) / name).string(),
                              format_message(mail, from_, now, new_message_id(from_)), 0600);
        } catch (const std::exception& e) {
            log_(std::string("outbox: ") + e.what());
            return false;
        }
        log_("outbox: wrote " + name);
        return true;
    }

private:
    std::string dir_, from_;
    const Clock& clock_;
    LogFn log_;
    std::uint64_t count_ = 0;
};

class SmtpSender final : public MailSender {
public:
    SmtpSender(SmtpSettings s, const Clock& clock, LogFn log) : s_(std::move(s)), clock_(clock), log_(std::move(log)) {
        // curl_global_init is for the whole process, so several senders share a single call, made
        // before the first handle.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    bool send(const Mail& mail, const std::function<void()>& waiting) override {
        const std::string message = format_message(mail, s_.from, clock_.now_ms(), new_message_id(s_.from));
        // State for the two libcurl callbacks. It points at locals of this call, which works
        // because curl_easy_perform blocks until the transfer is over.
        struct Upload {
            const std::string* text;
            std::size_t at = 0;
            const Clock* clock;
            const std::function<void()>* waiting;
            std::int64_t next_waiting_ms;
        } up{&message, 0, &clock_, &waiting, clock_.now_ms() + kWaitingEveryMs};

        CURL* h = curl_easy_init();
        if (!h) {
            log_("smtp: cannot start libcurl");
            return false;
        }
        char error[CURL_ERROR_SIZE] = {0};
        curl_slist* rcpt = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
        const std::string from = "<" + s_.from + ">";
        curl_easy_setopt(h, CURLOPT_URL, s_.url.c_str());
        // Limits the URL to the mail protocols, so an http or file URL in the settings fails
        // instead of being fetched.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READDATA, &up);
        // The unary plus turns the lambda into a plain function pointer, which the variadic
        // curl_easy_setopt needs. A 100-byte message read through a 64-byte buffer goes out as 64,
        // then 36, then 0, and the 0 tells libcurl that the upload is complete.
        curl_easy_setopt(h, CURLOPT_READFUNCTION, +[](char* buf, std::size_t size, std::size_t n, void* p) -> std::size_t {
            auto* u = static_cast<Upload*>(p);
            const std::size_t len = std::min(size * n, u->text->size() - u->at);
            std::memcpy(buf, u->text->data() + u->at, len);
            u->at += len;
            return len;
        });
        // libcurl leaves progress reports off by default; without this the callback below would
        // not run.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &up);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION,
                         +[](void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                             auto* u = static_cast<Upload*>(p);
                             const std::int64_t now = u->clock->now_ms();
                             if (now >= u->next_waiting_ms) {
                                 // Counted from now, not from the missed time: a call due at 2000
                                 // that comes at 5000 sets the next for 7000, with no burst to
                                 // catch up.
                                 u->next_waiting_ms = now + kWaitingEveryMs;
                                 if (*u->waiting) (*u->waiting)();
                             }
                             return 0;
                         });
        // Credentials never cross the network in the clear: STARTTLS is required when they are set.
        const bool implicit_tls = s_.url.rfind("smtps://", 0) == 0;
        if (!implicit_tls) curl_easy_setopt(h, CURLOPT_USE_SSL, s_.user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL);
        if (!s_.user.empty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, s_.user.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, s_.password.c_str());
        }
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kSmtpTimeoutMs);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kSmtpConnectTimeoutMs);
        // Keeps libcurl from using signals for its timeouts, which does not mix with threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        const CURLcode rc = curl_easy_perform(h);
        // libcurl keeps a pointer to the recipient list and does not copy it, so it is freed only
        // after the transfer.
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(h);
        if (rc != CURLE_OK) {
            // libcurl may leave the buffer empty on some errors; the general text for the code is
            // used then.
            log_(std::string("smtp: sending a ") + mail.kind + " message failed: " + (error[0] ? error : curl_easy_strerror(rc)));
            return false;
        }
        log_("smtp: sent a " + mail.kind + " message");
        return true;
    }

private:
    SmtpSettings s_;
    const Clock& clock_;
    LogFn log_;
};

}  // namespace

// Addresses, subject and message_id go in as they are, so they must hold no line break: one would
// end its header early.
std::string format_message(const Mail& mail, const std::string& from, std::int64_t now_ms,
                           const std::string& message_id) {
    std::string out;
    out += "From: Kestrelo <" + from + ">\r\n";
    out += "To: <" + mail.to + ">\r\n";
    out += "Subject: " + mail.subject + "\r\n";
    out += "Date: " + rfc5322_date(now_ms) + "\r\n";
    out += "Message-ID: " + message_id + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=us-ascii\r\n";
    out += "Content-Transfer-Encoding: 7bit\r\n";
    out += "Auto-Submitted: auto-generated\r\n";
    out += "\r\n";
    // Dropping "\r" and widening "\n" makes "a\nb" and "a\r\nb" come out the same, with no doubled
    // "\r".
    for (char c : mail.text) {
        if (c == '\r') continue;
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    // Closes a last line that has no line feed. An empty text adds nothing, because the header
    // block already ends in CRLF.
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    return out;
}

std::unique_ptr<MailSender> make_outbox_sender(std::string dir, std::string from, const Clock& clock, LogFn log) {
    return std::make_unique<OutboxSender>(std::move(dir), std::move(from), clock, std::move(log));
}

std::unique_ptr<MailSender> make_smtp_sender(SmtpSettings settings, const Clock& clock, LogFn log) {
    return std::make_unique<SmtpSender>(std::move(settings), clock, std::move(log));
}

}  // namespace service

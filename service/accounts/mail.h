#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/clock.h"
#include "service/log.h"

namespace service {

struct Mail {
    std::string to;       // a checked address (no line breaks)
    std::string subject;  // ASCII
    std::string text;     // ASCII, lines separated by "\n"
    std::string kind;     // a word for file names and logs: "confirm", "reset"
};

// The message as sent: CRLF lines, From, To, Subject, Date (UTC), Message-ID and MIME headers,
// then the text. `from` is a bare address.
std::string format_message(const Mail& mail, const std::string& from, std::int64_t now_ms,
                           const std::string& message_id);

// Hands messages on; safe to call from one thread at a time per sender.
class MailSender {
public:
    virtual ~MailSender() = default;
    // False when the message could not be handed on (the reason is logged). A slow sender calls
    // `waiting` every couple of seconds while it works.
    virtual bool send(const Mail& mail, const std::function<void()>& waiting) = 0;
};

// One "<ms>-<sequence>-<random>-<kind>.eml" file per message in `dir` (owner-only, written atomically).
std::unique_ptr<MailSender> make_outbox_sender(std::string dir, std::string from, const Clock& clock, LogFn log);

struct SmtpSettings {
    std::string url;  // smtp://HOST[:PORT] (STARTTLS, required when a user is set) or smtps://HOST[:PORT]
    std::string user;
    std::string password;
    std::string from;
};
// SMTP through libcurl, 30 seconds at most per message.
std::unique_ptr<MailSender> make_smtp_sender(SmtpSettings settings, const Clock& clock, LogFn log);

}  // namespace service

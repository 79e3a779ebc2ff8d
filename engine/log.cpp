/*
 * Writes debug lines to standard error and an optional file, blanking secrets first. One
 * process-wide state, guarded by its mutex, holds the file, the registered values and an optional
 * sink, and each public function works on it under that lock. Redaction replaces registered values
 * first, then values recognised by their field name. A value must be registered before the line
 * that carries it is logged.
 */
#include "log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <set>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    std::set<std::string, std::greater<>> secrets;  // longest first, so overlapping values go whole
    std::function<void(const std::string&)> sink;
};

LogState& state() {
    static LogState s;
    return s;
}

const std::regex& json_secret_member() {
    static const std::regex re(
        R"re(("(?:key|key2|key_old|key2_old|key_t|table_key|pass|password|new_pass|old_pass|pass_old|pass_new|passwd)"\s*:\s*)"(?:[^"\\]|\\.)*")re",
        std::regex::icase);
    return re;
}

// The name must follow the start, an ampersand, a question mark or whitespace, so monkey=1 stays
// as it is.
const std::regex& form_secret_field() {
    static const std::regex re(
        R"re((^|[&?\s])(key|key2|key_old|key2_old|pass|password|new_pass|old_pass|passwd)=[^&\s]*)re",
        std::regex::icase);
    return re;
}

std::string redact_locked(LogState& s, std::string_view text) {
    std::string out(text);
    for (const auto& secret : s.secrets) {
        for (std::size_t pos = out.find(secret); pos != std::string::npos; pos = out.find(secret, pos)) {
            out.replace(pos, secret.size(), "[redacted]");
            // Resumes after the ten characters of the marker; a registered value such as
            // "redacted" would otherwise be found inside it forever.
            pos += 10;
        }
    }
    out = std::regex_replace(out, json_secret_member(), "$1\"[redacted]\"");
    out = std::regex_replace(out, form_secret_field(), "$1$2=[redacted]");
    return out;
}
}  // namespace

std::string redact(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return redact_locked(s, text);
}

void log_line(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::string clean = redact_locked(s, line);
    if (s.sink) {
        // Runs with the mutex held, so a sink must not call the log functions itself.
        s.sink(clean);
        return;
    }
    std::cerr << clean << '\n';
    if (s.file.is_open()) {
        s.file << clean << '\n';
        s.file.flush();
    }
}

void log_to_file(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

void log_add_secret(const std::string& value) {
    if (value.size() < 8) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.secrets.insert(value);
}

void log_forget_secrets() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.secrets.clear();
}

void log_capture(std::function<void(const std::string&)> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace engine

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The debug log: plain lines without levels, to standard error and to a file in the data folder.
// Every line passes through redact() first, so no key or password reaches it. Safe from any thread.
void log_line(std::string_view line);

// Also write lines to this file (appended). Empty path: standard error only.
void log_to_file(const std::string& path);

// Values that must never be written (session keys, second secrets, table keys). Short values are
// ignored: they would blank out ordinary words.
void log_add_secret(const std::string& value);
void log_forget_secrets();

// Captures lines instead of writing them (tests); an empty function restores normal output.
void log_capture(std::function<void(const std::string&)> sink);

// `text` with registered secret values and the values of secret-named JSON members and form fields
// ("key", "key2", "key_old", "key2_old", passwords) replaced by "[redacted]".
std::string redact(std::string_view text);

}  // namespace engine

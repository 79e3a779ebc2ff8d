#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace service {

// Plain log lines. Never hand it a key, a second secret or a password.
using LogFn = std::function<void(std::string_view line)>;

// Lines to stderr with a UTC timestamp, one write per line.
LogFn stderr_log();

}  // namespace service

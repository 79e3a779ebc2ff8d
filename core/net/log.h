#pragma once

#include <functional>
#include <string_view>

namespace net {

// The debug log: plain lines, no levels. Never hand it key material.
using LogFn = std::function<void(std::string_view line)>;

}  // namespace net

/*
 * Reads the system's wall clock, which can jump when the time is set.
 */
#include "service/clock.h"

#include <chrono>

namespace service {

std::int64_t SystemClock::now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace service

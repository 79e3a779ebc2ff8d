/*
 * Builds each log line complete in memory, stamped with the UTC time to the millisecond, then
 * writes it to stderr in one call under a lock.
 */
#include "service/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace service {

LogFn stderr_log() {
    return [](std::string_view line) {
        static std::mutex mu;
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t secs = system_clock::to_time_t(now);
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
        gmtime_r(&secs, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
        std::string text;
        text.reserve(line.size() + 32);
        text += stamp;
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%03dZ ", static_cast<int>(ms));
        text += frac;
        text += line;
        text += '\n';
        // The mutex is a static of the lambda, so all copies of the function share it and lines
        // from several threads do not mix.
        std::lock_guard lock(mu);
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
}

}  // namespace service

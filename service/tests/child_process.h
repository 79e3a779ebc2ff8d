#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace service::testing {

// A program run by a test, with its standard output and error on pipes.
class ChildProcess {
public:
    // With `input`, standard input is a pipe holding it (then closed); otherwise it is inherited.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::optional<std::string>& input = std::nullopt);
    ~ChildProcess();  // kills it (SIGKILL) if still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard output, waiting at most `timeout` (nullopt on timeout or EOF).
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    void signal(int sig);
    // Waits for the exit; returns the exit code, or 128 + signal. nullopt on timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    std::string drain_stderr();  // what it wrote to stderr so far
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string out_buf_, err_buf_;
    std::optional<int> status_;
};

}  // namespace service::testing

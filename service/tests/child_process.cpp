/*
 * Runs a program for a test with plain fork, exec and pipes. The constructor starts the child and
 * feeds its input; read_line and drain_stderr then move bytes from the pipes into buffers kept in
 * the object, so text read past one line waits for the next call. wait stores the exit status
 * once, and signal and the destructor check that status before using the pid, since a reaped pid
 * may be given to another process.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <algorithm>

namespace service::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::optional<std::string>& input) {
    int out[2], err[2], in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (input && pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Built before fork: the child may only make async-signal-safe calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The copies made by dup2 do not carry O_CLOEXEC, so they survive the exec while the
        // original pipe ends close.
        if (input) dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(program.c_str(), argv.data());
        // Reached when execv fails; wait then reports 127. _exit skips the exit handlers and stdio
        // buffers copied from the parent.
        _exit(127);
    }
    // With a write end still open here, the pipe would not report end of file after the child's
    // exit.
    close(out[1]);
    close(err[1]);
    if (input) {
        close(in[0]);
        // Small enough for the pipe's buffer: the write does not wait for the child to read.
        for (std::size_t done = 0; done < input->size();) {
            const ssize_t n = write(in[1], input->data() + done, input->size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        close(in[1]);
    }
    out_ = out[0];
    err_ = err[0];
    fcntl(err_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Checked before the deadline, so a line already buffered is returned even with a zero
        // timeout.
        if (const auto nl = out_buf_.find('\n'); nl != std::string::npos) {
            std::string line = out_buf_.substr(0, nl);
            out_buf_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        out_buf_.append(buf, static_cast<std::size_t>(n));
    }
}

void ChildProcess::signal(int sig) {
    if (!status_ && pid_ > 0) kill(pid_, sig);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    // waitpid has no timeout; a pidfd would, but polling the child's stderr pipe for its close does too.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // Exit code 3 gives 3; death by SIGKILL (9) gives 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // A child blocked on a full stderr pipe would never exit.
        drain_stderr();
        pollfd p{err_, POLLIN | POLLHUP, 0};
        // At most 50 ms pass before waitpid is asked again, even if stderr stays quiet and open.
        poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }
}

std::string ChildProcess::drain_stderr() {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(err_, buf, sizeof buf);
        if (n <= 0) break;
        err_buf_.append(buf, static_cast<std::size_t>(n));
    }
    // The whole text since the start, not just the new part.
    return err_buf_;
}

}  // namespace service::testing

// kestrelo-service: runs the local game service in the foreground until SIGINT or SIGTERM, or
// (add-user) creates a member.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "service/accounts/add_user.h"
#include "service/cli.h"
#include "service/service.h"

// Exit codes: 0 after help or a stop by signal, 2 for bad arguments or a missing password, 1 when
// the service throws; otherwise add-user returns what add_user gives.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "add-user") {
        const auto cmd = service::parse_add_user({args.begin() + 1, args.end()});
        if (cmd.action == service::AddUserCommand::Action::help) {
            std::fputs(cmd.message.c_str(), stdout);
            return 0;
        }
        if (cmd.action == service::AddUserCommand::Action::error) {
            std::fprintf(stderr, "kestrelo-service add-user: %s\n", cmd.message.c_str());
            return 2;
        }
        // Read from standard input and not taken as an argument, because arguments show up in
        // process listings.
        const auto password = service::read_password_from_stdin(std::cerr);
        if (!password) {
            std::fputs("kestrelo-service add-user: no password on standard input (or the two differ)\n", stderr);
            return 2;
        }
        return service::add_user(cmd, *password, std::cout, std::cerr);
    }
    auto cli = service::parse_command_line(args);
    if (cli.action == service::CliResult::Action::help) {
        std::fputs(cli.message.c_str(), stdout);
        return 0;
    }
    if (cli.action == service::CliResult::Action::error) {
        std::fprintf(stderr, "kestrelo-service: %s\n", cli.message.c_str());
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and sigwait gets them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Otherwise a write to a connection the peer has closed would end the process; ignored, it
    // fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        service::Service svc(cli.config);
        const auto started = svc.start();
        std::printf("https_port=%d\nudp_port=%d\ncert=%s\npin=%s\n", started.https_port, started.udp_port,
                    started.cert_path.c_str(), started.pin.c_str());
        // Into a pipe or file stdout is fully buffered, so without the flush a program waiting for
        // the ports would see nothing while the service runs.
        std::fflush(stdout);
        int sig = 0;
        // The signal arrives here as a plain value, so stop() runs on the main thread and not in a
        // signal handler, where few calls are allowed.
        sigwait(&stop_signals, &sig);
        svc.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrelo-service: %s\n", e.what());
        return 1;
    }
    return 0;
}

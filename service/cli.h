#pragma once

#include <string>
#include <vector>

#include "service/config.h"

namespace service {

struct CliResult {
    enum class Action { run, help, error };
    Action action = Action::run;
    Config config;
    std::string message;  // the help text, or what was wrong
};

// The command line of kestrelo-service. Defaults: data directory $XDG_DATA_HOME/kestrelo-service
// (else ~/.local/share/kestrelo-service), 127.0.0.1, HTTPS 7443, UDP 7444.
CliResult parse_command_line(const std::vector<std::string>& args);

}  // namespace service

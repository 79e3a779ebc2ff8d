#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace service {

// kestrelo-service add-user --data-dir DIR --email ADDRESS [--name NAME] [--admin]
struct AddUserCommand {
    enum class Action { run, help, error };
    Action action = Action::run;
    std::string data_dir;  // the service's default when not given
    std::string email;     // lower case
    std::string name;      // empty: "user" and the id
    bool admin = false;
    std::string message;   // the help text, or what was wrong
};
AddUserCommand parse_add_user(const std::vector<std::string>& args);

// Creates the member with `password`; writes "id=N" to `out`, problems to `err`. Returns the exit
// code: 0 done, 1 the address is taken or the database failed, 2 a bad address, name or password.
int add_user(const AddUserCommand& command, const std::string& password, std::ostream& out, std::ostream& err);

// The password on standard input: one line, not echoed (and asked twice) when it is a terminal.
std::optional<std::string> read_password_from_stdin(std::ostream& prompt);

}  // namespace service

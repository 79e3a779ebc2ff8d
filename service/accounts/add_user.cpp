// The add-user command: a confirmed member made by the operator.
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "service/accounts/add_user.h"
#include "service/accounts/email_address.h"
#include "service/accounts/password.h"
#include "service/accounts/profile.h"
#include "service/config.h"
#include "service/storage/storage.h"

namespace service {
namespace {

std::string usage() {
    return "Usage: kestrelo-service add-user --data-dir DIR --email ADDRESS [--name NAME] [--admin]\n"
           "Creates a member with a confirmed address. The password (8 to 20 characters) is read from\n"
           "standard input: one line, or typed twice without echo on a terminal.\n"
           "A name is 3 to 30 letters, digits, \".\" and \"_\"; without one the member is \"user\" and the id.\n";
}

// Echo is switched off only when asked for and when the terminal settings can be read, so piped
// input takes the same path untouched. Empty optional means input ended before anything was read;
// a blank line comes back as an empty string instead.
std::optional<std::string> read_line(bool echo_off) {
    termios saved{};
    const bool tty = echo_off && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    // Restored before the end-of-input return below, otherwise the operator's shell would be left
    // without echo.
    if (tty) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!got) return std::nullopt;
    // Input with CRLF line ends leaves a carriage return behind getline; kept, it would count
    // towards the password's length and be hashed with it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// Reads the options from left to right and stops at the first problem or --help. A repeated option
// overwrites the earlier value.
AddUserCommand parse_add_user(const std::vector<std::string>& args) {
    AddUserCommand c;
    c.data_dir = default_data_dir();
    auto fail = [&](std::string m) {
        c.action = AddUserCommand::Action::error;
        c.message = std::move(m);
        return c;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            c.action = AddUserCommand::Action::help;
            c.message = usage();
            return c;
        }
        if (a == "--admin") {
            c.admin = true;
            continue;
        }
        if (a != "--data-dir" && a != "--email" && a != "--name") return fail("unknown option " + a + " (try --help)");
        if (i + 1 >= args.size() || args[i + 1].empty()) return fail(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--data-dir") c.data_dir = v;
        if (a == "--email") c.email = normalise_email(v);
        if (a == "--name") c.name = v;
    }
    if (c.email.empty()) return fail("--email is required (try --help)");
    return c;
}

// Input is checked before storage is opened, so exit code 2 means the database was not touched.
int add_user(const AddUserCommand& c, const std::string& password, std::ostream& out, std::ostream& err) {
    if (!email_ok(c.email)) {
        err << "add-user: " << c.email << " is not an e-mail address the client accepts\n";
        return 2;
    }
    if (!c.name.empty() && !user_name_ok(c.name)) {
        err << "add-user: a name is 3 to 30 letters, digits, \".\" and \"_\"\n";
        return 2;
    }
    if (!password_ok(password)) {
        err << "add-user: the password must be 8 to 20 characters\n";
        return 2;
    }
    try {
        // The hashing cost and the new member's starting level, chips and theme come from a
        // default-constructed Config; the command takes only the data directory from its caller.
        const Config defaults;
        auto storage = Storage::open(c.data_dir);
        const PasswordHasher hasher(defaults.accounts.password_cost);
        NewUser start;
        start.level = defaults.game.start_level;
        start.chips = defaults.game.start_chips;
        start.theme = defaults.game.default_theme;
        const auto id = storage->create_member({c.email, c.name, hasher.hash(password), c.admin}, start,
                                               SystemClock().now_ms());
        // A taken address arrives as an empty id, while exceptions go to the handler below; both
        // end in exit code 1.
        if (!id) {
            err << "add-user: " << c.email << " belongs to an account already (or waits for its confirmation)\n";
            return 1;
        }
        out << "id=" << *id << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "add-user: " << e.what() << "\n";
        return 1;
    }
}

// A mismatch and an early end of input both give an empty optional, so the caller cannot tell them
// apart.
std::optional<std::string> read_password_from_stdin(std::ostream& prompt) {
    if (!::isatty(STDIN_FILENO)) return read_line(false);
    prompt << "Password: " << std::flush;
    auto first = read_line(true);
    // The leading line break is needed because the operator's own Enter is not echoed.
    prompt << "\nAgain: " << std::flush;
    auto second = read_line(true);
    prompt << "\n";
    if (!first || !second || *first != *second) return std::nullopt;
    return first;
}

}  // namespace service

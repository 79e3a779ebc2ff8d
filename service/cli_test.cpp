// Settings from outside text: the command line, the stake table, validation of a configuration.
#include <gtest/gtest.h>

#include <algorithm>

#include "service/accounts/add_user.h"
#include "service/cli.h"
#include "service/config.h"
#include "service/file_util.h"
#include "service/tests/temp_dir.h"

namespace service {
namespace {

using testing::TempDir;

// Checks how text from outside becomes settings: command-line arguments, stake table text and a
// filled-in Config each go to their parser or validator, and the returned struct or message is
// compared. Accepted input is checked field by field, while refused input need only give an error
// action, a nullopt or a non-empty message, so most wordings can change without breaking a test.
// The tests share no state; the one that needs a file makes its own temporary directory.
TEST(StakeTable, TextHasSevenFieldsPerRowAndReadsBack) {
    const auto rows = default_stake_table();
    const std::string text = stake_table_text(rows);
    // The same comma separates fields and rows, so n rows hold 7n fields and 7n - 1 commas; the
    // six default rows give 41 commas, hence 42 fields.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1, rows.size() * 7);
    std::string lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The text of several rows is one run without newlines, which the parser would refuse as a
        // single line of 42 fields. Turning each row into text alone gives it the line of its own
        // that the parser expects.
        std::string one = stake_table_text({rows[i]});
        lines += one + "\n";
    }
    std::string error;
    auto back = parse_stake_table("# level table\n" + lines, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(stake_table_text(*back), text);
    // Three refusals: six fields, seven fields whose last is not a number, and a blank line, which
    // is skipped and so leaves a table without rows.
    EXPECT_FALSE(parse_stake_table("A,B,C,1,2,3\n", error));
    EXPECT_FALSE(parse_stake_table("A,B,C,1,2,3,x\n", error));
    EXPECT_FALSE(parse_stake_table("\n", error));
}

// Starts from a valid configuration and breaks one setting at a time, so each refusal can come
// only from the setting just spoiled.
TEST(Config, ValidationNamesTheFirstProblem) {
    Config ok;
    // The data directory is the one default that validation refuses, so setting it is enough to
    // make the rest of a fresh Config pass.
    ok.data_dir = "/tmp/x";
    EXPECT_EQ(validate_config(ok), "");
    struct Case {
        const char* what;
        std::function<void(Config&)> spoil;
    };
    // Several values sit outside a stated range: 60000 is above the replay window's 49999, 100 is
    // below the 256 bytes of a chunk datagram, and 4 KiB is below the 8 KiB that one Argon2 lane
    // needs.
    const std::vector<Case> cases = {
        {"data directory", [](Config& c) { c.data_dir.clear(); }},
        {"port", [](Config& c) { c.udp_port = 70000; }},
        {"caps", [](Config& c) { c.limits.max_sessions = 0; }},
        {"replay window", [](Config& c) { c.limits.replay_window = 60000; }},
        {"chunk datagram", [](Config& c) { c.limits.chunk_datagram_bytes = 100; }},
        {"rate limits", [](Config& c) { c.limits.datagrams_per_second = 0; }},
        {"theme", [](Config& c) { c.game.default_theme = "12"; }},
        {"stake titles", [](Config& c) { c.game.stake_table[0].title_en = "A,B"; }},
        {"resend", [](Config& c) { c.game.udp_resend_time_s = 0; }},
        {"challenge lifetime", [](Config& c) { c.accounts.challenge_ttl_ms = 0; }},
        {"sign-in limit", [](Config& c) { c.accounts.signin_failures_per_email = 0; }},
        {"Argon2 memory", [](Config& c) { c.accounts.password_cost.memory_kib = 4; }},
        {"mail sender with a header in it", [](Config& c) { c.accounts.mail_from = "a@b\r\nBcc: x@y"; }},
        {"mail sender without an @", [](Config& c) { c.accounts.mail_from = "kestrelo"; }},
        {"public URL without a scheme", [](Config& c) { c.accounts.public_url = "game.example/"; }},
        {"public URL with a quote", [](Config& c) { c.accounts.public_url = "https://x/\"><b>"; }},
        {"SMTP URL of another scheme", [](Config& c) { c.accounts.smtp_url = "http://mail.example"; }},
        {"SMTP URL with a password in it", [](Config& c) { c.accounts.smtp_url = "smtp://u:p@mail.example"; }},
    };
    for (const auto& c : cases) {
        // A fresh copy per case matters because validation stops at the first problem: a setting
        // spoiled earlier would hide whether the current one is noticed.
        Config bad = ok;
        c.spoil(bad);
        // The label only identifies a failing case; it is not compared with the returned message.
        EXPECT_NE(validate_config(bad), "") << c.what;
    }
}

TEST(CommandLine, ReadsSettingsAndLimits) {
    // Mixes the two spellings of an option, a separate value and "--https-port=0", and shows that
    // port 0 is accepted as a value and not taken for a missing one.
    auto r = parse_command_line({"--data-dir", "/srv/k", "--host", "0.0.0.0", "--https-port=0", "--udp-port", "9000",
                                 "--advertise", "game.example:9100", "--max-sessions", "7", "--datagrams-per-second",
                                 "50", "--session-idle-seconds", "30", "--resend-time", "2"});
    ASSERT_EQ(r.action, CliResult::Action::run) << r.message;
    EXPECT_EQ(r.config.data_dir, "/srv/k");
    EXPECT_EQ(r.config.host, "0.0.0.0");
    EXPECT_EQ(r.config.https_port, 0);
    EXPECT_EQ(r.config.udp_port, 9000);
    EXPECT_EQ(r.config.advertise, "game.example:9100");
    EXPECT_EQ(r.config.limits.max_sessions, 7u);
    EXPECT_EQ(r.config.limits.datagrams_per_second, 50u);
    // The option counts seconds and the field milliseconds, so 30 is stored as 30'000.
    EXPECT_EQ(r.config.limits.session_idle_ms, 30'000);
    EXPECT_EQ(r.config.game.udp_resend_time_s, 2);

    EXPECT_EQ(parse_command_line({"--bot-strength", "strong"}).config.game.bot_strength, hokm::Strength::strong);
    // A repeated option overrides the earlier one, and "by-stake" empties the optional again
    // instead of storing a strength of its own.
    EXPECT_FALSE(parse_command_line({"--bot-strength", "strong", "--bot-strength", "by-stake"}).config.game.bot_strength);

    // No arguments at all must still give a runnable configuration. Config's own port defaults are
    // 0, so 7443 and 7444 have to be set by the command-line parser.
    auto d = parse_command_line({});
    EXPECT_FALSE(d.config.game.bot_strength) << "bots by the table's stake unless told";
    EXPECT_EQ(d.action, CliResult::Action::run);
    EXPECT_EQ(d.config.host, "127.0.0.1");
    EXPECT_EQ(d.config.https_port, 7443);
    EXPECT_EQ(d.config.udp_port, 7444);
    // The path depends on the environment of the test run, so only its presence is checked.
    EXPECT_FALSE(d.config.data_dir.empty());
}

TEST(CommandLine, HelpListsEverySettingAndErrorsSayWhat) {
    auto h = parse_command_line({"--help"});
    ASSERT_EQ(h.action, CliResult::Action::help);
    for (const char* name : {"--data-dir", "--host", "--https-port", "--udp-port", "--advertise", "--max-sessions",
                             "--history-messages", "--pending-pieces", "--datagrams-per-second", "--stake-table",
                             "--bot-strength"})
        EXPECT_NE(h.message.find(name), std::string::npos) << name;
    // In turn: an unknown option, an option without its value, a port one past 65535, a cap of
    // zero, a value that is not a number, a file that cannot be read and an unknown strength name.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--udp-port"}, {"--udp-port", "65536"}, {"--max-sessions", "0"}, {"--https-port", "x"},
             {"--stake-table", "/nonexistent/file"}, {"--bot-strength", "hard"}}) {
        auto e = parse_command_line(args);
        EXPECT_EQ(e.action, CliResult::Action::error) << args[0];
        EXPECT_FALSE(e.message.empty());
    }
}

TEST(CommandLine, ReadsAccountAndMailSettings) {
    TempDir dir;
    // The second line shows that only the first line of the file becomes the password, without its
    // newline.
    write_file_atomic(dir.file("smtp-pass"), "s3cret\nignored\n", 0600);
    auto r = parse_command_line({"--smtp-url", "smtps://mail.example:465", "--smtp-user", "game",
                                 "--smtp-password-file", dir.file("smtp-pass"), "--mail-from", "game@example.org",
                                 "--public-url", "https://game.example/k/", "--no-signup", "--challenge-seconds", "120",
                                 "--signin-failures-per-email", "3", "--signin-failures-per-address", "9",
                                 "--argon2-memory-kib", "65536", "--argon2-passes", "3"});
    ASSERT_EQ(r.action, CliResult::Action::run) << r.message;
    const AccountSettings& a = r.config.accounts;
    EXPECT_EQ(a.smtp_url, "smtps://mail.example:465");
    EXPECT_EQ(a.smtp_user, "game");
    EXPECT_EQ(a.smtp_password, "s3cret");
    EXPECT_EQ(a.mail_from, "game@example.org");
    EXPECT_EQ(a.public_url, "https://game.example/k/");
    EXPECT_FALSE(a.signup_open);
    EXPECT_EQ(a.challenge_ttl_ms, 120'000);
    EXPECT_EQ(a.signin_failures_per_email, 3u);
    EXPECT_EQ(a.signin_failures_per_address, 9u);
    EXPECT_EQ(a.password_cost.memory_kib, 65536u);
    EXPECT_EQ(a.password_cost.passes, 3u);
    // Validates the parsed result directly, so the accepted values are also known to satisfy the
    // rules as a set.
    EXPECT_EQ(validate_config(r.config), "");
    EXPECT_TRUE(parse_command_line({}).config.accounts.signup_open);

    // A plain switch refuses an attached value, and a missing password file is an error, not an
    // empty password. The last two values are well-formed numbers that validate_config would
    // refuse as well.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--no-signup=yes"}, {"--smtp-password-file", dir.file("missing")}, {"--challenge-seconds", "0"},
             {"--argon2-memory-kib", "4"}}) {
        auto e = parse_command_line(args);
        EXPECT_EQ(e.action, CliResult::Action::error) << args[0];
        EXPECT_FALSE(e.message.empty());
    }

    // The email comes back in lower case while the display name keeps its capitals.
    auto u = parse_add_user({"--data-dir", "/srv/k", "--email", "Ava@Example.com", "--name", "Ava", "--admin"});
    ASSERT_EQ(u.action, AddUserCommand::Action::run) << u.message;
    EXPECT_EQ(u.data_dir, "/srv/k");
    EXPECT_EQ(u.email, "ava@example.com");
    EXPECT_EQ(u.name, "Ava");
    EXPECT_TRUE(u.admin);
    // An option without its value and a command without an email are both errors; help is reported
    // as its own action.
    EXPECT_EQ(parse_add_user({"--email"}).action, AddUserCommand::Action::error);
    EXPECT_EQ(parse_add_user({"--name", "x"}).action, AddUserCommand::Action::error);
    EXPECT_EQ(parse_add_user({"--help"}).action, AddUserCommand::Action::help);
}

}  // namespace
}  // namespace service

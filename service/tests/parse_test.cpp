// Parsers of outside text: client requests, the command line, the stake table, addresses.
#include <gtest/gtest.h>

#include "service/advertise.h"
#include "service/cli.h"
#include "service/config.h"
#include "service/file_util.h"
#include "service/request.h"
#include "temp_dir.h"

namespace service {
namespace {

using K = Request::Kind;
using testing::TempDir;

// One row for each shape of request that gets through. `part` and the form of `counter` decide the
// kind: a plain number with "lost" asks for a message, the same with an `id` asks for a table, and
// text such as "31/2" asks for piece 2 of message 31.
TEST(ParseRequest, AcceptsEachKindTheClientSends) {
    // Fields absent from `text` are expected as 0 or an empty string. `t_id` does not count as
    // `table`: the "my_t_c" row carries "abc" there and still expects an empty table.
    struct Case {
        const char* text;
        K kind;
        std::int64_t cc, counter;
        int piece;
        const char* table;
    };
    const std::vector<Case> cases = {
        {R"({"cc":7,"part":"time"})", K::time, 7, 0, 0, ""},
        {R"({"cc":8,"part":"sync","t":1700000000123})", K::ordinary, 8, 0, 0, ""},
        {R"({"cc":99999,"part":"i_am_be","t":5})", K::ordinary, 99999, 0, 0, ""},
        {R"({"cc":9,"counter":3,"t_id":"abc","part":"my_t_c","t":1})", K::ordinary, 9, 3, 0, ""},
        {R"({"counter":12,"part":"lost"})", K::lost_message, 0, 12, 0, ""},
        {R"({"counter":4,"id":"TTTTTTTTTTTTTTTTTTTTTTTT","part":"lost"})", K::lost_table, 0, 4, 0, "TTTTTTTTTTTTTTTTTTTTTTTT"},
        {R"({"counter":"31/2","part":"lost"})", K::lost_piece, 0, 31, 2, ""},
    };
    for (const auto& c : cases) {
        auto r = parse_request(c.text);
        // Stops the test at the first refused row, because the checks below dereference the
        // result.
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->kind, c.kind) << c.text;
        EXPECT_EQ(r->cc, c.cc) << c.text;
        // The counter is compared for time and lost requests only. For an ordinary request, such
        // as the row with counter 3, the expected value is listed but not held against the parser.
        if (c.kind != K::ordinary) {
            EXPECT_EQ(r->counter, c.counter) << c.text;
        }
        EXPECT_EQ(r->piece, c.piece) << c.text;
        EXPECT_EQ(r->table, c.table) << c.text;
    }
}

// Most rows sit one step away from an accepted request. The range of `cc` is pinned from both
// sides: 0 and 100000 are refused here, while 99999 passes in the test above. For pieces, index 0
// and index 257 are both refused.
TEST(ParseRequest, RefusesEverythingElse) {
    const std::vector<const char*> bad = {
        "",
        "not json",
        "[1,2]",
        R"({"cc":1})",                                   // no part
        R"({"cc":1,"part":""})",                         // empty part
        R"({"cc":1,"part":7,"t":1})",                    // part not a string
        R"({"part":"sync","t":1})",                      // no cc
        R"({"cc":0,"part":"sync","t":1})",               // cc out of range
        R"({"cc":100000,"part":"sync","t":1})",          //
        R"({"cc":-3,"part":"time"})",                    //
        R"({"cc":"5","part":"time"})",                   // cc as text
        R"({"cc":1.5,"part":"time"})",                   //
        R"({"cc":5,"part":"sync"})",                     // ordinary request without t
        R"({"cc":5,"part":"sync","t":"now"})",           //
        R"({"part":"lost"})",                            // lost without counter
        R"({"counter":0,"part":"lost"})",                //
        R"({"counter":3,"cc":1,"part":"lost"})",         // lost requests carry no cc
        R"({"counter":3,"part":"lost","t":1})",          // nor t
        R"({"counter":"3","part":"lost"})",              // piece without index
        R"({"counter":"3/0","part":"lost"})",            //
        R"({"counter":"3/257","part":"lost"})",          // beyond the largest split
        R"({"counter":"x/1","part":"lost"})",            //
        R"({"counter":"3/1/2","part":"lost"})",          //
        R"({"counter":"3/1","id":"T","part":"lost"})",   // pieces are personal-stream only
        R"({"counter":3,"id":"","part":"lost"})",        //
        R"({"counter":3,"id":5,"part":"lost"})",         //
        R"({"cc":1,"part":"time"} trailing)",            //
        "{\"cc\":1,\"part\":\"time\"",                   // unterminated
    };
    for (const char* text : bad) EXPECT_FALSE(parse_request(text)) << text;
    // Here `cc` and `t` are valid, so the 65-character part is the one thing wrong with this
    // request.
    EXPECT_FALSE(parse_request(R"({"cc":1,"t":1,"part":")" + std::string(65, 'p') + "\"}"));
}

// The writer and the parser use different layouts: the writer joins the rows into one
// comma-separated list, while the parser takes one row per line. The round trip therefore has to
// rebuild the lines itself.
TEST(StakeTable, TextHasSevenFieldsPerRowAndReadsBack) {
    const auto rows = default_stake_table();
    const std::string text = stake_table_text(rows);
    // Commas stand between fields and none follows the last, so n rows give 7n - 1 of them. Two
    // rows would be 14 fields and 13 commas. A title with a comma in it would upset this count,
    // and validate_config refuses such a title.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1, rows.size() * 7);
    std::string lines;
    // Writing a single row yields exactly the line the parser expects, once a newline is added.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string one = stake_table_text({rows[i]});
        lines += one + "\n";
    }
    std::string error;
    // The first line starts with # and must be skipped; read as a row it would have one field
    // instead of seven.
    auto back = parse_stake_table("# level table\n" + lines, error);
    ASSERT_TRUE(back) << error;
    // The tables are compared through their text, so a difference that the text does not show
    // would go unnoticed here.
    EXPECT_EQ(stake_table_text(*back), text);
    // Three refusals: a row with six fields, a row whose seventh field is not a number, and a
    // table with no rows in it.
    EXPECT_FALSE(parse_stake_table("A,B,C,1,2,3\n", error));
    EXPECT_FALSE(parse_stake_table("A,B,C,1,2,3,x\n", error));
    EXPECT_FALSE(parse_stake_table("\n", error));
}

// validate_config answers with an empty string when the settings are good and with a message
// otherwise. The rows require some message, not a particular wording.
TEST(Config, ValidationNamesTheFirstProblem) {
    Config ok;
    ok.data_dir = "/tmp/x";
    EXPECT_EQ(validate_config(ok), "");
    // `what` only labels a failing row in the test output; it is not compared with the message.
    // `spoil` breaks a single setting.
    struct Case {
        const char* what;
        std::function<void(Config&)> spoil;
    };
    // The stake title row writes to element 0, so a default Config has to come with at least one
    // stake row.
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
        // Each row starts from a new copy of the valid settings. Spoiling a shared one would let
        // an earlier fault hide a check that no longer works.
        Config bad = ok;
        c.spoil(bad);
        EXPECT_NE(validate_config(bad), "") << c.what;
    }
}

// Both ways of giving a value are covered: "--https-port=0" in one argument and "--udp-port 9000"
// in two. Port 0 is a legal setting.
TEST(CommandLine, ReadsSettingsAndLimits) {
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
    // The option is in seconds and the setting in milliseconds, so 30 becomes 30000. The resend
    // time below stays in seconds.
    EXPECT_EQ(r.config.limits.session_idle_ms, 30'000);
    EXPECT_EQ(r.config.game.udp_resend_time_s, 2);

    // An empty command line is valid and listens on loopback only. The default data directory just
    // has to be non-empty; its value is not fixed here.
    auto d = parse_command_line({});
    EXPECT_EQ(d.action, CliResult::Action::run);
    EXPECT_EQ(d.config.host, "127.0.0.1");
    EXPECT_EQ(d.config.https_port, 7443);
    EXPECT_EQ(d.config.udp_port, 7444);
    EXPECT_FALSE(d.config.data_dir.empty());
}

TEST(CommandLine, HelpListsEverySettingAndErrorsSayWhat) {
    auto h = parse_command_line({"--help"});
    ASSERT_EQ(h.action, CliResult::Action::help);
    for (const char* name : {"--data-dir", "--host", "--https-port", "--udp-port", "--advertise", "--max-sessions",
                             "--history-messages", "--pending-pieces", "--datagrams-per-second", "--stake-table"})
        EXPECT_NE(h.message.find(name), std::string::npos) << name;
    // Each list must end in an error with a message: an unknown option, a missing value, a port
    // one above 65535, a zero cap, a port that is not a number and a stake table that cannot be
    // read.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"--udp-port"}, {"--udp-port", "65536"}, {"--max-sessions", "0"}, {"--https-port", "x"},
             {"--stake-table", "/nonexistent/file"}}) {
        auto e = parse_command_line(args);
        EXPECT_EQ(e.action, CliResult::Action::error) << args[0];
        EXPECT_FALSE(e.message.empty());
    }
}

TEST(CommandLine, ReadsAccountAndMailSettings) {
    TempDir dir;
    // Only the first line of the file is the password, without its newline: "s3cret\nignored\n"
    // must give "s3cret".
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
    // Seconds again become milliseconds: 120 is stored as 120000.
    EXPECT_EQ(a.challenge_ttl_ms, 120'000);
    EXPECT_EQ(a.signin_failures_per_email, 3u);
    EXPECT_EQ(a.signin_failures_per_address, 9u);
    EXPECT_EQ(a.password_cost.memory_kib, 65536u);
    EXPECT_EQ(a.password_cost.passes, 3u);
    // What the parser accepts must also pass the validation that is tested separately above, so
    // the two agree on these values.
    EXPECT_EQ(validate_config(r.config), "");
    // Sign-up is open by default, which shows that the closed state above comes from --no-signup.
    EXPECT_TRUE(parse_command_line({}).config.accounts.signup_open);

    // --no-signup is a switch and takes no value, so "=yes" is an error. A password file that
    // cannot be read is an error too, rather than an empty password.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--no-signup=yes"}, {"--smtp-password-file", dir.file("missing")}, {"--challenge-seconds", "0"},
             {"--argon2-memory-kib", "4"}}) {
        auto e = parse_command_line(args);
        EXPECT_EQ(e.action, CliResult::Action::error) << args[0];
        EXPECT_FALSE(e.message.empty());
    }

    auto u = parse_add_user({"--data-dir", "/srv/k", "--email", "Ava@Example.com", "--name", "Ava", "--admin"});
    ASSERT_EQ(u.action, AddUserCommand::Action::run) << u.message;
    EXPECT_EQ(u.data_dir, "/srv/k");
    // The address is folded to lower case while the name keeps its capitals.
    EXPECT_EQ(u.email, "ava@example.com");
    EXPECT_EQ(u.name, "Ava");
    EXPECT_TRUE(u.admin);
    EXPECT_EQ(parse_add_user({"--email"}).action, AddUserCommand::Action::error);
    // A name alone is not enough, as the address is required. Help, on the next line, works
    // without one.
    EXPECT_EQ(parse_add_user({"--name", "x"}).action, AddUserCommand::Action::error);
    EXPECT_EQ(parse_add_user({"--help"}).action, AddUserCommand::Action::help);
}

// A port of 0 in the result means the text named none. A bare "::1" is read whole as an IPv6
// address, so a port can follow such an address only when it is in brackets, as in "[::1]:7".
TEST(Advertise, HostAndOptionalPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", true, "127.0.0.1", 0}, {"10.0.0.2:9000", true, "10.0.0.2", 9000},
        {"game.example", true, "game.example", 0}, {"[::1]:7", true, "::1", 7}, {"::1", true, "::1", 0},
        {"[::1]", true, "::1", 0}, {":9000", false, "", 0}, {"h:x", false, "", 0}, {"h:70000", false, "", 0},
        {"[::1]x", false, "", 0}, {"", false, "", 0},
    };
    for (const auto& c : cases) {
        auto hp = parse_host_port(c.text);
        ASSERT_EQ(hp.has_value(), c.ok) << c.text;
        // A refused text has no value to look at; going on would dereference an empty optional.
        if (!c.ok) continue;
        EXPECT_EQ(hp->host, c.host) << c.text;
        EXPECT_EQ(hp->port, c.port) << c.text;
    }
    EXPECT_EQ(reachable_host("0.0.0.0"), "127.0.0.1");
    // The brackets go back on when joining, since otherwise the colon before the port could not be
    // told from those of the address.
    EXPECT_EQ(join_host_port("::1", 5), "[::1]:5");
}

}  // namespace
}  // namespace service

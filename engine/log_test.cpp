/*
 * Checks redaction by registered value and by field name, first through redact and then through
 * log_line with a capturing sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

using namespace engine;

TEST(Log, RedactsRegisteredSecretsAndSecretNamedFields) {
    log_forget_secrets();
    log_add_secret("QUJDREVGR0hJSktMTU5PUA==");
    log_add_secret("abc");  // too short to be a secret: ignored
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"sent QUJDREVGR0hJSktMTU5PUA== twice", "sent [redacted] twice"},
        {R"({"part":"sync_tbl_w","key":"dGFibGU=","id":"t1"})", R"({"part":"sync_tbl_w","key":"[redacted]","id":"t1"})"},
        {R"({"pass":"a\"b","email":"x@y.z"})", R"({"pass":"[redacted]","email":"x@y.z"})"},
        {"sid=S&u_id=7&key=AAA&key_old=BBB&key2=CCC&key2_old=DDD&_v=20",
         "sid=S&u_id=7&key=[redacted]&key_old=[redacted]&key2=[redacted]&key2_old=[redacted]&_v=20"},
        {"the abc of it", "the abc of it"},
    };
    for (const auto& c : cases) EXPECT_EQ(redact(c.in), c.out) << c.in;

    std::vector<std::string> lines;
    log_capture([&](const std::string& l) { lines.push_back(l); });
    // This value is not registered, so only the member name key2 gets it blanked.
    log_line(R"(in {"key2":"s3cr3t-value"})");
    // Restored before the assertion, which returns from the test on failure and would leave the
    // sink holding a reference to a dead vector.
    log_capture({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"(in {"key2":"[redacted]"})");
    log_forget_secrets();
}

// Runs the built kestrelo-datagram on the shared envelope vectors.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/base64.h"
#include "net/test_vectors.h"

namespace net {
namespace {

namespace fs = std::filesystem;

// Runs the real program through the shell, with its input and outputs as files in a temporary
// directory. The process id in the directory's name keeps test processes that run at the same time
// apart.
class DatagramTool : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("kestrelo-datagram-test-" + std::to_string(::getpid()));

    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the tool starts.
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the tool with stdin from `in`, stdout to "out", stderr to "err"; returns the exit code.
    int run(const std::string& args, const std::string& in) {
        // Paths and arguments stand in single quotes, so none of them may contain one; base64 text
        // never does.
        const std::string cmd = "'" KESTRELO_DATAGRAM_TOOL "' " + args + " < '" + (dir / in).string() + "' > '" +
                                (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        // A tool ended by a signal gives -1, which no normal exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(DatagramTool, SealsAndOpensTheVectors) {
    for (const auto& v : testing::envelope_vectors()) {
        // open rejects a datagram of up to 72 characters as too short, so such vectors cannot make
        // the round trip.
        if (v.datagram.size() <= 72) continue;
        SCOPED_TRACE(v.datagram.substr(0, 24));
        write("plain", v.plaintext);
        ASSERT_EQ(run("seal '" + base64_encode(v.key) + "' '" + v.sid + "' '" + base64_encode(v.iv) + "'", "plain"), 0)
            << read("err");
        EXPECT_EQ(read("out"), v.datagram + "\n");

        // Feeds seal's output back with its newline, so open's trimming is covered too.
        write("datagram", read("out"));
        ASSERT_EQ(run("open '" + base64_encode(v.key) + "'", "datagram"), 0) << read("err");
        EXPECT_EQ(read("out"), testing::without_trailing_nuls(v.plaintext));
    }
}

TEST_F(DatagramTool, OpenFailsClearly) {
    const auto v = testing::envelope_vectors().at(2);
    const std::string key = base64_encode(v.key);
    struct Case {
        std::string datagram;
        std::string error;
    };
    std::string tampered = v.datagram;
    // Swaps one character for another valid base64 one, so the text still decodes and only the
    // verification can fail.
    tampered[60] = tampered[60] == 'A' ? 'B' : 'A';
    const Case cases[] = {
        {v.datagram.substr(0, 72), "too short"},
        {v.datagram + "@", "not valid base64"},
        {tampered, "does not verify"},
    };
    for (const auto& c : cases) {
        write("datagram", c.datagram);
        EXPECT_EQ(run("open '" + key + "'", "datagram"), 1) << c.error;
        EXPECT_NE(read("err").find(c.error), std::string::npos) << read("err");
        // A failed open must leave stdout empty, so that no part of the text gets out.
        EXPECT_EQ(read("out"), "");
    }
}

}  // namespace
}  // namespace net

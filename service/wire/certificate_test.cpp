// The HTTPS identity on disk.
#include <gtest/gtest.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>

#include "service/file_util.h"
#include "service/tests/temp_dir.h"
#include "service/wire/certificate.h"

namespace service {
namespace {

using testing::TempDir;

TEST(Identity, IsMadeOnceWithLoopbackNamesAndKeptAcrossStarts) {
    TempDir dir;
    auto first = load_or_create_identity(dir.path(), {"127.0.0.1", "game.example"});
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.pin.rfind("sha256//", 0), 0u);
    EXPECT_EQ(first.pin.size(), 8u + 44u);
    EXPECT_EQ(read_file(dir.file("pin.txt")), first.pin + "\n");
    for (const char* ip : {"127.0.0.1", "::1"}) EXPECT_EQ(X509_check_ip_asc(first.cert.get(), ip, 0), 1) << ip;
    for (const char* host : {"localhost", "game.example"})
        EXPECT_EQ(X509_check_host(first.cert.get(), host, 0, 0, nullptr), 1) << host;
    EXPECT_GT(X509_cmp_time(X509_get0_notAfter(first.cert.get()), nullptr), 0);
    ASN1_TIME* in_nine_years = X509_time_adj_ex(nullptr, 9 * 365, 0, nullptr);
    EXPECT_GT(ASN1_TIME_compare(X509_get0_notAfter(first.cert.get()), in_nine_years), 0) << "long validity";
    ASN1_TIME_free(in_nine_years);
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("key.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto again = load_or_create_identity(dir.path(), {"127.0.0.1"});
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.pin, first.pin);

    // A damaged key (say, a kill while writing by hand) is replaced by a whole new identity.
    std::ofstream(dir.file("key.pem")) << "-----BEGIN PRIVATE KEY-----\ngarbage\n";
    auto fresh = load_or_create_identity(dir.path(), {});
    EXPECT_TRUE(fresh.created);
    EXPECT_NE(fresh.pin, first.pin);
    EXPECT_EQ(public_key_pin(fresh.cert.get()), fresh.pin);
}

}  // namespace
}  // namespace service

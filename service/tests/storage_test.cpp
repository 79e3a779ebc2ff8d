// The database and the HTTPS identity on disk.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <fstream>

#include "net/aes256gcm.h"
#include "service/certificate.h"
#include "service/file_util.h"
#include "service/schema.h"
#include "service/storage.h"
#include "temp_dir.h"

namespace service {
namespace {

using testing::TempDir;
using Outcome = BootstrapResult::Outcome;

class StorageTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Storage> db = Storage::open(dir.path());

    BootstrapRequest request(UserId user, const std::string& proof, const std::string& next, std::int64_t now = 1000) {
        BootstrapRequest r;
        r.user = user;
        r.proof = hash_secret(proof);
        r.next = hash_secret(next);
        r.sid = net::Aes256gcm::NewKey(18);
        r.key = net::Aes256gcm::NewKey1();
        r.now_ms = now;
        return r;
    }
};

TEST_F(StorageTest, OpensAtTheNewestSchemaAndReopens) {
    EXPECT_EQ(db->schema_version(), static_cast<int>(schema_migrations().size()));
    const UserId u = db->create_user({.name = "Ava", .chips = 1000}, 1);
    db.reset();
    db = Storage::open(dir.path());
    ASSERT_TRUE(db->find_user(u));
    EXPECT_EQ(db->find_user(u)->name, "Ava");
    EXPECT_TRUE(db->integrity_ok());
    struct stat st{};
    ASSERT_EQ(::stat(dir.file("kestrelo.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "sessions hold keys";
}

TEST(Schema, MigratesStepByStepAndRefusesANewerDatabase) {
    TempDir dir;
    Db db(dir.file("m.db"));
    const std::vector<std::string_view> two = {"CREATE TABLE a (x INTEGER);", "ALTER TABLE a ADD COLUMN y INTEGER;"};
    EXPECT_EQ(migrate(db, {two[0]}), 1);
    EXPECT_EQ(migrate(db, two), 2);
    db.exec("INSERT INTO a (x, y) VALUES (1, 2)");
    EXPECT_THROW(migrate(db, {two[0]}), StorageError);
    // A failing step leaves the version where it was.
    const std::vector<std::string_view> broken = {two[0], two[1], "CREATE TABLE a (z);"};
    EXPECT_THROW(migrate(db, broken), StorageError);
    auto st = db.prepare("PRAGMA user_version");
    st.step();
    EXPECT_EQ(st.i64(0), 2);
}

TEST_F(StorageTest, BootstrapOutcomes) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    const UserId banned = db->create_user({.name = "Bo", .banned_until = -1}, 1);
    const UserId later = db->create_user({.name = "Cy", .banned_until = 5000}, 1);
    db->add_device(u, hash_secret("s1"), "d", "m", 1, 16);
    db->add_device(banned, hash_secret("b1"), "d", "m", 1, 16);
    db->add_device(later, hash_secret("c1"), "d", "m", 1, 16);
    const DeviceId gone = db->add_device(u, hash_secret("x1"), "d2", "m", 1, 16);
    db->set_device_ban(gone, true);

    struct Step {
        const char* what;
        UserId user;
        const char* proof;
        const char* next;
        std::int64_t now;
        Outcome expect;
    };
    const std::vector<Step> steps = {
        {"unknown user", 999, "s1", "s2", 1000, Outcome::unknown_user},
        {"wrong secret", u, "nope", "s2", 1000, Outcome::refused},
        {"current secret", u, "s1", "s2", 1000, Outcome::accepted},
        {"its reply lost: the one before still works", u, "s1", "s3", 1000, Outcome::accepted},
        {"and the newest", u, "s3", "s4", 1000, Outcome::accepted},
        {"two back is gone", u, "s1", "s5", 1000, Outcome::refused},
        {"banned device", u, "x1", "x2", 1000, Outcome::device_banned},
        {"open-ended ban", banned, "b1", "b2", 1000, Outcome::user_banned},
        {"ban until later", later, "c1", "c2", 4999, Outcome::user_banned},
        {"ban over", later, "c1", "c2", 5001, Outcome::accepted},
    };
    for (const auto& s : steps) {
        auto r = db->bootstrap(request(s.user, s.proof, s.next, s.now));
        EXPECT_EQ(r.outcome, s.expect) << s.what;
    }
}

TEST_F(StorageTest, ANewSessionReplacesTheDevicesOldOneAndCannotTakeAnothersSid) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    const UserId v = db->create_user({.name = "Bo"}, 1);
    db->add_device(u, hash_secret("a"), "", "", 1, 16);
    db->add_device(v, hash_secret("b"), "", "", 1, 16);
    auto first = db->bootstrap(request(u, "a", "a2"));
    ASSERT_EQ(first.outcome, Outcome::accepted);
    auto second = db->bootstrap(request(u, "a2", "a3"));
    ASSERT_EQ(second.outcome, Outcome::accepted);
    EXPECT_GT(second.session.seq, first.session.seq);
    EXPECT_EQ(second.replaced, std::vector<std::string>{first.session.sid});
    EXPECT_FALSE(db->find_session(first.session.sid));
    auto row = db->find_session(second.session.sid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, second.session.key);
    EXPECT_EQ(row->user, u);

    auto hijack = request(v, "b", "b2");
    hijack.sid = second.session.sid;
    EXPECT_EQ(db->bootstrap(hijack).outcome, Outcome::sid_taken);
    EXPECT_TRUE(db->find_session(second.session.sid)) << "the victim's session is untouched";
    EXPECT_EQ(db->bootstrap(request(v, "b", "b2")).outcome, Outcome::accepted) << "refusal changed nothing";
}

TEST_F(StorageTest, SessionStateIsSavedAndIdleSessionsExpire) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    db->add_device(u, hash_secret("a"), "", "", 1, 16);
    auto s = db->bootstrap(request(u, "a", "b", 1000)).session;
    db->save_session_states({{s.sid, 4242, 9000}});
    auto row = db->find_session(s.sid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cc_high, 4242);
    EXPECT_EQ(row->last_seen_ms, 9000);
    EXPECT_EQ(db->delete_idle_sessions(8000), 0);
    EXPECT_EQ(db->delete_idle_sessions(9001), 1);
    EXPECT_FALSE(db->find_session(s.sid));
}

TEST_F(StorageTest, DevicesPerUserAreCappedOldestFirst) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    for (int i = 0; i < 5; ++i) db->add_device(u, hash_secret("d" + std::to_string(i)), "", "", 10 + i, 3);
    for (int i = 0; i < 5; ++i) {
        auto r = db->bootstrap(request(u, "d" + std::to_string(i), "n" + std::to_string(i)));
        EXPECT_EQ(r.outcome, i < 2 ? Outcome::refused : Outcome::accepted) << i;
    }
}

TEST_F(StorageTest, SecondSecretsAndTheirSuccessorsAreStoredOnlyAsHashes) {
    const std::string secret = net::Aes256gcm::NewKey(210), next = net::Aes256gcm::NewKey(210);
    const UserId u = db->create_user({.name = "Ava"}, 1);
    db->add_device(u, hash_secret(secret), "", "", 1, 16);
    ASSERT_EQ(db->bootstrap(request(u, secret, next)).outcome, Outcome::accepted);
    db.reset();  // checkpoint: everything in the main file and the WAL is on disk
    std::string all;
    for (const char* f : {"kestrelo.db", "kestrelo.db-wal"})
        if (auto t = read_file(dir.file(f))) all += *t;
    ASSERT_FALSE(all.empty());
    for (const auto& s : {secret, next}) {
        EXPECT_EQ(all.find(s), std::string::npos);
        EXPECT_EQ(all.find(s.substr(0, 32)), std::string::npos);
    }
}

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

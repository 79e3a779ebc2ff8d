// The database (accounts included) on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>


#include "net/aes256gcm.h"
#include "service/file_util.h"
#include "service/storage/schema.h"
#include "service/storage/storage.h"
#include "service/tests/temp_dir.h"

namespace service {
namespace {

using testing::TempDir;
using Outcome = BootstrapResult::Outcome;

// Each test opens a new database in its own directory; `db` is declared after `dir`, so it closes
// first.
class StorageTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Storage> db = Storage::open(dir.path());

    // `proof` is the secret the device holds now and `next` the one that is to replace it. The sid
    // and key are newly generated on every call, so two requests do not clash unless a test copies
    // a sid on purpose.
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
    // Closes the first handle before the file is opened again, so the user found afterwards has
    // been read back from disk.
    db.reset();
    db = Storage::open(dir.path());
    ASSERT_TRUE(db->find_user(u));
    EXPECT_EQ(db->find_user(u)->name, "Ava");
    EXPECT_TRUE(db->integrity_ok());
    struct stat st{};
    // Masking with 0777 leaves just the permission bits: read and write for the owner, nothing for
    // group or others.
    ASSERT_EQ(::stat(dir.file("kestrelo.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "sessions hold keys";
}

// The list passed to migrate is the whole history of steps, and the stored version is how many of
// them have been applied. The second call therefore runs just the second step.
TEST(Schema, MigratesStepByStepAndRefusesANewerDatabase) {
    TempDir dir;
    Db db(dir.file("m.db"));
    const std::vector<std::string_view> two = {"CREATE TABLE a (x INTEGER);", "ALTER TABLE a ADD COLUMN y INTEGER;"};
    EXPECT_EQ(migrate(db, {two[0]}), 1);
    EXPECT_EQ(migrate(db, two), 2);
    db.exec("INSERT INTO a (x, y) VALUES (1, 2)");
    // The database is at version 2 but the list knows one step, so it must be refused rather than
    // used with a schema the program does not know.
    EXPECT_THROW(migrate(db, {two[0]}), StorageError);
    // A failing step leaves the version where it was.
    const std::vector<std::string_view> broken = {two[0], two[1], "CREATE TABLE a (z);"};
    // The third step fails because table `a` already exists. The version read below must still be
    // 2, so that a corrected step can run later.
    EXPECT_THROW(migrate(db, broken), StorageError);
    auto st = db.prepare("PRAGMA user_version");
    st.step();
    EXPECT_EQ(st.i64(0), 2);
}

// The steps run in order against one database, and several depend on the secrets left by the ones
// before them, so they cannot be reordered freely.
TEST_F(StorageTest, BootstrapOutcomes) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    // A ban of -1 has no end, while 5000 is a moment in milliseconds after which the user may
    // enter again.
    const UserId banned = db->create_user({.name = "Bo", .banned_until = -1}, 1);
    const UserId later = db->create_user({.name = "Cy", .banned_until = 5000}, 1);
    db->add_device(u, hash_secret("s1"), "d", "m", 1, 16);
    db->add_device(banned, hash_secret("b1"), "d", "m", 1, 16);
    db->add_device(later, hash_secret("c1"), "d", "m", 1, 16);
    // A second device of the same unbanned user, which shows that a device ban stops that device
    // while the user's other one keeps working.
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
    // After s1 is exchanged for s2, s1 is still accepted in case the reply was lost, and s3 takes
    // the place of s2. Using s3 then makes s4 current and s3 the one before, so s1 is refused. The
    // refused attempt with c1 at 4999 uses nothing up: the same secret is accepted at 5001.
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

// Two users with a device each: one renews its own session, then the other asks for a sid that is
// in use.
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
    // The replaced sids are handed back as well as deleted, so the caller can learn which sessions
    // have ended.
    EXPECT_EQ(second.replaced, std::vector<std::string>{first.session.sid});
    EXPECT_FALSE(db->find_session(first.session.sid));
    auto row = db->find_session(second.session.sid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, second.session.key);
    EXPECT_EQ(row->user, u);

    auto hijack = request(v, "b", "b2");
    // Everything else in this request is valid for the second user; the sid of the first user's
    // live session is the sole reason to refuse it.
    hijack.sid = second.session.sid;
    EXPECT_EQ(db->bootstrap(hijack).outcome, Outcome::sid_taken);
    EXPECT_TRUE(db->find_session(second.session.sid)) << "the victim's session is untouched";
    EXPECT_EQ(db->bootstrap(request(v, "b", "b2")).outcome, Outcome::accepted) << "refusal changed nothing";
}

TEST_F(StorageTest, SessionStateIsSavedAndIdleSessionsExpire) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    db->add_device(u, hash_secret("a"), "", "", 1, 16);
    auto s = db->bootstrap(request(u, "a", "b", 1000)).session;
    // Stores the counter 4242 and the last-seen time 9000 for this sid.
    db->save_session_states({{s.sid, 4242, 9000}});
    auto row = db->find_session(s.sid);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->cc_high, 4242);
    EXPECT_EQ(row->last_seen_ms, 9000);
    // The session began at 1000, so it survives a limit of 8000 just because the saved last-seen
    // time of 9000 was used. A limit of 9001 is past that time and removes it.
    EXPECT_EQ(db->delete_idle_sessions(8000), 0);
    EXPECT_EQ(db->delete_idle_sessions(9001), 1);
    EXPECT_FALSE(db->find_session(s.sid));
}

// Five devices are added at times 10 to 14 with a cap of 3. The two oldest, d0 and d1, are dropped
// and their secrets refused, while d2 to d4 can still enter.
TEST_F(StorageTest, DevicesPerUserAreCappedOldestFirst) {
    const UserId u = db->create_user({.name = "Ava"}, 1);
    for (int i = 0; i < 5; ++i) db->add_device(u, hash_secret("d" + std::to_string(i)), "", "", 10 + i, 3);
    for (int i = 0; i < 5; ++i) {
        auto r = db->bootstrap(request(u, "d" + std::to_string(i), "n" + std::to_string(i)));
        EXPECT_EQ(r.outcome, i < 2 ? Outcome::refused : Outcome::accepted) << i;
    }
}

TEST_F(StorageTest, SecondSecretsAndTheirSuccessorsAreStoredOnlyAsHashes) {
    // Both secrets are long random strings, so finding one in the files could not be a
    // coincidence.
    const std::string secret = net::Aes256gcm::NewKey(210), next = net::Aes256gcm::NewKey(210);
    const UserId u = db->create_user({.name = "Ava"}, 1);
    db->add_device(u, hash_secret(secret), "", "", 1, 16);
    ASSERT_EQ(db->bootstrap(request(u, secret, next)).outcome, Outcome::accepted);
    db.reset();  // checkpoint: everything in the main file and the WAL is on disk
    std::string all;
    // The write-ahead log may be gone after a clean close; a file that cannot be read is skipped.
    for (const char* f : {"kestrelo.db", "kestrelo.db-wal"})
        if (auto t = read_file(dir.file(f))) all += *t;
    // Without this check the searches below would pass on an empty string and prove nothing.
    ASSERT_FALSE(all.empty());
    for (const auto& s : {secret, next}) {
        EXPECT_EQ(all.find(s), std::string::npos);
        // The first 32 characters are searched for as well, which would reveal a secret that was
        // stored cut short or split over pages.
        EXPECT_EQ(all.find(s.substr(0, 32)), std::string::npos);
    }
}

// Covers entry by guests and members, sign-up and password resets, again with a new database for
// each test.
class StorageAccounts : public ::testing::Test {
protected:
    // Builds a request with a new secret, sid and key. Two requests with the same `device` text
    // stand for the same device, and max_devices of 2 makes the third one push out another.
    EntryRequest entry(const std::string& device, std::int64_t now = 1000) {
        EntryRequest r;
        r.secret = hash_secret(net::Aes256gcm::NewKey(200));
        r.sid = net::Aes256gcm::NewKey(18);
        r.key = net::Aes256gcm::NewKey1();
        r.device = device;
        r.now_ms = now;
        r.max_devices = 2;
        return r;
    }
    TempDir dir;
    std::unique_ptr<Storage> db = Storage::open(dir.path());
};

// Guests come first, then one member whose devices are replaced, capped and banned in turn. The
// device checks rely on the times 1000 to 4000 given to the entries.
TEST_F(StorageAccounts, GuestsAndMembersEnterWithTheirDevices) {
    using Outcome = EntryResult::Outcome;
    const EntryRequest g1 = entry("phone");
    const EntryResult guest = db->create_guest({.level = 2, .chips = 700}, g1);
    ASSERT_EQ(guest.outcome, Outcome::accepted);
    // The name is built from the id the new row received, so it can be known just after the
    // insert.
    EXPECT_EQ(guest.user.name, "guest" + std::to_string(guest.user.id));
    EXPECT_EQ(guest.user.chips, 700);
    EXPECT_EQ(guest.user.level, 2);
    EXPECT_EQ(db->find_session(g1.sid)->user, guest.user.id);
    // Sending the same request again repeats its sid, which is already in use by the first guest's
    // session.
    EXPECT_EQ(db->create_guest({}, g1).outcome, Outcome::sid_taken);
    EXPECT_FALSE(db->is_member(guest.user.id));

    const auto ava = db->create_member({"ava@example.com", "", "$argon2id$x", false}, NewUser{}, 1000);
    ASSERT_TRUE(ava);
    // An empty name at creation is filled in from the id, as for guests but with another prefix.
    EXPECT_EQ(db->find_user(*ava)->name, "user" + std::to_string(*ava));
    EXPECT_TRUE(db->is_member(*ava));
    EXPECT_FALSE(db->create_member({"ava@example.com", "Other", "h", false}, NewUser{}, 1000)) << "address taken";
    EXPECT_EQ(db->find_member("ava@example.com")->password_hash, "$argon2id$x");
    EXPECT_FALSE(db->find_member("bo@example.com"));

    // The same device again: its session is replaced. Beyond two devices the oldest goes, sessions too.
    const EntryRequest a1 = entry("phone", 1000), a2 = entry("phone", 2000), b = entry("tablet", 3000),
                       c = entry("laptop", 4000);
    ASSERT_EQ(db->enter_member(*ava, a1).outcome, Outcome::accepted);
    // Same device text as before, so its earlier session is replaced and the device count stays at
    // one.
    const EntryResult again = db->enter_member(*ava, a2);
    ASSERT_EQ(again.outcome, Outcome::accepted);
    EXPECT_EQ(again.replaced, std::vector<std::string>{a1.sid});
    EXPECT_FALSE(db->find_session(a1.sid));
    ASSERT_EQ(db->enter_member(*ava, b).outcome, Outcome::accepted);
    // The laptop would be the third device. The phone was last seen at 2000 and the tablet at
    // 3000, so the phone goes together with its session.
    const EntryResult third = db->enter_member(*ava, c);
    ASSERT_EQ(third.outcome, Outcome::accepted);
    EXPECT_EQ(third.replaced, std::vector<std::string>{a2.sid}) << "the phone was seen least recently";
    EXPECT_FALSE(db->find_session(a2.sid));
    EXPECT_TRUE(db->find_session(b.sid));
    db->set_device_ban(third.session.device, true);
    // The request brings a new secret and a new sid, yet the ban still applies because the device
    // is recognised by its identifier.
    EXPECT_EQ(db->enter_member(*ava, entry("laptop", 5000)).outcome, Outcome::device_banned);
    EXPECT_EQ(db->enter_member(9999, entry("x")).outcome, Outcome::unknown_user);
}

// Follows one guest from the request to membership, with a second guest competing for addresses.
// Times are passed in, so expiry is tested without waiting.
TEST_F(StorageAccounts, ARegistrationWaitsForItsConfirmationThenTheGuestIsAMember) {
    using State = SignupCheck::State;
    const UserId g = db->create_guest({.chips = 1234}, entry("p")).user.id;
    const UserId h = db->create_guest({}, entry("q")).user.id;
    db->create_member({"taken@example.com", "", "h", false}, NewUser{}, 0);
    const SecretHash token = hash_secret("token-1");
    struct Case {
        const char* what;
        UserId user;
        std::string email;
        State state;
    };
    EXPECT_EQ(db->check_signup(g, "taken@example.com", 1000).state, State::email_member);
    EXPECT_EQ(db->check_signup(424242, "a@example.com", 1000).state, State::unknown_user);
    // The sign-up is made at 1000 and lapses at 5000; the cases below look at it from 2000, while
    // it is pending.
    ASSERT_EQ(db->begin_signup(g, "ava@example.com", "hash-1", token, 1000, 5000).state, State::open);
    const std::vector<Case> cases = {
        {"the same guest again", g, "other@example.com", State::pending_self},
        {"another guest, same address", h, "ava@example.com", State::email_pending},
        {"another guest, free address", h, "bo@example.com", State::open},
    };
    for (const auto& c : cases) EXPECT_EQ(db->check_signup(c.user, c.email, 2000).state, c.state) << c.what;
    // The email returned is the one already waiting for this guest, not the one being asked about.
    EXPECT_EQ(db->check_signup(g, "x@example.com", 2000).email, "ava@example.com");
    EXPECT_FALSE(db->create_member({"ava@example.com", "", "h", false}, NewUser{}, 2000)) << "reserved while it waits";

    EXPECT_EQ(db->confirm_signup(hash_secret("token-2"), 2000).outcome, Confirmation::Outcome::unknown);
    // Confirming turns the existing guest row into a member: the id and the 1234 chips are kept,
    // and the password hash given at the start is put in place.
    const Confirmation c = db->confirm_signup(token, 2000);
    EXPECT_EQ(c.outcome, Confirmation::Outcome::confirmed);
    EXPECT_EQ(c.user, g);
    EXPECT_EQ(c.email, "ava@example.com");
    EXPECT_EQ(db->confirm_signup(token, 2000).outcome, Confirmation::Outcome::unknown) << "single-use";
    const User u = *db->find_user(g);
    EXPECT_EQ(u.email, "ava@example.com");
    EXPECT_EQ(u.chips, 1234);
    EXPECT_EQ(db->find_member("ava@example.com")->password_hash, "hash-1");
    EXPECT_EQ(db->check_signup(g, "z@example.com", 3000).state, State::already_member);

    // Lapsed: the address is free again and the link is dead.
    const SecretHash t2 = hash_secret("token-3");
    // This one lapses at 4000, so the checks at 3999 and 4000 fall on either side of the limit.
    ASSERT_EQ(db->begin_signup(h, "bo@example.com", "hash-2", t2, 3000, 4000).state, State::open);
    // Membership is reported ahead of the address being reserved by the other guest.
    EXPECT_EQ(db->check_signup(g, "bo@example.com", 3999).state, State::already_member);
    // At exactly 4000 the earlier request no longer counts, so the same guest may start another
    // for a different address.
    EXPECT_EQ(db->begin_signup(h, "cy@example.com", "hash-3", hash_secret("token-4"), 4000, 9000).state, State::open);
    EXPECT_EQ(db->confirm_signup(t2, 4000).outcome, Confirmation::Outcome::unknown);
    // Cancelling needs the guest and the token together; afterwards the address can be asked for
    // again at once.
    db->cancel_signup(h, hash_secret("token-4"));
    EXPECT_EQ(db->check_signup(h, "cy@example.com", 4000).state, State::open);
}

// The arguments of begin_reset after the token are the present time, the expiry and the shortest
// gap between two requests, here 600 ms.
TEST_F(StorageAccounts, AResetTokenSetsThePasswordOnceWithinItsTime) {
    const auto ava = *db->create_member({"ava@example.com", "", "old", false}, NewUser{}, 0);
    const SecretHash t1 = hash_secret("r1"), t2 = hash_secret("r2");
    ASSERT_TRUE(db->begin_reset(ava, t1, 1000, 5000, 600));
    // Only 500 ms after the first request, so it is refused and the first token goes on working.
    // The next attempt, 601 ms after it, is accepted.
    EXPECT_FALSE(db->begin_reset(ava, t2, 1500, 5500, 600)) << "one mail a while";
    // Looks up whose token it is without changing the password; finish_reset is the call that uses
    // it up.
    EXPECT_EQ(db->reset_user(t1, 1500), ava);
    ASSERT_TRUE(db->begin_reset(ava, t2, 1601, 5601, 600));
    EXPECT_FALSE(db->reset_user(t1, 1601)) << "replaced by the newer token";
    // The expiry is exclusive: a token valid until 5601 is already refused at 5601.
    EXPECT_FALSE(db->finish_reset(t2, "new", 5601)) << "expired";
    ASSERT_TRUE(db->begin_reset(ava, t1, 6000, 9000, 600));
    EXPECT_EQ(db->finish_reset(t1, "new", 6001), ava);
    EXPECT_EQ(db->find_member("ava@example.com")->password_hash, "new");
    EXPECT_FALSE(db->finish_reset(t1, "newer", 6002)) << "single-use";
    ASSERT_TRUE(db->begin_reset(ava, t2, 7000, 9000, 600));
    db->cancel_reset(t2);
    EXPECT_FALSE(db->reset_user(t2, 7000));
    // Just 1 ms after the cancelled request, well inside the 600 ms gap. It passes because
    // cancelling removed the request, so a mail that failed to go out need not block the user.
    EXPECT_TRUE(db->begin_reset(ava, t1, 7001, 9000, 600)) << "a cancelled one does not count";
}

// Applies just the first schema step and inserts a user, then opens the file through Storage so
// that the remaining steps run over an existing row.
TEST(AccountSchema, AVersionOneDatabaseGainsTheAccountTablesAndKeepsItsRows) {
    TempDir dir;
    {
        Db db(dir.file("kestrelo.db"));
        migrate(db, {schema_migrations()[0]});
        db.exec("INSERT INTO users (name, created_ms) VALUES ('old', 1)");
    }
    auto storage = Storage::open(dir.path());
    EXPECT_EQ(storage->schema_version(), static_cast<int>(schema_migrations().size()));
    EXPECT_EQ(storage->find_user(1)->name, "old");
    EXPECT_FALSE(storage->find_user(1)->bot) << "existing users are people";
    // The sign-up check works for the old user, which shows that the tables added later can be
    // used with rows from before them.
    EXPECT_EQ(storage->check_signup(1, "a@example.com", 0).state, SignupCheck::State::open);
    EXPECT_TRUE(storage->integrity_ok());
}

}  // namespace
}  // namespace service

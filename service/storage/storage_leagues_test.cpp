// Profiles, renames and leagues in the database.
#include <gtest/gtest.h>

#include "service/storage/schema.h"
#include "service/storage/storage.h"
#include "service/tests/temp_dir.h"

namespace service {
namespace {

using testing::TempDir;

// Every test gets its own directory and a new database. `dir` is declared before `db`, so the
// database is closed before its directory object is destroyed.
class StorageLeagues : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Storage> db = Storage::open(dir.path());

    // The optional result is dereferenced unchecked, so a test has to use an address that is not
    // yet taken.
    UserId member(const std::string& email, const std::string& name, std::int64_t chips) {
        return *db->create_member({email, name, "hash", false}, NewUser{.chips = chips}, 0);
    }
    // A game of the four, ended at `now` with the given changes.
    void game(const std::vector<UserId>& four, const std::vector<StandingChange>& changes, std::int64_t now) {
        const GameStart g = db->start_game({"t", 1, four, {}, 0, 0, now - 1000});
        // A fatal assertion in a helper leaves just the helper; the calling test goes on and its
        // later checks may fail as well.
        ASSERT_NE(g.game_id, 0);
        ASSERT_TRUE(db->finish_game(g.game_id, changes, "{}", now));
    }
};

// The wins are placed in time so that each ordering rule decides once: Ava at 10,000 and 20,000,
// Bo at 20,000, Dara at 25,000. In each change the last two numbers are kots and hakem_kots, after
// the won flag.
TEST_F(StorageLeagues, AGameEndCountsWinsAndKotsAndWritesALeagueRowPerWinOfAPerson) {
    const UserId ava = member("ava@example.com", "Ava", 100), bo = member("bo@example.com", "Bo", 100);
    const UserId never = member("cy@example.com", "Cy", 100);
    const UserId bot = db->create_bot("Robo", 5, 1000, 0);
    game({ava, bo, bot, bot},
         {{ava, 40, 90, 2, true, 1, 0}, {bo, -20, 0, 1, false, 0, 0}, {bot, 40, 90, 5, true, 1, 1}}, 10'000);
    game({ava, bo, bot, bot}, {{ava, 40, 90, 2, true, 0, 0}, {bo, 40, 90, 1, true, 2, 1}}, 20'000);
    const UserId dara = member("dara@example.com", "Dara", 100);
    game({dara, bot, bot, bot}, {{dara, 40, 90, 1, true, 0, 0}}, 25'000);
    // Ended by agreement: nobody won.
    game({ava, bo, bot, bot}, {{ava, 0, 10, 2, false, 0, 0}, {bo, 0, 10, 1, false, 0, 0}}, 30'000);

    // Ava's two wins brought 1 and 0 kots. The drawn game at 30,000 leaves these counters alone,
    // because nobody in it has the won flag set.
    EXPECT_EQ(db->user_stats(ava)->wins, 2);
    EXPECT_EQ(db->user_stats(ava)->kots, 1);
    EXPECT_EQ(db->user_stats(bo)->wins, 1);
    EXPECT_EQ(db->user_stats(bo)->hakem_kots, 1);
    EXPECT_EQ(db->user_stats(bot)->wins, 0) << "bots keep no record";
    EXPECT_FALSE(db->user_stats(424242));

    // Ava has 40 + 40 = 80. Dara and Bo both have 40, and Dara's came at 25,000 against Bo's
    // 20,000. Bo's loss of 20 takes nothing from his league total.
    const auto all = db->league_standings(0, 40'000);
    ASSERT_EQ(all.size(), 3u) << "only wins of people count";
    EXPECT_EQ(all[0].user, ava);
    EXPECT_EQ(all[0].score, 80);
    EXPECT_EQ(all[0].reached_ms, 20'000);
    EXPECT_EQ(all[1].user, dara) << "ties go to who reached the score last";
    EXPECT_EQ(all[2].user, bo);
    EXPECT_EQ(all[2].score, 40);
    // The start cuts off Ava's win at 10,000 and the exclusive end cuts off Dara's at exactly
    // 25,000. Ava and Bo remain with 40 each at the same moment, so the id decides.
    const auto second = db->league_standings(15'000, 25'000);
    ASSERT_EQ(second.size(), 2u) << "[from, to)";
    EXPECT_EQ(second[0].user, ava) << "reached together: the lower id";
    EXPECT_EQ(second[1].user, bo);

    // Here losses do count: Bo has -20 + 40 + 0 = 20. Cy has no finished game and so no score_ms.
    const auto overall = db->overall_standings();
    ASSERT_EQ(overall.size(), 3u) << "people who finished a game; not the one who never played, not bots";
    EXPECT_EQ(overall[0].user, ava);
    EXPECT_EQ(overall[0].score, 80);
    EXPECT_EQ(overall[2].score, 20);
    (void)never;
}

// Three changes are free and later ones cost 50. From 120 chips the balance goes 120, 70, 20, and
// then the next change cannot be paid.
TEST_F(StorageLeagues, ARenameAndItsChargeGoTogether) {
    using Outcome = RenameResult::Outcome;
    const UserId ava = member("ava@example.com", "Ava", 120);
    member("bo@example.com", "Bo_1", 0);
    // The guest has plenty of chips, so the refusal further down can come from nothing but the
    // missing membership.
    const UserId guest = db->create_user({.name = "guest9", .chips = 1000}, 0);

    for (int i = 1; i <= 3; ++i) {
        const RenameResult r = db->rename_user(ava, "Ava" + std::to_string(i), 3, 50);
        EXPECT_EQ(r.outcome, Outcome::renamed);
        EXPECT_EQ(r.chips, 120) << "change " << i << " is free";
        EXPECT_EQ(r.renames, i);
    }
    EXPECT_EQ(db->rename_user(ava, "bo_1", 3, 50).outcome, Outcome::name_taken) << "case does not count";
    // Asking for the current name reports success but does not raise the count, so the change
    // after it is still the fourth.
    EXPECT_EQ(db->rename_user(ava, "Ava3", 3, 50).chips, 120) << "the same name costs nothing";
    // The search for a taken name leaves out the user's own row, so a change of case passes. It is
    // still a real change: with 3 renames done and 3 free, it costs 50.
    RenameResult fourth = db->rename_user(ava, "AVA3", 3, 50);
    EXPECT_EQ(fourth.outcome, Outcome::renamed) << "its own name in other letters";
    EXPECT_EQ(fourth.chips, 70);
    EXPECT_EQ(fourth.renames, 4);
    fourth = db->rename_user(ava, "Ava5", 3, 50);
    EXPECT_EQ(fourth.chips, 20);
    const RenameResult poor = db->rename_user(ava, "Ava6", 3, 50);
    EXPECT_EQ(poor.outcome, Outcome::short_of_chips);
    EXPECT_EQ(db->find_user(ava)->name, "Ava5");
    EXPECT_EQ(db->find_user(ava)->chips, 20);
    // Three free changes and two paid ones. The taken name, the unchanged name and the one that
    // was too dear are not counted.
    EXPECT_EQ(db->user_stats(ava)->renames, 5);
    EXPECT_EQ(db->rename_user(guest, "Guesty", 3, 50).outcome, Outcome::not_member);
    EXPECT_EQ(db->find_user(guest)->name, "guest9");

    EXPECT_EQ(db->password_hash(ava), "hash");
    EXPECT_TRUE(db->password_hash(guest).empty());
    // An open reset token is set up first, to show that changing the password removes it well
    // before its expiry at 10,000.
    ASSERT_TRUE(db->begin_reset(ava, hash_secret("t"), 0, 10'000, 0));
    EXPECT_TRUE(db->set_password(ava, "new-hash"));
    EXPECT_EQ(db->password_hash(ava), "new-hash");
    EXPECT_FALSE(db->reset_user(hash_secret("t"), 1)) << "an older reset link is spent";
    // A guest has no email, so the update matches no row and the call reports false.
    EXPECT_FALSE(db->set_password(guest, "x"));
}

TEST_F(StorageLeagues, AClosedLeagueKeepsItsPlacesAndCupsAndPaysAPrizeOnce) {
    const UserId a = member("a@example.com", "Aa", 0), b = member("b@example.com", "Bb", 0),
                 c = member("c@example.com", "Cc", 0), d = member("d@example.com", "Dd", 0);
    std::vector<LeagueStanding> places;
    // The list's size before each push lowers the score, giving c 100, a 99, d 98 and b 97. The
    // ids are deliberately out of order, so a result sorted by id would fail.
    for (UserId u : {c, a, d, b}) places.push_back({u, "", 1, 100 - static_cast<std::int64_t>(places.size()), 5});
    EXPECT_FALSE(db->league_closed(0));
    db->close_league(0, 77, places, 999);
    EXPECT_EQ(db->league_closed(0), 77);
    EXPECT_FALSE(db->league_closed(1));
    const auto kept = db->league_places(0, 77);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].place, 1);
    EXPECT_EQ(kept[0].standing.user, c);
    // The standing was passed in with an empty name; this one comes from the users table at
    // reading time.
    EXPECT_EQ(kept[0].standing.name, "Cc");
    EXPECT_EQ(kept[3].standing.user, b);
    const auto cups = db->league_cups(0);
    ASSERT_EQ(cups.size(), 3u) << "places 1 to 3";
    EXPECT_EQ(cups[0].cup, 1);
    EXPECT_EQ(cups[0].user, c);
    EXPECT_EQ(cups[2].user, d);
    EXPECT_EQ(cups[2].awarded_ms, 999);
    EXPECT_TRUE(db->league_cups(1).empty());

    // Chips go from 0 to 600, stay there on the repeated claim, and reach 700 with the 100 from
    // the other kind.
    const PrizeClaim first = db->claim_league_prize(0, 77, a, 600, 1000);
    EXPECT_EQ(first.outcome, PrizeClaim::Outcome::paid);
    EXPECT_EQ(first.chips, 600);
    EXPECT_EQ(db->claim_league_prize(0, 77, a, 600, 1001).outcome, PrizeClaim::Outcome::already_paid);
    EXPECT_EQ(db->claim_league_prize(1, 77, a, 100, 1002).outcome, PrizeClaim::Outcome::paid) << "another league";
    EXPECT_EQ(db->claim_league_prize(0, 77, 424242, 1, 1003).outcome, PrizeClaim::Outcome::unknown_user);
    EXPECT_EQ(db->find_user(a)->chips, 700);
}

// The number passed in is 0 each time and is ignored. With 3 kept, adding number 5 deletes up to
// 2, so 2 is gone and 3 is the oldest left. The other kind starts its own count at 1.
TEST_F(StorageLeagues, SnapshotsAreNumberedPerKindAndTheOldestGo) {
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(db->add_league_snapshot({'C', 0, "c" + std::to_string(i), {}, {}, {}, i}, 3), i);
    EXPECT_EQ(db->add_league_snapshot({'P', 0, "p", "1,2", "3", "", 9}, 3), 1);
    EXPECT_FALSE(db->league_snapshot('C', 2));
    EXPECT_EQ(db->league_snapshot('C', 3)->data, "c3");
    EXPECT_EQ(db->latest_league_snapshot('C')->number, 5);
    EXPECT_EQ(db->latest_league_snapshot('P')->award_day, "1,2");
    EXPECT_FALSE(db->league_snapshot('P', 2));
}

// Builds a database with just the first three schema steps, then lets Storage::open apply the rest
// over existing rows.
TEST(LeagueSchema, AVersionThreeDatabaseKeepsItsPlayersWithEmptyRecords) {
    TempDir dir;
    {
        Db db(dir.file("kestrelo.db"));
        migrate(db, {schema_migrations().begin(), schema_migrations().begin() + 3});
        // The player has a score but, as no game has ended under the newer schema, no score_ms.
        // That keeps him out of the overall list despite his 500 points.
        db.exec("INSERT INTO users (name, score, created_ms) VALUES ('old', 500, 1)");
    }
    auto storage = Storage::open(dir.path());
    EXPECT_EQ(storage->schema_version(), static_cast<int>(schema_migrations().size()));
    EXPECT_EQ(storage->find_user(1)->score, 500);
    EXPECT_EQ(storage->user_stats(1)->wins, 0);
    EXPECT_TRUE(storage->overall_standings().empty()) << "he has finished no game since";
    EXPECT_TRUE(storage->integrity_ok());
}

}  // namespace
}  // namespace service

// Leagues in the database: a row per win written with the game's end, the places and cups of
// finished leagues, the published lists and the prizes paid for them.
#include <string>

#include "service/storage/storage.h"

namespace service {
namespace {

// Reads five columns in a row from `first`: id, name, level, score and the time it was reached.
// The select lists in this file keep that order, so a column added in the middle of one shifts the
// fields that follow. league_places passes 1 because its column 0 holds the place.
LeagueStanding read_standing(const Statement& st, int first = 0) {
    LeagueStanding s;
    s.user = st.i64(first);
    s.name = st.text(first + 1);
    s.level = static_cast<int>(st.i64(first + 2));
    s.score = st.i64(first + 3);
    s.reached_ms = st.i64(first + 4);
    return s;
}

}  // namespace

// Takes neither mu_ nor a transaction, unlike the public queries below, so both have to be held by
// whoever calls it while writing the game's end. Both statements are prepared once and bound again
// for each player. The users' score column is not touched here, just the counters and score_ms.
void Storage::record_game_for_leagues(std::int64_t game_id, const std::vector<StandingChange>& changes,
                                      std::int64_t now_ms) {
    // score_ms is set for losers as well as winners. It is what lets a person into
    // overall_standings, so someone who finished one lost game is listed there. The is_bot
    // condition makes this a no-op for bots.
    auto stats = db_.prepare(
        "UPDATE users SET wins = wins + ?, kots = kots + ?, hakem_kots = hakem_kots + ?, score_ms = ? "
        "WHERE id = ? AND is_bot = 0");
    // Inserting through a SELECT on users writes no row when the id is unknown or belongs to a
    // bot, so no separate check is needed before the insert.
    auto win = db_.prepare(
        "INSERT INTO league_wins (user_id, game_id, score, won_ms) "
        "SELECT id, ?, ?, ? FROM users WHERE id = ? AND is_bot = 0");
    for (const auto& c : changes) {
        stats.bind(1, std::int64_t{c.won ? 1 : 0})
            .bind(2, std::int64_t{c.kots})
            .bind(3, std::int64_t{c.hakem_kots})
            .bind(4, now_ms)
            .bind(5, c.user);
        stats.run();
        // Only wins count in the leagues.
        if (!c.won) continue;
        // A win with a negative change is stored as 0 rather than lowering the league total: +40
        // stores 40, -20 stores 0. The row is still written, so such a winner appears in the
        // league and the time of the last win moves on.
        win.bind(1, game_id).bind(2, c.score_delta > 0 ? c.score_delta : 0).bind(3, now_ms).bind(4, c.user);
        win.run();
    }
}

// Adds up the wins in the half-open range [from_ms, to_ms), so a win exactly on a boundary falls
// into the later of two adjoining leagues. Wins of 40 at 10,000 and 20,000 give a total of 80
// reached at 20,000. Equal totals put the later time first, then the lower id, which keeps the
// order fixed between calls.
std::vector<LeagueStanding> Storage::league_standings(std::int64_t from_ms, std::int64_t to_ms) {
    std::lock_guard lock(mu_);
    std::vector<LeagueStanding> out;
    auto st = db_.prepare(
        "SELECT u.id, u.name, u.level, w.total, w.reached FROM "
        "(SELECT user_id, sum(score) AS total, max(won_ms) AS reached FROM league_wins "
        " WHERE won_ms >= ? AND won_ms < ? GROUP BY user_id) w JOIN users u ON u.id = w.user_id "
        "WHERE u.is_bot = 0 ORDER BY w.total DESC, w.reached DESC, u.id");
    st.bind(1, from_ms).bind(2, to_ms);
    while (st.step()) out.push_back(read_standing(st));
    return out;
}

// Ranks by the running score in users, not by league_wins, so lost points count here. People with
// no score_ms have no finished game on record and are left out, whatever their score.
std::vector<LeagueStanding> Storage::overall_standings() {
    std::lock_guard lock(mu_);
    std::vector<LeagueStanding> out;
    auto st = db_.prepare(
        "SELECT id, name, level, score, score_ms FROM users WHERE is_bot = 0 AND score_ms IS NOT NULL "
        "ORDER BY score DESC, score_ms DESC, id");
    while (st.step()) out.push_back(read_standing(st));
    return out;
}

// An empty result means no close is recorded for this kind, which keeps it distinct from a closed
// period numbered 0.
std::optional<std::int64_t> Storage::league_closed(int kind) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare("SELECT period FROM league_closed WHERE kind = ?");
    st.bind(1, std::int64_t{kind});
    if (!st.step()) return std::nullopt;
    return st.i64(0);
}

// The order of `places` is the ranking; scores are stored but not compared again. Places, cups and
// the closed mark commit together, so league_closed cannot report this period while its places are
// missing. An empty list still records the close.
void Storage::close_league(int kind, std::int64_t period, const std::vector<LeagueStanding>& places,
                           std::int64_t cup_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    {
        auto st = db_.prepare(
            "INSERT OR REPLACE INTO league_places (kind, period, place, user_id, score, reached_ms) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        auto cup = db_.prepare(
            "INSERT OR REPLACE INTO league_cups (kind, period, cup, user_id, awarded_ms) VALUES (?, ?, ?, ?, ?)");
        for (std::size_t i = 0; i < places.size(); ++i) {
            const LeagueStanding& p = places[i];
            // Places count from 1: index 0 becomes place 1, and index 3 becomes place 4, which
            // gets a row but no cup.
            const auto place = static_cast<std::int64_t>(i + 1);
            st.bind(1, std::int64_t{kind}).bind(2, period).bind(3, place).bind(4, p.user).bind(5, p.score).bind(
                6, p.reached_ms);
            st.run();
            if (place > 3) continue;
            cup.bind(1, std::int64_t{kind}).bind(2, period).bind(3, place).bind(4, p.user).bind(5, cup_ms);
            cup.run();
        }
    }
    db_.prepare("INSERT OR REPLACE INTO league_closed (kind, period) VALUES (?, ?)")
        .bind(1, std::int64_t{kind})
        .bind(2, period)
        .run();
    tx.commit();
}

// Score and time are those kept at the close, while name and level come from users as they are
// now, so a rename shows in old leagues. The join drops a place whose user row no longer exists.
std::vector<LeaguePlace> Storage::league_places(int kind, std::int64_t period) {
    std::lock_guard lock(mu_);
    std::vector<LeaguePlace> out;
    auto st = db_.prepare(
        "SELECT p.place, u.id, u.name, u.level, p.score, p.reached_ms FROM league_places p "
        "JOIN users u ON u.id = p.user_id WHERE p.kind = ? AND p.period = ? ORDER BY p.place");
    st.bind(1, std::int64_t{kind}).bind(2, period);
    while (st.step()) out.push_back({static_cast<int>(st.i64(0)), read_standing(st, 1)});
    return out;
}

// Newest period first, and within a period the first cup before the third.
std::vector<LeagueCup> Storage::league_cups(int kind) {
    std::lock_guard lock(mu_);
    std::vector<LeagueCup> out;
    auto st = db_.prepare(
        "SELECT c.period, c.cup, u.id, u.name, u.level, c.awarded_ms FROM league_cups c "
        "JOIN users u ON u.id = c.user_id WHERE c.kind = ? ORDER BY c.period DESC, c.cup");
    st.bind(1, std::int64_t{kind});
    while (st.step())
        out.push_back({st.i64(0), static_cast<int>(st.i64(1)), st.i64(2), st.text(3), static_cast<int>(st.i64(4)),
                       st.i64(5)});
    return out;
}

// Ignores s.number and hands out the next number for this kind, which it returns. Reading the
// maximum, inserting and pruning share one lock and one transaction, so two calls cannot take the
// same number. `keep` has to be at least 1: with 0 the delete would also remove the row just
// added.
std::int64_t Storage::add_league_snapshot(const LeagueSnapshot& s, std::size_t keep) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    const std::string kind(1, s.kind);
    std::int64_t number = 1;
    {
        // For a kind with no rows max() is null, which coalesce turns into 0, so numbering starts
        // at 1.
        auto st = db_.prepare("SELECT coalesce(max(number), 0) + 1 FROM league_snapshots WHERE kind = ?");
        st.bind(1, kind);
        if (st.step()) number = st.i64(0);
    }
    db_.prepare(
           "INSERT INTO league_snapshots (kind, number, data, award_day, award_week, award_month, created_ms) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(1, kind)
        .bind(2, number)
        .bind(3, s.data)
        .bind(4, s.award_day)
        .bind(5, s.award_week)
        .bind(6, s.award_month)
        .bind(7, s.created_ms)
        .run();
    // A client may still be fetching the one it was told of a moment ago: a few stay.
    db_.prepare("DELETE FROM league_snapshots WHERE kind = ? AND number <= ?")
        .bind(1, kind)
        .bind(2, number - static_cast<std::int64_t>(keep))
        .run();
    tx.commit();
    return number;
}

namespace {
// Steps the statement itself, so callers pass it bound but not yet stepped. The indexes follow the
// order in kSnapshotColumns.
std::optional<LeagueSnapshot> read_snapshot(Statement& st) {
    if (!st.step()) return std::nullopt;
    LeagueSnapshot s;
    const std::string kind = st.text(0);
    s.kind = kind.empty() ? 'C' : kind[0];
    s.number = st.i64(1);
    s.data = st.text(2);
    s.award_day = st.text(3);
    s.award_week = st.text(4);
    s.award_month = st.text(5);
    s.created_ms = st.i64(6);
    return s;
}
// The trailing space matters: both callers append their WHERE clause directly.
constexpr const char* kSnapshotColumns =
    "SELECT kind, number, data, award_day, award_week, award_month, created_ms FROM league_snapshots ";
}  // namespace

// Empty for a number not handed out yet and also for one that add_league_snapshot has already
// pruned.
std::optional<LeagueSnapshot> Storage::league_snapshot(char kind, std::int64_t number) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare(std::string(kSnapshotColumns) + "WHERE kind = ? AND number = ?");
    st.bind(1, std::string(1, kind)).bind(2, number);
    return read_snapshot(st);
}

std::optional<LeagueSnapshot> Storage::latest_league_snapshot(char kind) {
    std::lock_guard lock(mu_);
    auto st = db_.prepare(std::string(kSnapshotColumns) + "WHERE kind = ? ORDER BY number DESC LIMIT 1");
    st.bind(1, std::string(1, kind));
    return read_snapshot(st);
}

// Pays a user once per kind and period. The claim row and the chips commit together, so neither a
// paid prize without a claim nor a claim without its payment can remain. For an unknown user the
// result keeps its initial outcome, and nothing is written.
PrizeClaim Storage::claim_league_prize(int kind, std::int64_t period, UserId user, std::int64_t award,
                                       std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    PrizeClaim out;
    Transaction tx(db_);
    {
        auto st = db_.prepare("SELECT chips FROM users WHERE id = ?");
        st.bind(1, user);
        if (!st.step()) return out;
        out.chips = st.i64(0);
    }
    db_.prepare(
           "INSERT OR IGNORE INTO league_claims (kind, period, user_id, award, claimed_ms) VALUES (?, ?, ?, ?, ?)")
        .bind(1, std::int64_t{kind})
        .bind(2, period)
        .bind(3, user)
        .bind(4, award)
        .bind(5, now_ms)
        .run();
    // With OR IGNORE a repeated claim is no error but changes no row, and that is how it is
    // recognised. The count belongs to the latest write, so no other write may come between the
    // insert and this check.
    if (db_.changes() == 0) {
        out.outcome = PrizeClaim::Outcome::already_paid;
        return out;
    }
    db_.prepare("UPDATE users SET chips = chips + ? WHERE id = ?").bind(1, award).bind(2, user).run();
    tx.commit();
    out.outcome = PrizeClaim::Outcome::paid;
    // The balance was read before the update in the same transaction, so adding the award gives
    // the stored value without a second query.
    out.chips += award;
    return out;
}

}  // namespace service

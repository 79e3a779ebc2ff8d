// Bots and games in the database: the entry fee and the game's row go together, and so do the
// players' new standings and the game's result.
#include <charconv>
#include <string>

#include "service/storage/storage.h"
#include "service/storage/storage_rows.h"

namespace service {
namespace {

// Joins ids with commas and no spaces, so 3, 7 and 12 give "3,7,12" and an empty list gives an
// empty string. end_open_games parses this format back, so the two must change together.
std::string id_list(const std::vector<UserId>& ids) {
    std::string out;
    for (UserId id : ids) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

}  // namespace

// Bots live in the users table with is_bot set and no address. That flag is what keeps them out of
// the fee, standings and refund updates below.
UserId Storage::create_bot(const std::string& name, int level, std::int64_t chips, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare(
           "INSERT INTO users (name, email, level, score, chips, admin, theme, banned_until, created_ms, is_bot) "
           "VALUES (?, NULL, ?, 0, ?, 0, '0000000000', 0, ?, 1)")
        .bind(1, name)
        .bind(2, std::int64_t{level})
        .bind(3, chips)
        .bind(4, now_ms)
        .run();
    const UserId id = db_.last_insert_id();
    tx.commit();
    return id;
}

// Returns up to n bots that are not in busy, lowest id first. With bots 1, 2 and 3, busy holding 2
// and n 2, the result is 1 and 3. The list is shorter than n when too few are idle.
std::vector<User> Storage::idle_bots(const std::vector<UserId>& busy, std::size_t n) {
    std::lock_guard lock(mu_);
    std::vector<User> out;
    if (n == 0) return out;
    // Busy bots are few (four a table at most); they are skipped here rather than bound.
    auto st = db_.prepare("SELECT " + std::string(rows::kUserFields) + " FROM users WHERE is_bot = 1 ORDER BY id");
    // The size is tested first, so no further row is fetched once enough bots are found.
    while (out.size() < n && st.step()) {
        User u = rows::read_user(st);
        if (std::find(busy.begin(), busy.end(), u.id) == busy.end()) out.push_back(std::move(u));
    }
    return out;
}

std::vector<std::string> Storage::bot_names() {
    std::lock_guard lock(mu_);
    std::vector<std::string> out;
    auto st = db_.prepare("SELECT name FROM users WHERE is_bot = 1");
    while (st.step()) out.push_back(st.text(0));
    return out;
}

std::vector<User> Storage::humans_by_score(std::size_t limit) {
    std::lock_guard lock(mu_);
    std::vector<User> out;
    // Equal scores are ordered by id, which keeps the ranking stable between calls.
    auto st = db_.prepare("SELECT " + std::string(rows::kUserFields) +
                          " FROM users WHERE is_bot = 0 ORDER BY score DESC, id LIMIT ?");
    st.bind(1, static_cast<std::int64_t>(limit));
    while (st.step()) out.push_back(rows::read_user(st));
    return out;
}

// Takes the entry fee from each paying user and records the game, or does neither. When someone
// cannot pay, the result lists those users and no game row is written.
GameStart Storage::start_game(const NewGame& g) {
    std::lock_guard lock(mu_);
    GameStart out;
    Transaction tx(db_);
    {
        // The balance test sits inside the UPDATE, so chips cannot drop below zero: with a fee of
        // 100, a user with 100 ends at 0 and one with 99 is left alone.
        auto pay = db_.prepare("UPDATE users SET chips = chips - ?1 WHERE id = ?2 AND is_bot = 0 AND chips >= ?1");
        for (UserId id : g.paying) {
            pay.bind(1, g.entry_fee).bind(2, id);
            pay.run();
            // No changed row means too few chips, but also an unknown id or a bot. The loop
            // carries on after a failure so that the caller learns of all of them at once.
            if (db_.changes() == 0) out.short_of_chips.push_back(id);
        }
    }
    if (!out.short_of_chips.empty()) return out;  // rolled back: nobody paid
    db_.prepare(
           "INSERT INTO games (table_id, seed, players, stake_level, entry_fee, started_ms) VALUES (?, ?, ?, ?, ?, ?)")
        .bind(1, g.table_id)
        .bind(2, static_cast<std::int64_t>(g.seed))
        .bind(3, id_list(g.players))
        .bind(4, std::int64_t{g.stake_level})
        .bind(5, g.entry_fee)
        .bind(6, g.now_ms)
        .run();
    out.game_id = db_.last_insert_id();
    tx.commit();
    return out;
}

// Applies the standings once per game. The update matches only a game that is still open, so a
// second call, or an unknown id, returns false before any score or chips change.
bool Storage::finish_game(std::int64_t game_id, const std::vector<StandingChange>& changes, const std::string& result,
                          std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    Transaction tx(db_);
    db_.prepare("UPDATE games SET ended_ms = ?, result = ? WHERE id = ? AND ended_ms IS NULL")
        .bind(1, now_ms)
        .bind(2, result)
        .bind(3, game_id)
        .run();
    if (db_.changes() == 0) return false;
    // Chips never go below zero, whatever a loss would take.
    auto st = db_.prepare(
        "UPDATE users SET score = score + ?, chips = max(0, chips + ?), level = ? WHERE id = ? AND is_bot = 0");
    // Score and chips are changed by a difference, while level is overwritten. A user with 30
    // chips and a change of -50 ends at 0. Entries for bots match no row.
    for (const auto& c : changes) {
        st.bind(1, c.score_delta).bind(2, c.chips_delta).bind(3, std::int64_t{c.level}).bind(4, c.user);
        st.run();
    }
    // Called before the commit so that the league records and the standings are kept or dropped
    // together.
    record_game_for_leagues(game_id, changes, now_ms);
    tx.commit();
    return true;
}

// Closes the games that have no end time and gives their entry fee back to the human players, all
// in one transaction. The returned totals count games closed, refunds made and chips returned.
Storage::OpenGamesEnded Storage::end_open_games(const std::string& result, std::int64_t now_ms) {
    std::lock_guard lock(mu_);
    OpenGamesEnded out;
    Transaction tx(db_);
    struct Open {
        std::int64_t id, fee;
        std::string players;
    };
    // The open games are copied out first, because the loop below updates the same rows that this
    // query selects.
    std::vector<Open> open;
    {
        auto st = db_.prepare("SELECT id, entry_fee, players FROM games WHERE ended_ms IS NULL ORDER BY id");
        while (st.step()) open.push_back({st.i64(0), st.i64(1), st.text(2)});
    }
    auto refund = db_.prepare("UPDATE users SET chips = chips + ? WHERE id = ? AND is_bot = 0");
    auto end = db_.prepare("UPDATE games SET ended_ms = ?, result = ? WHERE id = ? AND ended_ms IS NULL");
    for (const Open& g : open) {
        std::size_t start = 0;
        // For "3,7" the first pass takes "3" and moves start to 2; the second finds no comma,
        // takes "7" and moves start past the end, which stops the loop.
        while (start < g.players.size()) {
            std::size_t comma = g.players.find(',', start);
            if (comma == std::string::npos) comma = g.players.size();
            const std::string id = g.players.substr(start, comma - start);
            start = comma + 1;
            std::int64_t user = 0;
            const auto [end_of_id, ec] = std::from_chars(id.data(), id.data() + id.size(), user);
            // The whole piece must be a number: an empty piece, trailing characters or an
            // overflowing value is skipped, and the other players are still refunded.
            if (ec != std::errc{} || end_of_id != id.data() + id.size()) continue;
            refund.bind(1, g.fee).bind(2, user);
            refund.run();
            // Bots and users who no longer exist change no row, so they stay out of the totals.
            if (db_.changes() > 0) {
                ++out.refunds;
                out.chips += g.fee;
            }
        }
        end.bind(1, now_ms).bind(2, result).bind(3, g.id);
        end.run();
        ++out.games;
    }
    tx.commit();
    return out;
}

std::optional<GameRow> Storage::find_game(std::int64_t game_id) {
    std::lock_guard lock(mu_);
    // A game still running has NULL in ended_ms and result; these are read as 0 and an empty
    // string, so ended_ms 0 means not finished.
    auto st = db_.prepare(
        "SELECT id, table_id, seed, players, stake_level, entry_fee, started_ms, coalesce(ended_ms, 0), "
        "coalesce(result, '') FROM games WHERE id = ?");
    st.bind(1, game_id);
    if (!st.step()) return std::nullopt;
    GameRow r;
    r.id = st.i64(0);
    r.table_id = st.text(1);
    r.seed = static_cast<std::uint64_t>(st.i64(2));
    r.players = st.text(3);
    r.stake_level = static_cast<int>(st.i64(4));
    r.entry_fee = st.i64(5);
    r.started_ms = st.i64(6);
    r.ended_ms = st.i64(7);
    r.result = st.text(8);
    return r;
}

}  // namespace service

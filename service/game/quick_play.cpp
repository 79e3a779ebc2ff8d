/*
 * Runs the quick-play queue: people ask for a place, bots fill the gaps, and the first four in
 * queue_ become a table. Requests join, leave or refresh the queue, while tick drops the silent,
 * adds bots and opens tables as time passes. open_table starts the game in storage with its entry
 * fee, sends the seating answer and hands the table to runner_. An Entry holds the session to push
 * to and the time last heard from, so a reconnect only refreshes it. Queued bots are held from
 * bots_ and must be released if they get no table.
 */
#include "service/game/quick_play.h"

#include <algorithm>

#include "service/game/free_games.h"
#include "service/secure_random.h"
#include "service/wire/hub.h"

namespace service {
namespace {

constexpr int kTableSize = 4;

}  // namespace

// Codes as used here: 1 queued, 3 refused or cancelled, 4 short of chips, 5 dropped, 6 a new
// count, 8 quick play closed; 7 is the seating answer from qplay_entry. The counts sent include
// bots.
net::OrderedJson qplay_answer(int res, int count) {
    return net::OrderedJson{{"part", "qplay"}, {"res", res}, {"count", count}};
}

QuickPlay::QuickPlay(Hub& hub, Storage& storage, const GameSettings& settings, LogFn log)
    : hub_(hub),
      storage_(storage),
      settings_(settings),
      log_(log),
      bots_(storage, settings.bot_chips),
      runner_(hub, storage, settings, std::move(log), [this](UserId bot) { bots_.release(bot); }) {}

QuickPlay::~QuickPlay() = default;

// The callbacks capture this, so the object must live as long as the hub can call them. In the
// sync hook a running game wins over the queue: resync returning true ends the hook.
void QuickPlay::install() {
    hub_.handle("qplay", [this](RequestContext& ctx) { on_qplay(ctx); });
    hub_.handle("qplay_cancel", [this](RequestContext& ctx) { on_cancel(ctx); });
    hub_.handle("my_cc", [this](RequestContext& ctx) { on_keep_alive(ctx); });
    hub_.handle("fglist", [this](RequestContext& ctx) {
        int lang = 1;
        net::field(ctx.request.body, "lang", lang);
        ctx.reply(free_game_list(settings_, lang));
    });
    hub_.add_ticker([this](std::int64_t now) { tick(now); });
    runner_.install();
    hub_.add_sync_hook([this](Session& s, net::OrderedJson& fields) {
        // A player whose game runs comes back to his table.
        if (runner_.resync(s, fields, hub_.clock().now_ms())) return;
        // A reconnected client resumes its search; its keep-alive now comes from this session.
        if (auto it = find(s.user); it != queue_.end()) {
            it->sid = s.sid;
            it->seen_ms = hub_.clock().now_ms();
            fields["qplay"] = 1;
        }
    });
}

std::vector<QuickPlay::Entry>::iterator QuickPlay::find(UserId user) {
    return std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return !e.bot && e.user == user; });
}

bool QuickPlay::queued(UserId user) const {
    return std::any_of(queue_.begin(), queue_.end(), [&](const Entry& e) { return !e.bot && e.user == user; });
}

std::size_t QuickPlay::humans() const {
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const Entry& e) { return !e.bot; }));
}

void QuickPlay::on_qplay(RequestContext& ctx) {
    std::string game;
    net::field(ctx.request.body, "game", game);
    const int count = static_cast<int>(queue_.size());
    if (game != "hokm") {
        // Only Hokm has tables; other kinds are told they are out of the queue.
        ctx.reply(qplay_answer(3, count));
        return;
    }
    if (!settings_.qplay_open) {
        ctx.reply(qplay_answer(8, count));
        return;
    }
    if (const GameTable* t = table_of(ctx.session.user); t && t->ended_ms == 0) {
        ctx.reply(qplay_answer(3, count));  // his game is still on
        return;
    }
    const auto user = storage_.find_user(ctx.session.user);
    if (!user || user->bot) {
        ctx.reply(qplay_answer(3, count));
        return;
    }
    // stake_table must have a first row here. The chips may still be gone by the time open_table
    // starts the game, so start_game can report a shortage later.
    if (user->chips < settings_.stake_table.front().entry_fee) {
        ctx.reply(qplay_answer(4, count));
        return;
    }
    if (auto it = find(user->id); it != queue_.end()) {
        // Asked again (a resent request after a reconnect, or a second device): same place.
        it->sid = ctx.session.sid;
        it->seen_ms = ctx.now_ms;
        ctx.reply(qplay_answer(1, count));
        return;
    }
    queue_.push_back({user->id, ctx.session.sid, user->name, user->level, false, ctx.now_ms, ctx.now_ms});
    // Replied before open_tables, which may push the seating answer at once, so that 1 is sent
    // ahead of 7.
    ctx.reply(qplay_answer(1, static_cast<int>(queue_.size())));
    const std::size_t before = queue_.size();
    open_tables(ctx.now_ms);
    if (queue_.size() == before) announce_count();
}

void QuickPlay::on_cancel(RequestContext& ctx) {
    const bool was = queued(ctx.session.user);
    if (was) remove(ctx.session.user, std::nullopt);
    ctx.reply(qplay_answer(3, static_cast<int>(queue_.size())));
    if (was) announce_count();
}

void QuickPlay::on_keep_alive(RequestContext& ctx) {
    if (auto it = find(ctx.session.user); it != queue_.end()) {
        it->sid = ctx.session.sid;
        it->seen_ms = ctx.now_ms;
        return;  // the acknowledgement is all it needs
    }
    // A keep-alive from outside the queue: it was dropped (a player just seated needs nothing).
    if (!table_of(ctx.session.user)) ctx.reply(qplay_answer(5, static_cast<int>(queue_.size())));
}

void QuickPlay::announce_count() {
    const int count = static_cast<int>(queue_.size());
    for (const auto& e : queue_)
        if (!e.bot) hub_.push(e.sid, qplay_answer(6, count));
}

void QuickPlay::remove(UserId user, std::optional<int> res) {
    auto it = find(user);
    if (it == queue_.end()) return;
    const std::string sid = it->sid;
    queue_.erase(it);
    if (res) hub_.push(sid, qplay_answer(*res, static_cast<int>(queue_.size())));
    release_bots_if_alone();
}

// Bots alone never start a game, so when the last person leaves, the bots go back to the roster.
// With one person and two bots queued, his cancel leaves the queue empty.
void QuickPlay::release_bots_if_alone() {
    if (humans() != 0) return;
    for (const auto& e : queue_)
        if (e.bot) bots_.release(e.user);
    queue_.clear();
}

void QuickPlay::tick(std::int64_t now) {
    // Ids are gathered first, since remove erases from queue_ and may clear it, which would break
    // a loop over it. The silent go before bots are added and tables opened, so they get no seat.
    std::vector<UserId> silent;
    for (const auto& e : queue_)
        if (!e.bot && now - e.seen_ms > settings_.qplay_silence_ms) silent.push_back(e.user);
    for (UserId u : silent) remove(u, 5);
    if (!silent.empty() && !queue_.empty()) announce_count();
    add_bots(now);
    open_tables(now);
}

void QuickPlay::add_bots(std::int64_t now) {
    if (humans() == 0 || queue_.size() >= kTableSize) return;
    std::int64_t first = now;
    for (const auto& e : queue_)
        if (!e.bot) first = std::min(first, e.joined_ms);
    // The first bot comes once the longest-waiting human has waited long enough, the others one
    // step apart, so the count keeps rising while the table fills.
    std::int64_t due = first + settings_.qplay_bot_wait_ms;
    // last_bot_ms_ counts only while a bot is queued, as it may date from an earlier table. With a
    // wait of 5000, a step of 1000 and a person who joined at 10000, bots are due at 15000, 16000
    // and 17000.
    if (std::any_of(queue_.begin(), queue_.end(), [](const Entry& e) { return e.bot; }))
        due = std::max(due, last_bot_ms_ + settings_.qplay_bot_step_ms);
    bool added = false;
    while (now >= due && queue_.size() < kTableSize) {
        const User bot = bots_.take(now);
        queue_.push_back({bot.id, "", bot.name, bot.level, true, now, now});
        last_bot_ms_ = now;
        added = true;
        // With a step, one bot a call, since due is not worked out again in the loop; with a step
        // of 0 the loop fills the table in one go.
        if (settings_.qplay_bot_step_ms > 0) break;
    }
    if (!added) return;
    if (queue_.size() < kTableSize) announce_count();
}

void QuickPlay::open_tables(std::int64_t now) {
    // Eight in the queue, people among each four, can give two tables in one call; open_table
    // returns false only when the hub gives no table, which ends the loop.
    while (queue_.size() >= kTableSize && humans() > 0)
        if (!open_table(now)) return;
}

bool QuickPlay::open_table(std::int64_t now) {
    auto keys = hub_.create_table();
    if (!keys) return false;  // at the cap: they wait, and the next tick tries again
    std::array<TableSeat, 4> joined;
    for (int i = 0; i < kTableSize; ++i) {
        const Entry& e = queue_[static_cast<std::size_t>(i)];
        joined[static_cast<std::size_t>(i)] = {e.user, e.name, e.level, e.bot, e.sid};
    }
    const int fee = settings_.stake_table.front().entry_fee;
    const std::uint64_t seed = settings_.table_seed ? settings_.table_seed() : random_u64();
    auto table = std::make_unique<GameTable>(keys->id, keys->key, seed, joined,
                                             quick_game_rules(settings_.qplay_hands, settings_.qplay_turn_seconds), now);
    NewGame game{table->id(), table->seed(), {}, {}, 0, fee, now};
    // Positions as the game keeps them, after the ace deal's exchange: 0 and 2 are one team.
    for (int p = 0; p < kTableSize; ++p) game.players.push_back(table->at(p).user);
    for (const auto& s : table->seated())
        if (!s.bot) game.paying.push_back(s.user);
    const GameStart started = storage_.start_game(game);
    // remove_table undoes create_table, and the GameTable goes with its unique_ptr. Returning true
    // makes open_tables look at the queue again without those who could not pay.
    if (started.game_id == 0) {
        // Nobody paid: those who can no longer pay leave the queue, the others keep their places.
        hub_.remove_table(keys->id);
        for (UserId u : started.short_of_chips) remove(u, 4);
        if (!queue_.empty()) announce_count();
        return true;
    }
    table->set_game_id(started.game_id);
    table->bots = bot_strength_for(settings_, table->rules().level);
    // These four go before release_bots_if_alone, which may free the bots still queued: a bot just
    // seated must stay busy until the runner's callback releases it.
    queue_.erase(queue_.begin(), queue_.begin() + kTableSize);
    release_bots_if_alone();

    std::string who;
    for (const auto& s : table->seated()) {
        if (!s.bot) hub_.add_member(table->id(), s.sid);
        who += (who.empty() ? "" : ",") + std::to_string(s.user) + (s.bot ? " (bot)" : "");
    }
    // Built after the members are added and pushed before runner_.open, so the table id and key
    // are sent ahead of what the runner sends for that table.
    const net::OrderedJson entry =
        table->qplay_entry(hub_.table_last_counter(table->id()), now);
    for (const auto& s : table->seated())
        if (!s.bot) hub_.push(s.sid, entry);
    log_("quick-play game " + std::to_string(started.game_id) + " opened for users " + who + ", " +
         hokm::strength_name(table->bots) + " bots");
    runner_.open(std::move(table), now);
    return true;
}

}  // namespace service

#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/config.h"
#include "service/game/bot_roster.h"
#include "service/game/game_table.h"
#include "service/game/table_runner.h"
#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class Hub;
struct RequestContext;

// Quick play: a queue that gathers four players and opens a table for them at stake row 0, and the
// list of free games. Answers (`part` "qplay", members `res` and `count`):
//   1 queued; 6 the number gathered changed (`count`, pushed to everyone queued); 3 out of the queue
//   (after qplay_cancel, or a game kind without quick play, or already at a table); 5 dropped (no
//   keep-alive for a while); 4 fewer chips than stake row 0's entry fee; 8 quick play is switched
//   off; 7 the table is ready: the message is the table's entry, the snapshot with the ace deal.
// Humans who wait long enough get bots in the empty seats, one after another; four humans never wait
// for one. Each human pays the entry fee in the same transaction that records the game.
// Runs under the hub's owner's lock, like every handler.
class QuickPlay {
public:
    QuickPlay(Hub& hub, Storage& storage, const GameSettings& settings, LogFn log);
    ~QuickPlay();

    // The handlers of qplay, qplay_cancel, my_cc and fglist, the queue's timer, and the sync's
    // `qplay` member.
    void install();
    void tick(std::int64_t now_ms);

    bool queued(UserId user) const;
    std::size_t queue_size() const { return queue_.size(); }
    std::size_t table_count() const { return runner_.table_count(); }
    // The table a player (human or bot) sits at, or null.
    GameTable* table_of(UserId user) { return runner_.table_of(user); }
    TableRunner& runner() { return runner_; }

private:
    struct Entry {
        UserId user = 0;
        std::string sid;  // empty for a bot
        std::string name;
        int level = 1;
        bool bot = false;
        std::int64_t joined_ms = 0;
        std::int64_t seen_ms = 0;
    };

    void on_qplay(RequestContext& ctx);
    void on_cancel(RequestContext& ctx);
    void on_keep_alive(RequestContext& ctx);
    std::vector<Entry>::iterator find(UserId user);
    std::size_t humans() const;
    // res 6 with the count to every queued human.
    void announce_count();
    // Takes out a human and tells him `res`; the bots go when no human is left.
    void remove(UserId user, std::optional<int> res);
    void release_bots_if_alone();
    void add_bots(std::int64_t now_ms);
    // Opens tables while four are queued; false when a table cannot be had now.
    void open_tables(std::int64_t now_ms);
    bool open_table(std::int64_t now_ms);

    Hub& hub_;
    Storage& storage_;
    const GameSettings& settings_;
    LogFn log_;
    BotRoster bots_;
    std::vector<Entry> queue_;  // in the order they came
    std::int64_t last_bot_ms_ = 0;
    TableRunner runner_;
};

// A `qplay` answer.
net::OrderedJson qplay_answer(int res, int count);

}  // namespace service

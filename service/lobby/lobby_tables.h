#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "service/config.h"
#include "service/log.h"
#include "service/wire/window_counter.h"

namespace service {

class Hub;
class Rooms;
class Storage;
struct RequestContext;

// The lobby's side of the table rooms: the table list page by page (`tables`), a table's creation
// (`table_get`), entering a table or asking a private one's host (`table_join`), and the host's
// edits of the rules (`rules`) and of the table's name, statement and entry (`t_info`). Runs under
// the hub owner's lock, like the rooms it reads and changes.
class LobbyTables {
public:
    LobbyTables(Hub& hub, Storage& storage, Rooms& rooms, const GameSettings& settings, LogFn log);

    void install();

    static constexpr std::size_t kMaxTitleBytes = 120;
    static constexpr std::size_t kMaxDescBytes = 300;
    // A list frozen at its first page holds at most this many tables.
    static constexpr std::size_t kMaxListed = 1000;

    // Sessions holding a frozen list (tests).
    std::size_t searches() const { return searches_.size(); }

private:
    void on_tables(RequestContext& ctx);
    void on_table_get(RequestContext& ctx);
    void on_table_join(RequestContext& ctx);
    void on_rules(RequestContext& ctx);
    void on_info(RequestContext& ctx);
    void prune_searches(std::int64_t now_ms);

    // One session's search: the ids as they stood when it asked for page 1.
    struct Search {
        std::vector<std::string> ids;
        std::int64_t last_ms = 0;
    };

    Hub& hub_;
    Storage& storage_;
    Rooms& rooms_;
    const GameSettings& settings_;
    LogFn log_;
    std::map<std::string, Search> searches_;  // by session id
    WindowCounter created_;                   // tables created, by user
};

}  // namespace service

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hokm/rules_info.h"
#include "net/bytes.h"
#include "net/record.h"
#include "service/config.h"
#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class GameTable;
class Hub;
class TableRunner;
struct RequestContext;
struct Session;

// A person at a room table.
struct RoomMember {
    UserId user = 0;
    std::string sid;  // his session on the table's stream
    std::string name;
    int level = 1;
};

// A banned user as the ban list shows him.
struct RoomBan {
    UserId user = 0;
    std::string name;
    int level = 1;
};

// One table of the lobby with its room: the stream, the host, the members in the order they came,
// the ordered ready list, the chat's mutes, the bans, the rules, the number of the game last
// started (`play_counter`) and the recent events a joiner replays (`msgs`). Chat, join requests,
// bans and the rules and information edits sit beside this state; the game itself is the table
// runner's while it runs. Positions, roles and rights are always read from here, never from a
// request.
class RoomTable {
public:
    RoomTable(std::string id, net::Bytes key, hokm::hokm_Rules_Info rules, std::int64_t created_ms);

    const std::string& id() const { return id_; }
    const net::Bytes& key() const { return key_; }
    std::int64_t created_ms() const { return created_ms_; }

    UserId host = 0;  // 0: nobody hosts
    hokm::hokm_Rules_Info rules;
    std::vector<RoomMember> members;
    std::vector<UserId> ready;
    bool mute_p = false;
    bool mute_s = false;
    std::vector<RoomBan> bans;
    int play_counter = 0;  // the last game's number; the next game is one more
    std::map<std::string, std::int64_t> join_requests;  // requester -> when he asked (service ms)
    // The table's theme: its host's when he took the table, then each theme he saves there.
    std::string theme;
    std::map<std::int64_t, UserId> chat_authors;         // message number -> its author, for the table's life
    std::int64_t serial = 0;  // the table's number in the order tables were made (administrators' lists)

    RoomMember* member(UserId user);
    const RoomMember* member(UserId user) const;
    bool is_member(UserId user) const { return member(user) != nullptr; }
    bool is_ready(UserId user) const;
    // Takes `user` off the ready list; false when he was not on it.
    bool unready(UserId user);

    // The recent events, oldest first, as a joiner's chat replays them.
    static constexpr std::size_t kMaxEvents = 100;
    void record(net::OrderedJson event);
    // A deleted message leaves the replay: nobody reads its text again.
    void forget_chat(std::int64_t counter);
    const std::deque<net::OrderedJson>& events() const { return events_; }
    bool is_banned(UserId user) const;

    // Snapshot texts: the members and the bans as {"Items":[...]}, the ready list's ids, the events.
    std::string users_text() const;
    std::string bans_text() const;
    net::OrderedJson ready_ids() const;
    std::string msgs_text() const;

private:
    std::string id_;
    net::Bytes key_;
    std::int64_t created_ms_;
    std::deque<net::OrderedJson> events_;
};

// How a game is to start: the four players in the order they sit before the ace deal, and whether
// the seed shuffles them; or the refusal's part.
struct StartChoice {
    std::string refusal;  // "play2" fewer than four ready, "play3" the named players are not the ready
                          // ones, "play4" the way does not fit the ace-card rule; empty: accepted
    std::vector<UserId> players;
    bool shuffled = false;
};
// `type` c (the named four in their seats, chosen partners), cr (the named four, partners by the ace
// card), cre (the four ready, partners by the ace card), r (four of the ready at random), hr (the
// host and three of the ready at random); `named` the request's ids in order; `pick` draws an index
// below its argument.
StartChoice choose_players(const std::string& type, const std::vector<UserId>& named, const std::vector<UserId>& ready,
                           UserId host, bool ace_rule, const std::function<std::size_t(std::size_t)>& pick);

// The table rooms of the service: their state, the requests of the table menu and the ready list
// (ready, play, req_end_g, del_t, left_t, h_transfer, mute_p, mute_s), the games they start at the
// table runner, and a member's way back after a reconnect (sync_tbl_w, sync_tbl_p). The lobby
// creates, lists and enters them through the public operations. Runs under the hub owner's lock.
class Rooms {
public:
    Rooms(Hub& hub, Storage& storage, const GameSettings& settings, LogFn log, TableRunner& runner);
    ~Rooms();

    // The handlers, the sync hook, and the runner's word when a room's game is over. Takes over
    // left_t and req_end_g, handing quick-play tables to the runner.
    void install();

    RoomTable* table(const std::string& id);
    RoomTable* table_of(UserId user);
    std::size_t table_count() const { return tables_.size(); }
    // Every table by id (the lobby's list).
    const std::map<std::string, std::unique_ptr<RoomTable>>& tables() const { return tables_; }
    // The tables whose serial numbers lie in [from, to], in that order, at most `limit`.
    std::vector<const RoomTable*> tables_by_serial(std::int64_t from, std::int64_t to, std::size_t limit) const;
    // The table's game while it runs, else null.
    GameTable* game(const RoomTable& t);
    bool playing(const RoomTable& t) { return game(t) != nullptr; }
    // A user's own theme, the default when he has none.
    std::string theme_of(UserId user);

    // A private table's join request: kept for `kJoinRequestTtlMs` and told to the host on his own
    // stream (`table_join_req`); false when the table has no host to ask.
    bool ask_host(RoomTable& t, const User& requester, std::int64_t now_ms);
    static constexpr std::int64_t kJoinRequestTtlMs = 300'000;
    // Longest chat message, in characters.
    static constexpr std::size_t kMaxChatChars = 300;

    // A new table hosted by the session's user; null when no stream can be had.
    RoomTable* create(Session& host, const User& user, const hokm::hokm_Rules_Info& rules, std::int64_t now_ms);
    // The session's user enters the table as a member (the others hear `u_j`, unless he was one
    // already); his entry (`y_j_waiting`, or `y_j_play` while a game runs) with the snapshot, or
    // nullopt when the stream takes no more members. `announced`: the others heard of him already
    // (an accepted join request), no `u_j`.
    std::optional<net::OrderedJson> join(RoomTable& t, Session& session, const User& user, std::int64_t now_ms,
                                         bool announced = false);
    // The table's state as `viewer` sees it: the snapshot's members (and the game's while it runs).
    void add_snapshot(const RoomTable& t, net::OrderedJson& fields, UserId viewer, std::int64_t now_ms);
    // The user plays a running game (a room's seat or quick play): he can be at no other table.
    bool plays_a_game(UserId user);
    // The user leaves the table he is still listed at, if any (he left it without hearing back);
    // the others there hear `left_t_o`. Call only when he plays no game there.
    void leave_listed_table(UserId user);

    // The room table the request names when its sender is a member of it, else null.
    RoomTable* requester_table(RequestContext& ctx, const char* key = "table_id");
    // Broadcasts an event on the table's stream; `recorded` events also go to the replay.
    std::int64_t broadcast(RoomTable& t, net::OrderedJson event, bool recorded = true);

private:
    // Requests.
    void on_ready(RequestContext& ctx);
    void on_play(RequestContext& ctx);
    void on_end_request(RequestContext& ctx);
    void on_remove(RequestContext& ctx);
    void on_leave(RequestContext& ctx);
    void on_host_transfer(RequestContext& ctx);
    void on_mute(RequestContext& ctx, const std::string& part);
    void on_sync(Session& session, net::OrderedJson& fields);
    // The chat and its moderation, join requests and bans (room_chat.cpp).
    void install_chat();
    void on_chat(RequestContext& ctx);
    void on_del_msg(RequestContext& ctx);
    void on_hdel(RequestContext& ctx);
    void on_req_ban(RequestContext& ctx);
    void on_unban(RequestContext& ctx);
    void on_bans_get(RequestContext& ctx);
    void on_host_accept(RequestContext& ctx);
    bool chat_muted(RoomTable& t, UserId user);
    void game_over(const GameTable& game);

    // `user` is no longer a member: off the lists and the stream; a random member hosts when the
    // host left; the table goes when nobody is left. Returns the new host, if hosting passed.
    std::optional<UserId> remove_member(RoomTable& t, UserId user);
    void remove_table(std::string id);  // by value: callers pass the table's own id
    std::int64_t entry_fee(const RoomTable& t) const;

    Hub& hub_;
    Storage& storage_;
    const GameSettings& settings_;
    LogFn log_;
    TableRunner& runner_;
    std::map<std::string, std::unique_ptr<RoomTable>> tables_;
    std::map<UserId, std::string> table_by_user_;
    std::int64_t next_serial_ = 1;
};

}  // namespace service

/*
 * Sets up one game of four players and writes the messages that show it to clients. The
 * constructor seats the players and gives their ids to the engine as text; from then on seated_
 * keeps the order before the ace deal's exchange and the engine's players() the order after it.
 * The entry and the play message list seated_, the snapshot lists the engine's order, and at and
 * position_of go between the two by comparing ids. The entry and the snapshot share add_common,
 * which puts the table key in them.
 */
#include "service/game/game_table.h"

#include <utility>

#include "hokm/card_text.h"
#include "net/base64.h"
#include "net/json_helper.h"

namespace service {
namespace {

// The snapshot's member record.
struct users_class {
    std::string name;
    int level = 0;
    std::string id;
};
NET_RECORD(users_class, name, level, id)

// The seating draws come from a generator of their own, so the engine's decks are the seed's.
constexpr std::uint64_t kSeatingStream = 0x5EA7'1A9E'0000'0001ull;
// Mixed into the seed by xor, which gives the bots a sequence apart from the engine's and the
// seating's, so a bot's draw does not shift the cards.
constexpr std::uint64_t kBotStream = 0xB07'5EED'0000'0002ull;

}  // namespace

hokm::hokm_Rules_Info quick_game_rules(int hands, int turn_seconds) {
    hokm::hokm_Rules_Info r;
    r.level = 0;
    r.dast_count = hands;
    r.timeg = turn_seconds;
    r.sna = false;
    return hokm::quick_play_rules(r);
}

GameTable::GameTable(std::string table_id, net::Bytes key, std::uint64_t seed, const std::array<TableSeat, 4>& joined,
                     hokm::hokm_Rules_Info rules, std::int64_t started_ms, GameOptions options)
    : table_id_(std::move(table_id)),
      key_(std::move(key)),
      seed_(seed),
      seated_(joined),
      rules_(std::move(rules)),
      started_ms_(started_ms),
      options_(std::move(options)) {
    bot_rng = hokm::Shuffler(seed ^ kBotStream);
    if (options_.seating == Seating::shuffled) {
        hokm::Shuffler seating(seed ^ kSeatingStream);
        // A Fisher-Yates shuffle: seat 3 swaps with one of 0 to 3, seat 2 with one of 0 to 2, seat
        // 1 with one of 0 to 1. The same seed gives the same seating, and it must be done before
        // the ids go to the engine.
        for (std::size_t i = seated_.size() - 1; i > 0; --i) std::swap(seated_[i], seated_[seating.below(i + 1)]);
    }
    hokm::GameConfig config;
    config.rules = rules_;
    config.seed = seed;
    for (std::size_t i = 0; i < 4; ++i) config.players[i] = std::to_string(seated_[i].user);
    engine_ = std::make_unique<hokm::GameEngine>(std::move(config));
    opens_ms = started_ms;
}

// Looks the player up by id, since the exchange can make an engine position differ from the index
// in seated_. The mask wraps the position into 0 to 3, so 5 reads as 1 and -1 as 3.
const TableSeat& GameTable::at(int position) const {
    const std::string& id = engine_->players()[static_cast<std::size_t>(position & 3)];
    for (const auto& s : seated_)
        if (std::to_string(s.user) == id) return s;
    return seated_[0];
}

TableSeat* GameTable::find(UserId user) {
    for (auto& s : seated_)
        if (s.user == user) return &s;
    return nullptr;
}

int GameTable::position_of(UserId user) const {
    const std::string id = std::to_string(user);
    for (int i = 0; i < 4; ++i)
        if (engine_->players()[static_cast<std::size_t>(i)] == id) return i;
    return -1;
}

std::vector<std::string> GameTable::human_sids() const {
    std::vector<std::string> out;
    for (const auto& s : seated_)
        if (!s.bot && !s.sid.empty()) out.push_back(s.sid);
    return out;
}

std::string GameTable::users_text() const {
    std::vector<users_class> users;
    for (const auto& s : seated_) users.push_back({s.name, s.level, std::to_string(s.user)});
    return net::jsonHelper::ToJson(users);
}

void GameTable::add_common(net::OrderedJson& m, std::int64_t counter_t, std::int64_t time) const {
    m["host_id"] = "0";
    m["time"] = time;
    m["table_id"] = table_id_;
    m["key"] = net::base64_encode(key_);
    m["counter_t"] = counter_t;
    m["users"] = users_text();
    m["ready"] = net::OrderedJson::array();
    m["bans"] = "";
    m["mute_p"] = 0;
    m["mute_s"] = 1;
    m["msgs"] = "";
}

// Shows the table before play: turn, hakem, trick and hands are blank and status is 0, whatever
// the engine holds. time_ani is the start time here, but opens_ms in a snapshot.
net::OrderedJson GameTable::qplay_entry(std::int64_t counter_t, std::int64_t now_ms) const {
    net::OrderedJson m{{"part", "qplay"}, {"game", "hokm"}, {"res", 7}};
    add_common(m, counter_t, now_ms);
    net::OrderedJson players = net::OrderedJson::array();
    for (const auto& s : seated_) players.push_back(std::to_string(s.user));
    m["user_turn"] = "";
    m["hakem"] = "";
    m["status"] = 0;
    m["g_status"] = "";
    m["c_zamin"] = "";
    m["time_ani"] = started_ms_;
    m["play_counter"] = options_.play_counter;
    m["players"] = std::move(players);
    for (const char* k : {"c_0", "c_1", "c_2", "c_3"}) m[k] = "";
    hokm::write_rules_members(rules_, m);
    m["cards"] = hokm::deck_text(engine_->ace().cards);
    m["type"] = options_.type;
    m["tv"] = 0;
    return m;
}

net::OrderedJson GameTable::play_message(std::int64_t time) const {
    net::OrderedJson players = net::OrderedJson::array();
    for (const auto& s : seated_) players.push_back(std::to_string(s.user));
    return net::OrderedJson{{"part", "play"},
                            {"table_id", table_id_},
                            {"players", std::move(players)},
                            {"cards", hokm::deck_text(engine_->ace().cards)},
                            {"type", options_.type},
                            {"time", time},
                            {"play_counter", options_.play_counter},
                            {"tv", 0}};
}

void GameTable::add_snapshot(net::OrderedJson& m, UserId viewer, std::int64_t counter_t, std::int64_t now_ms) const {
    add_common(m, counter_t, now_ms);
    add_game_state(m, viewer);
    hokm::write_rules_members(rules_, m);
}

void GameTable::add_game_state(net::OrderedJson& m, UserId viewer) const {
    const hokm::GameEngine& e = *engine_;
    const hokm::GameSnapshot s = e.snapshot();
    // A position outside 0 to 3, such as -1, becomes an empty id instead of an index out of range.
    const auto id_at = [&](int p) { return p >= 0 && p < 4 ? e.players()[static_cast<std::size_t>(p)] : std::string(); };
    m["user_turn"] = id_at(s.user_turn);
    m["hakem"] = id_at(s.hakem);
    m["status"] = s.status;
    m["g_status"] = e.g_status();
    m["c_zamin"] = hokm::zamin_text(s.zamin, s.hokm);
    m["time_ani"] = opens_ms;
    m["play_counter"] = options_.play_counter;
    net::OrderedJson players = net::OrderedJson::array();
    for (const auto& p : e.players()) players.push_back(p);
    m["players"] = std::move(players);
    const int me = position_of(viewer);
    const char* keys[4] = {"c_0", "c_1", "c_2", "c_3"};
    for (int suit = 0; suit < 4; ++suit) {
        // A viewer who is not playing has position -1 and gets four empty strings, so he sees
        // nobody's hand. For a player, ranks 14, 10 and 3 in a suit become "14,10,3".
        std::string text;
        if (me >= 0)
            for (int r : s.hand_ranks[static_cast<std::size_t>(me)][static_cast<std::size_t>(suit)])
                text += (text.empty() ? "" : ",") + std::to_string(r);
        m[keys[suit]] = text;
    }
}

}  // namespace service

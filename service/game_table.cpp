/*
 * Sets up a table before its first game and writes the message that announces it. The constructor
 * draws the seats, the deck and the ace deal from one seeded shuffler, so a seed with the same
 * players and rules gives the same table again. qplay_entry() then turns that state into the
 * message, with seat order as the order of its player lists.
 */
#include "service/game_table.h"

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

}  // namespace

// Only the values quick play chooses are set here, with stake row 0; quick_play_rules() makes the
// final rules from them.
hokm::hokm_Rules_Info quick_game_rules(int hands, int turn_seconds) {
    hokm::hokm_Rules_Info r;
    r.level = 0;
    r.dast_count = hands;
    r.timeg = turn_seconds;
    r.sna = false;
    return hokm::quick_play_rules(r);
}

GameTable::GameTable(std::string table_id, net::Bytes key, std::uint64_t seed, const std::array<TableSeat, 4>& joined,
                     hokm::hokm_Rules_Info rules, std::int64_t started_ms)
    : table_id_(std::move(table_id)),
      key_(std::move(key)),
      seed_(seed),
      seats_(joined),
      rules_(std::move(rules)),
      started_ms_(started_ms),
      shuffler_(seed) {
    // Shuffles the seats from the last down, each swapped with itself or one before it. Players A
    // B C D with draws 1, 2, 0 become A D C B, stay so, then D A C B. This must stay ahead of the
    // deck's draw, or a seed would give other seats and cards.
    for (std::size_t i = seats_.size() - 1; i > 0; --i) std::swap(seats_[i], seats_[shuffler_.below(i + 1)]);
    const hokm::Deck deck = shuffler_.deck();
    // Position 0 deals first; the ace deal starts at the seat after him.
    ace_ = hokm::ace_deal(deck, 0, rules_.r);
    for (const auto& t : ace_.throws) ace_cards_.push_back(t.code);
}

// Gives -1 for a user who has no seat, so check it before using it as an index.
int GameTable::seat_of(UserId user) const {
    for (int i = 0; i < 4; ++i)
        if (seats_[static_cast<std::size_t>(i)].user == user) return i;
    return -1;
}

// The list becomes JSON text of its own, so the entry carries it as a string and not as an array.
std::string GameTable::users_text() const {
    std::vector<users_class> users;
    for (const auto& s : seats_) users.push_back({s.name, s.level, std::to_string(s.user)});
    return net::jsonHelper::ToJson(users);
}

net::OrderedJson GameTable::qplay_entry(int position, std::int64_t counter_t) const {
    (void)position;  // before the deal every seat sees the same table; hands come with the game
    // Same seat order as users, so an index means the same position in both.
    net::OrderedJson players = net::OrderedJson::array();
    for (const auto& s : seats_) players.push_back(std::to_string(s.user));
    net::OrderedJson m{
        {"part", "qplay"},
        {"game", "hokm"},
        {"res", 7},
        {"host_id", "0"},
        {"time", started_ms_},
        {"table_id", table_id_},
        {"key", net::base64_encode(key_)},
        {"counter_t", counter_t},
        {"users", users_text()},
        {"ready", net::OrderedJson::array()},
        {"bans", ""},
        {"mute_p", 0},
        {"mute_s", 1},
        {"msgs", ""},
        {"user_turn", ""},
        {"hakem", ""},
        {"status", 0},
        {"g_status", ""},
        {"c_zamin", ""},
        {"time_ani", started_ms_},
        {"play_counter", 1},
        {"players", std::move(players)},
        {"c_0", ""},
        {"c_1", ""},
        {"c_2", ""},
        {"c_3", ""},
    };
    hokm::write_rules_members(rules_, m);
    // These are the ace deal's cards in the order they were thrown, not anybody's hand.
    m["cards"] = hokm::deck_text(ace_cards_);
    m["type"] = "cre";
    m["tv"] = 0;
    return m;
}

}  // namespace service

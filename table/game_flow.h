#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/messages.h"
#include "engine/routine.h"
#include "hokm/bot_policy.h"
#include "net/receive_base.h"
#include "net/record.h"
#include "table_hud.h"

namespace kestrelo {

class hokm__main;
class mysocket;

// Inbound game messages (the `data` of their envelopes).
struct play_record {
    std::vector<std::string> players;  // server order; the first is the first dealer
    std::string cards;                 // the ace deal's deck, two digits a card
    std::string type;                  // how the partnerships were formed
    double time = 0;
    int play_counter = 0;
    int tv = 0;
};
NET_RECORD(play_record, players, cards, type, time, play_counter, tv)

struct cope_record {
    int num = 0;
    std::int64_t time = 0;
};
NET_RECORD(cope_record, num, time)

struct _5ta_record {
    std::vector<int> cards;
};
NET_RECORD(_5ta_record, cards)

struct hokm_sader {
    int suit = -1;
    std::int64_t time = 0;
};
NET_RECORD(hokm_sader, suit, time)

struct get_Cards {
    std::vector<int> cards;
};
NET_RECORD(get_Cards, cards)

struct card_game_j {
    int card = 0;
    std::int64_t time = 0;
    std::string levels;
    int team_0_kot = 0, team_1_kot = 0, team_0_h_kot = 0, team_1_h_kot = 0;
    std::string players_02;
};
NET_RECORD(card_game_j, card, time, levels, team_0_kot, team_1_kot, team_0_h_kot, team_1_h_kot, players_02)

struct req_end_g_record {
    int end = 0;
    std::string user;
};
NET_RECORD(req_end_g_record, end, user)

// The `levels` text of a game's last card: user id and level, pair after pair.
std::vector<std::pair<std::string, int>> parse_levels(const std::string& levels);

// The game flow of a table, from the first deal to the end of the game: every game message's
// handler, the user's cut and trump choice, the client's mirror of trick winners and hand scores,
// and the heads-up display those drive.
class game_flow : public QObject {
    Q_OBJECT
public:
    explicit game_flow(hokm__main& table);
    ~game_flow() override;
    void init_main(mysocket* manager);
    table_hud& hud() { return hud_; }

    // Handlers, by message.
    void play(const net::receive_Base& m, const std::string& type_override = {}, int play_counter_override = -1);
    void cope(const std::optional<std::string>& sender, int num, std::int64_t time);
    void _5ta(const std::vector<int>& cards);
    void hokm_sader_shode(const std::optional<std::string>& sender, int suit, std::int64_t time);
    void get_cards(const std::vector<int>& cards);
    void card_game(const std::optional<std::string>& sender, const card_game_j& card_info);
    void req_end_g(const req_end_g_record& r);

    // The user's choices.
    void user0_cope_touch(int cope_index);
    void user0_Suit_Clicked(int suit);

    // Steps of the flow.
    void card_game_1(const card_game_j& card_info);
    void hand_scoring(const card_game_j& card_info);
    void dast_new();
    void game_end(bool req_end_g, const card_game_j& card_info, bool win, bool my_Card_And_Not_Timeout);
    void end_game_2();
    // The end panel's OK: levels of the listed players, the own score and chips.
    void levels_update(const std::string& levels, qint64 score, qint64 chip);

    // Watches the table's stream while a game runs: a few seconds of silence while the table waits
    // for a message (not during the user's own turn), ask the service how far the stream got, so a
    // lost last message is asked for again.
    void watch_stream();
    static constexpr int quiet_seconds_before_asking = 3;

    // What the local seat has seen of the hand, in local seats: what a player (or the autoplay)
    // decides a card from.
    hokm::SeatView seat_view() const;
    // The user id of each trick's winner since the game started, in play order.
    const std::vector<QString>& trick_winners() const { return trick_winners_; }

private:
    mysocket& m();
    bool me_hakem() const;
    void release_gate();
    void chat(const Text& text, bool transient = false);
    QString name_of(const QString& id) const;
    engine::Routine later(double seconds, std::function<void()> f);
    engine::Routine game_end_continue(bool by_request, bool was_playing, card_game_j card_info, bool win);
    engine::Routine end_sounds(bool win);
    int own_card(int suit, int ordering_rank) const;
    engine::Routine stream_check(int watch);

    hokm__main& t_;
    table_hud hud_;
    std::vector<hokm::SeatPlay> hand_plays_, trick_plays_;
    std::vector<QString> trick_winners_;
    int stream_watch_ = 0;  // the running stream check; a newer one ends the older
};

}  // namespace kestrelo

#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/game_mother.h"
#include "core/mysocket.h"
#include "drag.h"
#include "engine/loop.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "hokm/choreography_times.h"
#include "hokm/hand.h"
#include "hokm/rules_info.h"
#include "net/record.h"
#include "table_audio.h"
#include "table_canvas.h"

namespace kestrelo {

class mysocket;
class deal_choreography;
class card_touch;
class game_flow;

// One entry of the snapshot's member list.
struct users_class {
    std::string name;
    int level = 0;
    std::string id;
};
NET_RECORD(users_class, name, level, id)

// The table snapshot: the data of sync_tbl_p, sync_tbl_w, y_j_play, y_j_waiting and qplay.
struct hokm_sync_tbl {
    std::string host_id;
    std::int64_t time = 0;
    std::string table_id;
    std::string key;
    std::int64_t counter_t = 0;
    std::string users;
    std::vector<std::string> ready;
    std::string bans;
    int mute_p = 0;
    int mute_s = 0;
    std::string msgs;
    std::string user_turn;
    std::string hakem;
    int status = 0;
    std::string g_status;
    std::string c_zamin;
    std::int64_t time_ani = 0;
    int play_counter = 0;
    std::vector<std::string> players;
    std::string c_0, c_1, c_2, c_3;
};
NET_RECORD(hokm_sync_tbl, host_id, time, table_id, key, counter_t, users, ready, bans, mute_p, mute_s, msgs, user_turn,
           hakem, status, g_status, c_zamin, time_ani, play_counter, players, c_0, c_1, c_2, c_3)

// The entry message of a host into his new table (`table_get`).
struct hokm_table_Get {
    std::string table_id;
    std::string key;
};
NET_RECORD(hokm_table_Get, table_id, key)

// The waits after which the table releases the game-play gate, in tenths of a second; the service
// opens the next move as long after a card or a trick.
enum class game_play_in_use : int {
    card_1_2_3 = hokm::choreography::kAfterCardMs / 100,
    trick_end = hokm::choreography::kAfterTrickMs / 100,
    end_game = 30
};

namespace seating {
// Server position of the pivot of the seat rotation: the local user if he plays, else the host if
// he plays, else the hakem; -1 when none of them is among the four.
int pivot_position(const std::array<QString, 4>& players, const QString& my_id, const QString& host,
                   const QString& hakem_id);
// The server order turned so that position `pivot` comes first; unchanged for -1.
std::array<QString, 4> rotated(const std::array<QString, 4>& players, int pivot);

// The snapshot's game state, items by position.
struct g_status {
    int hokm = -1;
    int zamine = -1;
    QString winner_id;
    int win_rank = 0;
    bool borideh = false;
    int tricks_a = 0, tricks_b = 0;  // server team A (positions 0 and 2) and team B
    int hands_a = 0, hands_b = 0;
};
std::optional<g_status> parse_g_status(const std::string& text);
// Whether local team 02 is server team A: the pivot sits at position 0 or 2, or there is none (the
// order stays as the server sent it).
constexpr bool team_02_is_a(int pivot) { return pivot < 0 || pivot % 2 == 0; }
}  // namespace seating

// The controller of a Hokm table: the table model and seating, the 52 cards with their faces, the
// user's hand, the motion of every card, and the routing of the table's messages. The core reaches it
// through game_mother; the table room, the game flow, the dealing choreography and the heads-up
// display plug their handlers and steps in through the registries and hooks below.
class hokm__main : public QObject, public game_mother {
    Q_OBJECT
public:
    explicit hokm__main(QObject* parent = nullptr);
    ~hokm__main() override;

    // --- game_mother, in slot order ------------------------------------------------------------------
    void recive_data(const net::receive_Base& json) override;
    void init_main(mysocket* manager, QObject* Pnl_AD_GO) override;
    void req_lose(const std::string& part, std::int64_t counter, std::int64_t cc) override;
    void set_spinner_msg_box(spinner_* spinner, message_Box* message_box, Panel* pnl_level, Panel* pnl_coin,
                             Panel* pnl_account, Panel* audio, Panel* help_in_game, Panel* zarib_help,
                             Panel* ranking) override;
    void receive_data(const net::receive_Base& json, const QString& rules, bool real) override;
    void profile(const std::string& data) override;
    int hakem() const override { return hakem_; }
    void theme_changed(const std::string& sender, const std::string& data) override { theme_data_receive(sender, data); }
    bool back_key_panel_open() override;
    void back_key_close_panel() override;
    void back_key_leave() override { btn_leave_table_click(); }
    // A panel of the table the back key closes, at its place in the table's order: the room's
    // (hooks.room_panel_open) are at place 60, the end-of-game panel at 70, the coin panel's is 80,
    // the theme panel's 90, the stake help's 100.
    void on_back_key(int place, std::function<bool()> open, std::function<void()> close);
    // The "71" theme message for this table, for the themes.
    void theme_data_receive(const std::string& sender, const std::string& t);

    // --- registries for the features built on the table ---------------------------------------------
    using PartHandler = std::function<void(const net::receive_Base&)>;
    // Inbound table messages by part (ready list, members, chat, menus, game flow).
    void on_table_part(const std::string& part, PartHandler handler);
    using LostHandler = std::function<void(const std::string& part, std::int64_t counter, std::int64_t cc)>;
    // Abandoned requests by part (chat, ready list, menu).
    void on_table_request_lost(const std::string& part, LostHandler handler);

    // What the table tells the table room, the heads-up display and the other features; each call
    // does nothing until its feature sets it.
    struct Hooks {
        // Table room.
        std::function<void(mysocket* manager)> room_init;  // once the core is known (init_main)
        std::function<bool()> room_panel_open;   // the back key: a panel of the room is open
        std::function<void()> room_panel_close;  // the back key: it closes the first of them
        std::function<void()> members_clear;
        std::function<void(const users_class& user, pro_State state)> member_add;
        std::function<void(int mute_p, int mute_s, const std::string& bans)> chat_init;
        std::function<void(const users_class& user)> chat_register;
        std::function<void(const std::string& msgs)> chat_load;
        std::function<void()> chat_you_joined;
        std::function<void()> chat_clear;
        std::function<void(bool show)> ready_show;
        std::function<void(bool ready)> ready_me;
        std::function<void(const users_class& user)> ready_other;
        std::function<void(bool mute_p, bool mute_s)> menu_mutes;
        std::function<void(const hokm::hokm_Rules_Info& rules)> rules_apply;
        std::function<void(const std::string& data)> profile;
        std::function<void(const std::string& sender, const std::string& data)> theme;
        std::function<void()> themes_set;
        std::function<void(bool on)> menu_host_theme;  // sets the table menu's host-theme toggle (the room's)
        std::function<void(const std::string& what)> tutorial;
        std::function<void()> chat_badge_in_game;
        std::function<void()> help_first_time;
        std::function<void(bool ready)> ready_touch;
        // Heads-up display.
        std::function<void(double time_of_game, std::int64_t msg_time)> timer_set;
        std::function<void()> timer_start;
        std::function<void()> timer_pause;
        std::function<void()> timer_hide;
        std::function<void()> level_bar_hide;
        std::function<void()> not_yet;  // a hand card taken out of turn: say why it stays
        // Heads-up display, called by the choreography.
        std::function<void(int seat, bool delay)> crown_init;  // seat -1 hides the crown
        std::function<void()> icons_fly;                       // icons fly to their users' new seats
        // Game flow: the start of a game from a quick-play snapshot (its `play` message).
        std::function<void(const net::receive_Base& play, const std::string& type, int play_counter)> start_game;
        // Game flow and heads-up display.
        std::function<void(int seat)> turn_show;   // the turn highlight (set by the heads-up display)
        std::function<void(int seat)> crown_show;  // the crown on a seat without flight (same)
        // What the game flow tells the table room and the lobby.
        std::function<void(const QString& text, bool transient)> chat_line;  // a line of the table's chat
        std::function<void(chat_message_action kind, const QString& id, const QString& name)> chat_system;
        std::function<void()> chat_status;     // the chat's status line (player or spectator) again
        std::function<void()> level_bar_show;
        std::function<void(const std::string& levels)> levels_update;  // members and ready panels
    } hooks;

    // The steps of the dealing and cutting choreography that the motion states call on arrival;
    // each does nothing until the choreography sets it.
    struct Steps {
        std::function<void()> user_Increase_Ace;
        std::function<void()> dast_dadan_2Of10;
        std::function<void()> pakhsh_Right_Residam;
        std::function<void()> pakhsh_Left_Residam;
        std::function<void()> cope_3_Of_10_Baz_Shavand;
        std::function<void()> cope_Forward_4Of10;
        std::function<void()> cope_UpLeft_6Of10;
        std::function<void()> cope_DownLeft_7Of10;
        std::function<void()> cope_jay_Avalie_8Of10;
        std::function<void()> cope_9_bazgasht_dast_dealer;
        std::function<void(bool sync)> ace_Ghabl_Cope;
        std::function<void()> trick_gathered;  // the four cards of a trick are frozen on their pile
        // What the game flow asks of the choreography.
        std::function<void(const std::vector<int>& natural_codes)> card_Set_Sequn_Pos_Rot_And_Texture_For_Ace;
        std::function<void()> ace_deal_start;            // card `cardTurn` is lifted and thrown
        std::function<void(int cope_index)> cope_RightDown_5Of10;
        std::function<void(int entry)> pakhsh_Right1;    // the group led by `cardIndex[entry]` is dealt
        std::function<void()> chidan_Dast_Man_Darham;    // the growing hand laid out, unsorted
        // The cutter's touch on the spread deck, for the game flow (the cut position, 0 to 51).
        std::function<void(int cope_index)> user0_cope_touch;
    } steps;

    // --- table model -------------------------------------------------------------------------------
    int hamal = 0;
    QString hamal_id;
    QString hakem_id;
    int userTurn = 0;
    int cardTurn = 0;
    int cardParent = 0;
    int card_counter = 1;
    int hokm = -1;
    int zamine = -1;
    int win_player = -1;
    int win_rank = 0;
    bool borideh = false;
    int trick_0 = 0, trick_1 = 0;
    static constexpr int tricks = 7;
    int dast_02 = 0, dast_13 = 0;
    bool takShah = false;
    bool takhakem_Moshakhas_Shodeh = false;
    bool cope_zadam = false;
    bool khkh = false;
    std::array<int, 4> card_last_use_me_khkh{-1, 0, 0, 0};
    std::int64_t cc = 0;
    int cope_Counter = 0;
    int cope_Index_Touch = 0;
    hokm::hokm_Rules_Info rules;
    std::vector<users_class> users;

    void set_hakem(int seat) { hakem_ = seat; }

    // --- cards and the hand ------------------------------------------------------------------------
    std::array<drag*, 52> card{};
    std::array<int, 52> cardIndex{};
    std::array<std::vector<int>, 4> dast_Man;  // card objects per suit, high to low
    std::array<int, 4> khal_Array{0, 1, 2, 3};  // the suits in the order the hand shows them

    void card_Texture_Suit_Rank_Set(const std::vector<int>& num_2_59, int start);
    void card_Rank_Set_N_A();
    void dast_Man_Tafkik_Sort();
    void dast_Man_Tafkik_Sort2();
    void chidan_Dast_Man_Moratab(bool fast);
    bool card_validate(int suit);
    void card_Remove_User0_Partab(int card_index, int suit, int rank, int status);
    int dast_man_tedad() const { return 13 - trick_0 - trick_1; }
    // The hand as rules see it: the natural codes of the cards in the four lists.
    hokm::Hand hand() const;
    // Takes a played card out of its suit list and locks the rest of the hand; lays it out again.
    void take_from_hand(int card_index);
    // Marks the hand's cards playable when the local user is to play.
    void set_dast_play();
    // A card of the hand was pressed while it may not be played: it rises a little and settles back,
    // and the heads-up display says why.
    void hand_card_refused(drag& c);

    // A card another seat played (ordering code), thrown onto the table from that seat.
    void card_game_other(int card_2_59, int seat, int card_turn);
    // A card the local user plays: the landing rotation is set; it turns and is thrown down.
    void throw_own_card(int card_index, card_Drag_State held);
    // The won tricks of a rebuilt game, laid on their piles without animation.
    void dast_barande_chidan(int tricks_02, int tricks_13, int first_card);
    // The four cards of a trick slide together, turn to the winner and fly to his side's pile.
    void card_Zamin_Jame1(int winner);
    void card_Zamin_Jame2();
    void card_Zamin_Jame3();
    void card_Zamin_Jame4();

    // Stacks every card on the dealer's deck in the order of `cardIndex`, held still, face down.
    void card_Set_Position_Rotation_Hamal_Card_CardIndex();
    // `cardIndex` for the deal after the cut, and the deck restacked in that order.
    void card_set_tartib_for_pakhsh();

    // --- the motion states' view of the table --------------------------------------------------------
    QVector3D get_Pakhsh_Right_Position1() const;
    QVector3D get_Pakhsh_Right_Position2() const;
    QVector3D get_Pakhsh_Right_Rotation() const;
    QVector3D get_Pakhsh_Left_Position() const;
    QVector3D get_Pakhsh_Left_Rotation() const;
    QVector3D getAceForce();
    QVector3D get_Partab_Pakhsh_Force();
    void user_Increase_Ace() { call(steps.user_Increase_Ace); }
    void dast_dadan_2Of10() { call(steps.dast_dadan_2Of10); }
    void pakhsh_Right_Residam() { call(steps.pakhsh_Right_Residam); }
    void pakhsh_Left_Residam() { call(steps.pakhsh_Left_Residam); }
    void cope_3_Of_10_Baz_Shavand() { call(steps.cope_3_Of_10_Baz_Shavand); }
    void cope_Forward_4Of10() { call(steps.cope_Forward_4Of10); }
    void cope_UpLeft_6Of10() { call(steps.cope_UpLeft_6Of10); }
    void cope_DownLeft_7Of10() { call(steps.cope_DownLeft_7Of10); }
    void cope_jay_Avalie_8Of10() { call(steps.cope_jay_Avalie_8Of10); }
    void cope_9_bazgasht_dast_dealer() { call(steps.cope_9_bazgasht_dast_dealer); }
    // The spread deck is in place: the turn timer starts, the gate opens, the cutter is highlighted.
    void cope_Forward_Residam();

    // --- dealing choreography and touches (deal_choreography, card_touch) ---------------------------
    void user0_cope_touch(int cope_index) {
        if (steps.user0_cope_touch) steps.user0_cope_touch(cope_index);
    }
    deal_choreography& choreography() { return *choreography_; }
    card_touch& touches() { return *touches_; }

    // --- seats -------------------------------------------------------------------------------------
    int get_Player_Id_0To3(const QString& id) const;
    static int user_Turn_Plass_Plass(int t) { return (t + 1) % 4; }
    static int user_Turn_Plass_Plass(const QString& t) { return user_Turn_Plass_Plass(t.toInt()); }
    static int user_Turn_Plass_Plass(int t, int len) { return ((t + len) % 4 + 4) % 4; }
    static int user_Turn_Minus_Minus(int t) { return (t + 3) % 4; }
    static int user_Turn_Minus_Minus(const QString& t) { return user_Turn_Minus_Minus(t.toInt()); }
    static int user_Turn_minus_minus(int t, int len) { return ((t - len) % 4 + 4) % 4; }
    // Rotates `players_Id` so that the pivot sits at seat 0; returns the pivot's server position.
    int players_Set_Id_spectator();
    bool me_playing() const;

    // --- icons and counters ------------------------------------------------------------------------
    std::array<player_Icon*, 5> player{};
    void players_set_positions();
    // Icon slot of a seat: seat 0 is slot 4 for a viewer who does not play.
    int slot_of_seat(int seat) const;
    void icons_show_seats();
    void dast_02_set(int num);
    void dast_13_set(int num);
    bool rules_ahash() const { return rules.r; }
    void crown_show(int seat);
    void hokm_badge_show(int value);
    void turn_show(int seat);

    // --- game-play gate and timer ----------------------------------------------------------------------
    void timer_start() { call(hooks.timer_start); }
    engine::Routine game_play_free(game_play_in_use gpiu, bool me_not_timeotu);
    engine::Routine game_play_free(int count);
    // Opens the gate without starting the clock while the table waits for a message (the core keeps
    // it open until the awaited one is queued).
    void game_play_await();

    // --- game flow --------------------------------------------------------------------------------------
    game_flow& flow() { return *flow_; }
    // The hakem touched a trump choice.
    void user0_Suit_Clicked(int suit);

    // --- snapshot ----------------------------------------------------------------------------------------
    void sync_tbl(const std::string& part, const std::string& raw_data);
    engine::Routine sync_play_operation(hokm_sync_tbl sync);
    std::int64_t time_ani_interval = 0;  // the snapshot's time_ani minus the server time at entry

    // --- leaving and readiness -----------------------------------------------------------------------
    void btn_leave_table_click();
    bool leave_table(bool res);
    void me_ready_touch(bool ready);
    void send_ready(int val);

    // --- frame and world ------------------------------------------------------------------------------
    mysocket* manager() const { return manager_.data(); }
    table_Canvas& canvas() { return canvas_; }
    engine::Physics& physics() { return physics_; }
    engine::Camera& camera() { return canvas_.camera(); }
    table_audio& audio() { return *audio_; }
    void set_audio(std::unique_ptr<table_audio> a) { audio_ = std::move(a); }
    engine::RoutineGroup& routines() { return routines_; }
    std::mt19937& random() { return random_; }
    float uniform(float lo, float hi);
    int uniform_int(int lo, int hi_excluded);
    // One frame of card motion (the loop's motion phase) and the poses handed to the view.
    void motion_step(double dt);
    void publish();

private:
    template <class F>
    static void call(const F& f) {
        if (f) f();
    }
    void install_routes();
    void build_world();
    QString theme_path(const char* name) const;
    // The own card among the trick's cards on the table, by suit and ordering rank.
    int hand_card(int suit, int ordering_rank) const;

    // The core may go before the table scene at the end of the run.
    QPointer<mysocket> manager_;
    table_Canvas canvas_;
    engine::Physics physics_;
    engine::Transform cloth_t_;
    std::unique_ptr<table_audio> audio_;
    std::map<std::string, PartHandler, std::less<>> routes_;
    std::map<std::string, LostHandler, std::less<>> lost_;
    struct BackPanel {
        int place;
        std::function<bool()> open;
        std::function<void()> close;
    };
    std::vector<BackPanel> back_panels_;  // by place
    engine::Loop::Hook physics_hook_, motion_hook_, publish_hook_;
    engine::RoutineGroup routines_;
    std::mt19937 random_{std::random_device{}()};
    int hakem_ = 0;
    // The trick being gathered: its cards in chain order, the winner, and the arrivals counted.
    std::vector<int> jame_cards_;
    int jame_winner_ = -1;
    int jame_next_ = 0;
    int jame_count_ = 0;
    // Dealing choreography and touches: they fill `steps` and route the view's pointer events.
    std::unique_ptr<deal_choreography> choreography_;
    std::unique_ptr<card_touch> touches_;
    // The game flow and the heads-up display (let go first in the destructor).
    std::unique_ptr<game_flow> flow_;
};

}  // namespace kestrelo

#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "engine/http_client.h"
#include "engine/loop.h"
#include "engine/preferences.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "engine/secret_store.h"
#include "enums.h"
#include "messages.h"
#include "net/http_res.h"
#include "net/datagram_socket.h"
#include "net/receive_base.h"
#include "net/request_record.h"
#include "net/stream_order.h"
#include "net/transport.h"
#include <map>
#include <deque>
#include "settings.h"
#include "game_mother.h"
#include "zarib_table.h"

namespace kestrelo {

class message_Box;
class spinner_;
class net_Check;
class Pnl_Mother;
class Pnl_Games;
class Pnl_About;
class PanelRegistry;
class game_mother;

// The client core: one object for the whole run. It holds the session state every feature reads,
// the stored preferences, and the routines of start-up, pause and resume.
class mysocket : public QObject {
    Q_OBJECT
public:
    // What the platform hands the core.
    struct Platform {
        engine::Loop& loop;
        engine::Preferences& prefs;
        engine::SecretStore& secrets;
        engine::HttpClient& http;
        Settings settings;
        PanelRegistry& panels;
        engine::SceneManager& scenes;
        // Makes the datagram client (a real UDP socket; tests pass an in-memory peer).
        std::function<std::unique_ptr<net::DatagramSocket>()> make_socket;
    };

    explicit mysocket(Platform platform, QObject* parent = nullptr);
    ~mysocket() override;

    // --- session state ------------------------------------------------------------------------------
    bool test = false;
    int app_version = 20;
    QString https_server_address;
    QString my_id;
    int i_am_guest = 1;
    QString my_name;
    QString sid;
    QString key2;
    QByteArray key;
    QByteArray key_table;
    static const std::array<QString, 3> laguage_string;
    App_Language app_language = App_Language::Farsi;
    bool App_RightToLeft = true;
    bool use_theme_me = false;
    QString theme;
    QString theme_tbl;
    // A theme text from the service: itself when well formed and in range, else absent (empty).
    static QString received_theme(const std::string& text);
    game_Current game_current = game_Current::none;
    bool time = false;
    bool uniq_touch = false;
    std::array<QString, 4> players_Id;  // null strings until the first session sync
    std::array<QColor, 2> normal_color, pressed_color;
    const QColor color_red220 = QColor::fromRgbF(0.863f, 0.14f, 0.14f, 1);
    const QColor color_green_220 = QColor::fromRgbF(0.14f, 0.863f, 0.14f, 1);
    double time_diff = 0;
    int Spinner_Speed = 400;
    QString market_link;
    qint64 two_days = 172800000;
    int admin = 0;

    // Shared icons, as image sources for the views.
    QString spr_circle_128, spr_group_128, spr_ban_128, spr_double_tick, spr_exclamation_mark_32, spr_spinner,
        star_32, spr_tables_hand, spr_tables_ace, spr_cup_1, spr_cup_2, spr_cup_3, spr_num_1, spr_num_2, spr_num_3;

    // --- panels -------------------------------------------------------------------------------------
    message_Box* message = nullptr;
    spinner_* spinner_full_screen = nullptr;
    net_Check* net_check = nullptr;
    Pnl_Mother* pnl_mother_GO = nullptr;
    Pnl_Games* pnl_games = nullptr;
    Pnl_About* pnl_about_T = nullptr;

    // --- standing and table presence ------------------------------------------------------------
    QString hokm_level;
    int hokm_level_int = 0;
    qint64 hokm_score = 0;
    qint64 coin = 0;
    QString table_id;
    bool is_playing = false;
    QString host;
    int play_counter = 0;
    user_Me_state me_state = user_Me_state::spectator;
    bool table_join_state = false;
    game_mother* game_current_class = nullptr;

    // --- gates and timers -------------------------------------------------------------------------
    input_enum input = input_enum::none;
    bool connected = false;
    bool data_in_use = false;
    bool game_play_in_use = false;
    animation_list next_animation = animation_list::none;
    double time_ad_pausing = 0;
    bool i_am_be_in_run = false;

    // --- transport, ordering and dispatch -------------------------------------------------------------
    std::unique_ptr<net::DatagramSocket> client;
    std::unique_ptr<net::Transport> transport;
    std::unique_ptr<net::StreamOrder> order;
    std::deque<net::receive_Base> list_game_play;  // the table-play queue

    void reques_start(int udp_port, const QString& udp_ip);
    void Set_Server_UDP_Address(int port, const QString& ip);
    std::int64_t get_cc();
    void send_message(const std::string& open_text, std::int64_t cc);
    void send_message_time(const std::string& text, std::int64_t cc);
    void requestListDell_Add(const std::string& key);
    engine::Routine timerRequestCheck();
    engine::Routine req_time_lose_handel(net::msg req);
    void req_time_lose_handel_part(int game, const std::string& part, std::int64_t counter, std::int64_t cc);
    void req_time_of_server();
    void req_sync();
    void lists_clear();
    void dictionary_add(const QString& key, std::int64_t value);
    void dictionary_dell(const QString& t_id);
    void my_table_counter_req();

    // The per-frame step: at most one received datagram, opened, ordered and routed.
    void update_step();
    void sync_in_update(const net::receive_Base& message);
    void game_play_run();
    void gpiu_run(net::receive_Base item);

    // Features own the rows of the routing table and of the abandon clean-up table they handle.
    using PartHandler = std::function<void(const net::receive_Base&)>;
    void on_part(const std::string& part, PartHandler handler);
    using LostHandler = std::function<void(int game, std::int64_t counter, std::int64_t cc)>;
    void on_request_lost(const std::string& part, LostHandler handler);

    // --- scenes ----------------------------------------------------------------------------------
    engine::Routine game_scene_load(net::receive_Base json, bool real);
    engine::Routine unload_scene(bool pause, bool from_help);
    engine::Routine y_del_t(QString table_id, QString Message);
    void after_scene_load_u();
    void send_spinner2new_scene(game_mother* game);
    void return_msg_spinner_level();
    void all_pnls_hide();
    void btn_table_get_on_click();
    // The rules text of the table-creation form, handed to a new table (set by that form).
    std::function<QString()> creation_form_rules;
    QObject* ad_manager = nullptr;

    // --- operations -------------------------------------------------------------------------------
    void start();  // the start-up steps, once
    void init();
    void set_App_Language(App_Language language);
    void on_pause(bool pauseStatus);
    void unpause_sync(bool pauseStatus);
    void btn_quit_onclick();
    bool quit(bool res);
    // The rankings, asked for by the user (the main menu, the table menu): the ranking panel shows
    // the busy mark and sends "rank_1".
    void ranking_call();

    // The stake table of the server (bootstrap and sign-in); every feature reads its lookups here.
    Zarib_Table hz;
    void hokm_zarib_set(const QString& text);

    void game_level_score_coin_update(int level, qint64 score, qint64 coin_change);
    void coin_set(qint64 change);
    static QString card_level(int level);
    static QString card_level(const QString& level);

    bool is_player(const QString& id) const;
    bool am_i_player() const;

    static QString sprite_load_(const QString& file_name);
    static QString sprite_load(const QString& file_path);
    QString text2sprite(const QString& base64_texture);
    static QString Load_PNG(const QString& file_path);

    void data_in_use_set(bool value) { data_in_use = value; }
    void game_play_in_use_SET(bool value) { game_play_in_use = value; }

    // Server time now in ms, and numbers in the interface's digits.
    qint64 time_get() const;
    QString num2lang(const QString& text, bool use_global_lang = true, App_Language al = App_Language::none) const;
    QString num2lang(qint64 num) const;
    // The text of `t` in the interface language.
    QString tr_(const Text& t) const { return t[app_language]; }

    // The HTTPS bootstrap and what the server can say about versions.
    engine::Routine app_up(int r = 0);
    bool app_up_error(bool res);
    void server_message(int msg);
    bool app_update(bool res);
    bool game_update_back(bool res);
    bool app_in_updating(bool res);
    void update_soon();
    engine::Routine i_am_be();
    void signup_check();
    engine::Routine signup_alarm();
    void signup_complete_keys_set();
    void comment_check();
    bool comment_question(bool res);
    bool comment_market(bool res);
    void comment_end_game();
    QString get_d();    // a stable identifier of this installation
    QString get_d_m();  // the device model

    // Lobby navigation.
    void gameIconTouch(game_Current gameName);
    void btn_tables_back_on_click();
    void pnl_level_init();

    // --- platform -----------------------------------------------------------------------------------
    engine::Loop& loop() { return platform_.loop; }
    engine::Preferences& prefs() { return platform_.prefs; }
    engine::SecretStore& secrets() { return platform_.secrets; }
    engine::HttpClient& http() { return platform_.http; }
    const Settings& settings() const { return platform_.settings; }
    PanelRegistry& panels() { return platform_.panels; }
    engine::SceneManager& scenes() { return platform_.scenes; }
    engine::RoutineGroup& routines() { return routines_; }
    double real_time() const { return platform_.loop.clock().time(); }

    // Set by the rewarded-video panel while a video is on screen.
    bool rewarded_video_showing = false;
    // Set while the first-run walkthrough runs (its practice table plays without the service):
    // nothing is sent meanwhile.
    bool practice = false;
    // The walkthrough, from a control of the interface (the main menu's Help, the welcome panel).
    void help_show() {
        if (hooks.help_walkthrough) hooks.help_walkthrough();
    }

    // Calls into features that register themselves later; each does nothing until set.
    struct Hooks {
        std::function<void()> resynchronise;           // resume after a long pause (observers)
        std::function<void()> unload_table_for_pause;  // pausing (observers)
        std::function<void(game_Current)> table_list_show;
        std::function<void()> table_list_hide;
        std::function<void()> level_panel_show;           // level and score line, for game_current
        std::function<void()> level_panel_hide_score;
        std::function<void(const net::http_res&)> bootstrap_accepted;  // result 0, after the keys are stored
        std::function<void(const QString& email)> new_user_call;        // the welcome panels
        std::function<void()> table_list_not_loaded;
        std::function<void(const net::receive_Base&)> tables_reply;     // "tables" for the current game
        std::function<void(game_Current)> table_creation_setup;         // set up again without opening
        std::function<void(game_Current)> table_creation_open;
        std::function<void()> table_creation_hide;
        std::function<void()> qplay_resume;                              // sync with qplay 1
        std::function<void()> help_close;
        std::function<bool()> help_shown;
        std::function<void()> help_open;
        std::function<void()> signup_complete_keys_shown;
        std::function<void(int level)> tutorial_level;                   // level > 2 ends the tutorial
        std::function<void()> after_plain_sync;                          // sign-up and rating checks
        std::function<void(int version)> new_version_init;
        std::function<void()> signup_reminder_show;
        std::function<void()> ranking_call;                               // the ranking panel's opening
        std::function<void(const std::string& data)> table_profile;       // a profile answer at a table
        std::function<void(const QString& user_id)> table_profile_open;   // ask for a user's profile at a table
        std::function<void()> settings_open;                              // the settings panel (the language)
        std::function<void()> sound_open;                                 // the sound panel
        // A table scene's controller has just been given the core (before its first message):
        // features that live with the table attach to it here. Chain it, do not replace it.
        std::function<void(game_mother& table)> table_opened;
        std::function<void()> help_walkthrough;   // opens the walkthrough (help_show)
        std::function<void()> free_coin_open;     // the chips on the level bar were touched
        std::function<void()> table_list_shown;   // a table list came up (the tutorial's first step)
        std::function<void()> admin_open;         // the main menu's administrator entry
        std::function<void()> table_names_open;   // the main menu's table-names entry (administrators)
    } hooks;

signals:
    void languageChanged();
    void standingChanged();  // level, score or coins
    void stakesChanged();    // a new stake table
    void quitRequested();
    void openUrlRequested(const QString& url);

private:
    bool route(net::receive_Base& m);  // false: the step ends with the gate still set
    void notice(const Text& text, double seconds);
    void apply_time_reply(const net::receive_Base& m);
    void clean_join_requests();
    void table_list_show(game_Current game);  // the hook's list, or the games list standing in for it
    void install_core_routes();

    Platform platform_;
    engine::RoutineGroup routines_;
    engine::Routine request_checker_;
    engine::Loop::Hook dispatch_;
    std::map<std::string, PartHandler, std::less<>> routes_;
    std::map<std::string, LostHandler, std::less<>> lost_;
    bool keep_gate_ = false;
    bool skip_queue_ = false;
};

}  // namespace kestrelo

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
#include "engine/secret_store.h"
#include "enums.h"
#include "messages.h"
#include "net/http_res.h"
#include "settings.h"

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

    // --- operations -------------------------------------------------------------------------------
    void start();  // the start-up steps, once
    void init();
    void set_App_Language(App_Language language);
    void on_pause(bool pauseStatus);
    void unpause_sync(bool pauseStatus);
    void btn_quit_onclick();
    bool quit(bool res);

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
    engine::RoutineGroup& routines() { return routines_; }
    double real_time() const { return platform_.loop.clock().time(); }

    // Set by the rewarded-video panel while a video is on screen.
    bool rewarded_video_showing = false;

    // Calls into features that register themselves later; each does nothing until set.
    struct Hooks {
        std::function<void()> resynchronise;           // resume after a long pause: drop and reconnect
        std::function<void()> unload_table_for_pause;  // a table scene is loaded while pausing
        std::function<void(game_Current)> table_list_show;
        std::function<void()> table_list_hide;
        std::function<void()> level_panel_show;           // level and score line, for game_current
        std::function<void()> level_panel_hide_score;
        std::function<void(const net::http_res&)> bootstrap_accepted;  // result 0, after the keys are stored
        std::function<void(const QString& email)> new_user_call;        // the welcome panels
        std::function<void()> drop_pending;                              // early buffer and request lists
        std::function<void()> req_sync;
    } hooks;

signals:
    void languageChanged();
    void standingChanged();  // level, score or coins
    void quitRequested();
    void openUrlRequested(const QString& url);

private:
    Platform platform_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

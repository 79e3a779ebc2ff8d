#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/enums.h"
#include "core/panel.h"
#include "core/rtl_toggle_menu.h"
#include "core/ui/widgets.h"

namespace kestrelo {

class hokm__main;
class mysocket;
class pnl_custom_players;
class ready_panel;
class user_Icon;

// The table menu: opened for the person whose icon was touched, its buttons by the local user's
// role and by whose icon it is. The host starts the game (at once, through the play sub-menu or
// through the custom-players panel), removes the table, bans, hands hosting over and mutes the chat
// of players or spectators; every member leaves, asks to end a running game, and opens the views of
// the later features (hidden until those features set their hooks).
class main_Menu : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableMenu)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(kestrelo::ui::Button* btn_table_specification READ btn_table_specification CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_rule READ btn_rule CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_sound READ btn_sound CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_theme READ btn_theme CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_help READ btn_help CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_profile READ btn_profile CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ranking READ btn_ranking CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_request_end_game READ btn_request_end_game CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ban READ btn_ban CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_host_change READ btn_host_change CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_play READ btn_play CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_select_players READ btn_select_players CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_i_random_players_play READ btn_i_random CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_random_players_play READ btn_random CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_leave_table READ btn_leave CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_remove_table READ btn_remove CONSTANT)
    Q_PROPERTY(kestrelo::RTL_Toggle_menu* tgl_mute_players READ tgl_mute_players CONSTANT)
    Q_PROPERTY(kestrelo::RTL_Toggle_menu* tgl_mute_spectators READ tgl_mute_spectators CONSTANT)
    Q_PROPERTY(kestrelo::RTL_Toggle_menu* tgl_host READ tgl_host CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_user READ txt_user CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY labelsChanged)
public:
    explicit main_Menu(QObject* parent = nullptr);
    ~main_Menu() override;

    // Wires every button and toggle; the host-theme toggle starts as the negation of the core's
    // own-theme choice.
    void init_main(mysocket* manager, hokm__main* hokm_main);
    // The custom-players panel and the ready list the Play button reads.
    void init_main2(pnl_custom_players* custom, ready_panel* ready);

    // Opens the menu for the touched icon.
    void init(const QString& user_id, pro_State user_state, user_Icon* icon);
    // Hides the menu; the level bar comes back unless a game runs.
    Q_INVOKABLE void menu_hidden();
    // `part` "play": the play sub-menu.
    void show_menu(const QString& part);
    // Sets both mute toggles without sending anything.
    void set_tgls_mute(bool mute_p, bool mute_s);
    // Sets the host-theme toggle without storing or applying anything.
    void set_tgl_host(bool on);
    // The service confirmed a mute change: `part` "mute_p" or "mute_s".
    void receive_data(const QString& part, int val);
    // A mute change failed (refused or lost): the toggle goes back, without sending.
    void lose_data(const QString& part);
    // A readiness change while the custom-players panel is open: 1 adds, else removes.
    void ready_change(const QString& user_id, int val, const QString& level, const QString& name);
    void profile(const std::string& data);

    // The views of later features; each button shows only once its hook is set.
    struct Hooks {
        std::function<void(bool host)> table_specification;
        std::function<void(bool host, bool playing)> rule;
        std::function<void()> sound;
        std::function<void()> theme;
        std::function<void()> help;
        std::function<void(const QString& user)> profile;
        std::function<void(const std::string& data)> profile_answer;
        std::function<void()> ranking;
    } hooks;

    // Slots of the buttons.
    void btn_play_onclick();
    void btn_select_players_onclick();
    void btn_random_onclick(const char* type);
    void btn_request_end_game_onclick();
    void btn_ban_onclick();
    void btn_host_change_onclick();
    void btn_remove_table_onclick();
    void btn_leave_table_onclick();
    void tgl_mute_changed(const char* part, bool on);
    void tgl_host_changed(bool on);

    // The name the menu's title shows for a user id (the member list's).
    std::function<QString(const QString& id)> name_of;

    // State.
    QString user;  // id of the touched icon
    App_Language app_language = App_Language::none;
    bool tgl_manual_change = false;
    std::string message;
    std::int64_t cc = 0;

    ui::Button* btn_table_specification() { return &btn_table_specification_; }
    ui::Button* btn_rule() { return &btn_rule_; }
    ui::Button* btn_sound() { return &btn_sound_; }
    ui::Button* btn_theme() { return &btn_theme_; }
    ui::Button* btn_help() { return &btn_help_; }
    ui::Button* btn_profile() { return &btn_profile_; }
    ui::Button* btn_ranking() { return &btn_ranking_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    ui::Button* btn_request_end_game() { return &btn_request_end_game_; }
    ui::Button* btn_ban() { return &btn_ban_; }
    ui::Button* btn_host_change() { return &btn_host_change_; }
    ui::Button* btn_play() { return &btn_play_; }
    ui::Button* btn_select_players() { return &btn_select_players_; }
    ui::Button* btn_i_random() { return &btn_i_random_; }
    ui::Button* btn_random() { return &btn_random_; }
    ui::Button* btn_leave() { return &btn_leave_; }
    ui::Button* btn_remove() { return &btn_remove_; }
    RTL_Toggle_menu* tgl_mute_players() { return tgl_mute_players_.get(); }
    RTL_Toggle_menu* tgl_mute_spectators() { return tgl_mute_spectators_.get(); }
    RTL_Toggle_menu* tgl_host() { return tgl_host_.get(); }
    ui::Text* txt_user() { return &txt_user_; }
    bool right_to_left() const { return rtl_; }
    // Every button, in the order the view stacks them.
    std::vector<ui::Button*> buttons();

signals:
    void labelsChanged();

private:
    void set_labels();
    void hide_all();
    void show_common();
    void send_play(const char* type, const std::vector<QString>& players);
    bool is_host() const;
    RTL_Toggle_menu* mute_toggle(const QString& part);
    void show_button(ui::Button& b, bool when = true) { b.set_active(when); }

    mysocket* manager_ = nullptr;
    hokm__main* table_ = nullptr;
    pnl_custom_players* custom_ = nullptr;
    ready_panel* ready_ = nullptr;
    bool rtl_ = false;
    ui::Button btn_table_specification_, btn_rule_, btn_sound_, btn_theme_, btn_help_, btn_profile_, btn_ranking_,
        btn_cancel_, btn_request_end_game_, btn_ban_, btn_host_change_, btn_play_, btn_select_players_, btn_i_random_,
        btn_random_, btn_leave_, btn_remove_;
    std::unique_ptr<RTL_Toggle_menu> tgl_mute_players_, tgl_mute_spectators_, tgl_host_;
    ui::Text txt_user_;
};

}  // namespace kestrelo

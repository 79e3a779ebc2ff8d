#pragma once

#include <QObject>
#include <QPointF>
#include <functional>

#include "core/messages.h"
#include "core/panel.h"
#include "engine/loop.h"
#include "table/hud_marks.h"

namespace kestrelo {

class mysocket;

// The guided tutorial of the table room: a guest is shown each step once per device, as the
// situation first arises (the table list, a new table, readiness, the member list, the chat,
// starting as host, watching, becoming host). A step is a tip with coloured words and an OK, often
// with the pointing hand on the control it is about; closing it goes on to the step that follows.
// Registered users and players above level 2 never see it.
class Help_In_game : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HelpInGame)
    QML_UNCREATABLE("owned by the help")
    Q_PROPERTY(QString tipText READ tip_text NOTIFY changed)
    Q_PROPERTY(bool tipShown READ tip_shown NOTIFY changed)
    Q_PROPERTY(double tipY READ tip_y NOTIFY changed)
    Q_PROPERTY(QString hintText READ hint_text NOTIFY changed)
    Q_PROPERTY(bool hintShown READ hint_shown NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rtl NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::Hand_Icon* hand READ hand CONSTANT)
public:
    // The stored flags of the ten steps (1 = seen), in the order of the table of steps.
    static constexpr const char* pp_pnl_tables = "h_2";
    static constexpr const char* pp_create_table = "h_c_t";
    static constexpr const char* pp_join_table_p = "h_j_p";
    static constexpr const char* pp_ready = "h_r";
    static constexpr const char* pp_host_users = "h_h_u";
    static constexpr const char* pp_chat = "h_chat";
    static constexpr const char* pp_ready_spec = "h_ready_s";
    static constexpr const char* pp_ready_host = "h_ready_h";
    static constexpr const char* pp_game_play = "h_g_p";
    static constexpr const char* pp_host_changed = "h_chan";
    static const std::array<const char*, 10> flags;

    // The colours the tips' words take (fixed texts only).
    static constexpr const char* color_blue = "<color=#82C8C8>";
    static constexpr const char* color_green1 = "<color=#50C850>";
    static constexpr const char* color_green = "<color=#82C882>";
    static constexpr const char* color_yelow = "<color=#CCCC00>";
    static constexpr const char* color_red1 = "<color=#C80000>";
    static constexpr const char* color_red = "<color=#FF0000>";
    static constexpr const char* color_end = "</color>";

    // Where the hand points on the table screen (canvas units, from the top left): the ready
    // switch, the member list's button and the host's own icon (his menu).
    static constexpr QPointF ready_pos{80, 1090};
    static constexpr QPointF users_pos{640, 176};
    static constexpr QPointF icon_pos{40, 1240};

    explicit Help_In_game(QObject* parent = nullptr);
    void init(mysocket* manager);

    // Start-up: a member has seen everything; a guest keeps the tutorial while a step is unseen.
    void check(bool i_am_member);
    void set_pp_1();  // every step seen
    bool active() const;

    void pnl_tables_show();
    void create_table();
    void join_w_p_table(bool playing, bool q_play);
    void sync(bool playing, bool i_am_player, bool i_am_ready, bool i_am_host, int ready_count);
    void ready(bool me_ready, bool i_am_host, int readys_count);
    void ready_in_zarib_level_limit();
    void ready_in_zarib_chip_limit();
    void game_start(bool i_am_player);
    // Whether the chat should show its usual host-change notice.
    bool change_host(bool i_am_new_host, int ready_count, bool is_playing, bool store_in_show);
    void hide();
    bool pnl_ready_is_active() const { return hint_shown_; }
    Q_INVOKABLE void btn_ok_onclick();

    // The tip's text as the view shows it: the fixed text escaped, its colour tags as rich text.
    static QString rich(const QString& text, std::initializer_list<const char*> fills);

    QString tip_text() const { return tip_text_; }
    bool tip_shown() const { return tip_shown_; }
    double tip_y() const { return tip_y_; }
    QString hint_text() const { return hint_text_; }
    bool hint_shown() const { return hint_shown_; }
    bool rtl() const;
    ui::Button* btn_ok() { return &btn_ok_; }
    Hand_Icon* hand() { return &hand_; }
    // The step on screen, by its text's key (tests).
    const char* tip_key() const { return tip_key_; }

signals:
    void changed();

private:
    bool seen(const char* flag) const;
    void mark(const char* flag);
    void tip(const Text& text, std::initializer_list<const char*> fills, double y, std::function<void()> on_close);
    void join_table_waiting();
    void join_table_playing();
    void host_users();
    void chat();
    void raedy_host(int count);
    void ready_spec(int count);
    void play_game_spec_msg();
    App_Language text_language() const;
    QPointF users_at() const;  // the member list's button, on the left in a right-to-left layout

    mysocket* manager_ = nullptr;
    bool removed_ = false;
    bool tip_shown_ = false, hint_shown_ = false;
    QString tip_text_, hint_text_;
    const char* tip_key_ = "";
    double tip_y_ = 0;
    std::function<void()> on_close_;
    ui::Button btn_ok_;
    Hand_Icon hand_;
    engine::Loop::Hook hand_step_;
};

}  // namespace kestrelo

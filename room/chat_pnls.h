#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bans_pnl.h"
#include "chat_entries.h"
#include "core/panel.h"
#include "core/ui/widgets.h"
#include "engine/routine.h"
#include "menu_in_chat.h"
#include "request_join.h"

namespace kestrelo {

class hokm__main;
class table_room;
class users_panel;
class ready_panel;

// The chat of a table: the timed view near the table (one entry dropped every 4 s) and the full
// view (the newest 50), exactly one of them visible; the input, muted for a member whose side the
// host muted; members' messages, system lines and join requests; the message menu and the ban
// list. It answers the table's chat, request and moderation messages.
class chat_Pnls : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatPanels)
    QML_UNCREATABLE("owned by the table room")
    Q_PROPERTY(QList<QObject*> timed READ timed NOTIFY timedChanged)
    Q_PROPERTY(QList<QObject*> full READ full NOTIFY fullChanged)
    Q_PROPERTY(bool fullShown READ full_shown NOTIFY viewChanged)
    Q_PROPERTY(double timedOffset READ timed_offset NOTIFY viewChanged)
    Q_PROPERTY(double fullOffset READ full_offset NOTIFY viewChanged)
    Q_PROPERTY(double fullHeightDelta READ full_height_delta NOTIFY viewChanged)
    Q_PROPERTY(kestrelo::ui::InputField* input READ input CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_send READ btn_send CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_chat READ btn_chat CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_p READ txt_p CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_s READ txt_s CONSTANT)
    Q_PROPERTY(int maxLength READ max_length CONSTANT)
    Q_PROPERTY(bool rightToLeft READ right_to_left NOTIFY viewChanged)
public:
    explicit chat_Pnls(QObject* parent = nullptr);
    ~chat_Pnls() override;

    static constexpr int kFullViewEntries = 50;
    static constexpr double kDropSeconds = 4;
    static constexpr double kRequestSeconds = 300;
    static constexpr int kMaxInput = 300;  // the service's cap, in characters

    void init_main(mysocket* manager, table_room* room);
    // Table set-up: mute indicators, the input by role, the ban list from the snapshot.
    void init(int mute_p, int mute_s, const std::string& bans);
    void clear_chats();
    void show_message_1(const QString& msg, bool pnl_chat_timer);
    void show_message(chat_message_action action, const QString& user_id_1, const QString& user_name_1,
                      bool pnl_chat_timer);
    void user_add_to_table(const QString& user_id, const QString& user_name);
    void user_add_to_table_withot_check(const QString& user_id, const QString& user_name);
    void set_mute_p(int val);
    void set_mute_s(int val);
    void txt_msg_status_refresh();
    void sync_messages(const std::string& data);
    void pnl_timer_position_in_playing_change();

    // Answers to the chat.
    void receive_data_chat(std::int64_t cc, int result, std::int64_t counter);
    void receive_data_chat_other(std::int64_t msg_counter, const QString& sender_id, const QString& sender_name,
                                 const QString& text);
    void chat_send_but_mute(std::int64_t cc);

    // Join requests.
    void req_join(std::int64_t table_counter, const QString& user_id, const QString& level, const QString& name);
    void request_join_btns_click(bool timer, std::int64_t table_counter, std::int64_t cc);
    void accepted_t_r_j(std::int64_t cc, const QString& user_id, const QString& name);
    void req_j_err(const std::string& part, std::int64_t cc);
    void req_j_lose(const std::string& part, std::int64_t cc);
    void req_ban(std::int64_t cc);
    void unban(std::int64_t cc);
    void req_lose_unban(std::int64_t cc);
    void reject(request_Join* entry);

    // Deletion and moderation.
    void del_msg(std::int64_t msg_counter);
    void del_msg_o(std::int64_t msg_counter, const QString& user_id);
    void req_lose_del_msg(std::int64_t counter);
    void hdel(std::int64_t cc, const QString& delete_user, const QString& ban);
    void hdel1(std::int64_t cc);
    void hdel_o(std::int64_t msg_counter, const QString& delete_user);
    void hdel_o_msg(std::int64_t msg_counter);
    void req_lose_hdel(std::int64_t counter);

    // The input and the buttons.
    void btn_send_onclick();
    void btn_chat_onclick();
    void resend(pnl_Chat_me* entry);
    void delete_own_locally(pnl_Chat_me* entry);
    // Removes one entry from its view (a local deletion).
    void remove_entry(chat_entry* entry);
    // Own entries with message number `counter` go to `state` (Delete for all, and its loss).
    void own_state(std::int64_t counter, int state);
    // The newest other's entry with `msg_counter` in each view waits for a host deletion.
    void other_wait(std::int64_t msg_counter, std::int64_t cc, bool del);

    QList<QObject*> timed() const { return {timed_.begin(), timed_.end()}; }
    QList<QObject*> full() const { return {full_.begin(), full_.end()}; }
    const std::vector<chat_entry*>& timed_entries() const { return timed_; }
    const std::vector<chat_entry*>& full_entries() const { return full_; }
    bool full_shown() const { return full_shown_; }
    double timed_offset() const { return timed_offset_; }
    double full_offset() const { return full_offset_; }
    double full_height_delta() const { return full_height_delta_; }
    ui::InputField* input() { return &input_; }
    ui::Button* btn_send() { return &btn_send_; }
    ui::Button* btn_chat() { return &btn_chat_; }
    ui::Text* txt_p() { return &txt_p_; }
    ui::Text* txt_s() { return &txt_s_; }
    int max_length() const { return kMaxInput; }
    bool right_to_left() const { return rtl_; }
    menu_in_Chat& menu() { return menu_; }
    bans_pnl& bans() { return bans_; }
    bool timer_enable() const { return timer_enable_; }
    bool input_enabled() const { return input_enabled_; }
    const std::map<QString, QString>& members_dic() const { return members_dic_; }

    std::int64_t cc = 0;
    std::string message;

signals:
    void timedChanged();
    void fullChanged();
    void viewChanged();

private:
    void install_routes(hokm__main& table);
    void add(chat_entry* e);
    void erase(chat_entry* e);
    void timer_start();
    engine::Routine drop_routine();
    engine::Routine request_expiry(QPointer<request_Join> entry);
    QString system_text(chat_message_action action, const QString& user_id, const QString& name) const;
    QString name_of(const QString& user_id) const;
    void input_enable(bool on);
    pnl_Chat_me* own_by_cc(bool timer, std::int64_t cc) const;
    void send_chat(pnl_Chat_me* entry);
    bool is_host() const;
    template <class T, class Pred>
    T* newest(bool timer, Pred pred) const;
    template <class T, class Pred>
    std::vector<T*> all(Pred pred) const;
    void wire(chat_entry* e);
    void mute_line(const std::string& part, int val, bool timer);

    mysocket* manager_ = nullptr;
    table_room* room_ = nullptr;
    users_panel* users_ = nullptr;
    ready_panel* ready_ = nullptr;
    menu_in_Chat menu_;
    bans_pnl bans_;
    std::vector<chat_entry*> timed_, full_;
    std::map<QString, QString> members_dic_;
    bool full_shown_ = false;
    bool timer_enable_ = false;
    bool input_enabled_ = true;
    bool rtl_ = false;
    double timed_offset_ = -161, full_offset_ = 45, full_height_delta_ = -90;
    ui::InputField input_;
    ui::Button btn_send_, btn_chat_;
    ui::Text txt_p_, txt_s_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

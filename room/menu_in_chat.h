#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "chat_entries.h"
#include "core/panel.h"
#include "core/rtl_toggle_menu.h"

namespace kestrelo {

class bans_pnl;
class chat_Pnls;
class user_icon_in_bans;

// The message menu: hide a message locally, delete an own delivered message for everybody, and
// for the host, delete another member's message for everybody and ban its sender in one step. The
// ban list's Unban opens it too.
class menu_in_Chat : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatMenu)
    QML_UNCREATABLE("owned by the chat")
    Q_PROPERTY(kestrelo::ui::Button* btn_delete READ btn_delete CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_delete_for_all READ btn_delete_for_all CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_unban READ btn_unban CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_question READ txt_question CONSTANT)
    Q_PROPERTY(kestrelo::RTL_Toggle_menu* tgl_delete_for_all READ tgl_delete_for_all CONSTANT)
    Q_PROPERTY(kestrelo::RTL_Toggle_menu* tgl_ban_user READ tgl_ban_user CONSTANT)
    Q_PROPERTY(bool banChangeable READ ban_changeable NOTIFY labelsChanged)
public:
    explicit menu_in_Chat(QObject* parent = nullptr);
    ~menu_in_Chat() override;

    void init(mysocket* manager, chat_Pnls* chat, bans_pnl* bans);
    void set_rtl();
    // A delivered own entry or any other's entry was touched.
    void show(std::int64_t msg_counter, const QString& msg_sender, chat_entry* msg_GO);
    // The ban list's view: Unban only.
    void show_2(const QString& user_id, user_icon_in_bans* icon_in_bans);
    Q_INVOKABLE void close();

    void btn_delete_onclick();
    void btn_delete_for_all_onclick();
    void btn_unban_onclick();
    void btn_ok_onclick();

    ui::Button* btn_delete() { return &btn_delete_; }
    ui::Button* btn_delete_for_all() { return &btn_delete_for_all_; }
    ui::Button* btn_unban() { return &btn_unban_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    ui::Text* txt_question() { return &txt_question_; }
    RTL_Toggle_menu* tgl_delete_for_all() { return tgl_delete_for_all_.get(); }
    RTL_Toggle_menu* tgl_ban_user() { return tgl_ban_user_.get(); }
    bool ban_changeable() const { return ban_changeable_; }

    std::int64_t msg_counter = 0;
    QString msg_sender;
    QPointer<chat_entry> msg_GO;
    QPointer<user_icon_in_bans> user_icon_ban;
    App_Language app_language = App_Language::none;
    std::int64_t cc = 0;

signals:
    void labelsChanged();

private:
    bool is_host() const;
    void hide_all();

    mysocket* manager_ = nullptr;
    chat_Pnls* chat_ = nullptr;
    bans_pnl* bans_ = nullptr;
    bool ban_changeable_ = false;
    bool ban_toggle_reset_ = false;
    ui::Button btn_delete_, btn_delete_for_all_, btn_unban_, btn_ok_, btn_cancel_;
    ui::Text txt_question_;
    std::unique_ptr<RTL_Toggle_menu> tgl_delete_for_all_, tgl_ban_user_;
};

}  // namespace kestrelo

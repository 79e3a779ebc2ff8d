/*
 * Drives the chat's message menu: one set of buttons and two toggles, switched between layouts.
 * show opens it for a message and show_2 for an icon of the ban list; both store their target in
 * public fields, hide all controls and turn on those of their layout. Delete then removes the
 * entry here or, for the host on another member's message, turns the open menu into a question
 * whose OK can send one hdel request. The handlers read the stored target, and init must run
 * before any opening, as it sets the pointers and creates the toggles.
 */
#include "menu_in_chat.h"

#include "bans_pnl.h"
#include "chat_pnls.h"
#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "net/request.h"

namespace kestrelo {

menu_in_Chat::menu_in_Chat(QObject* parent) : Panel("menu_in_Chat", QUrl("qrc:/Kestrelo/Room/ChatMenuView.qml"), parent) {
    connect(&btn_delete_, &ui::Button::clicked, this, [this] { btn_delete_onclick(); });
    connect(&btn_delete_for_all_, &ui::Button::clicked, this, [this] { btn_delete_for_all_onclick(); });
    connect(&btn_unban_, &ui::Button::clicked, this, [this] { btn_unban_onclick(); });
    connect(&btn_ok_, &ui::Button::clicked, this, [this] { btn_ok_onclick(); });
    connect(&btn_cancel_, &ui::Button::clicked, this, [this] { close(); });
    hide();
}

menu_in_Chat::~menu_in_Chat() = default;

void menu_in_Chat::init(mysocket* manager, chat_Pnls* chat, bans_pnl* bans) {
    manager_ = manager;
    chat_ = chat;
    bans_ = bans;
    // The toggles have to exist before set_rtl and hide_all below, which both dereference them;
    // that is also why the constructor calls neither.
    tgl_delete_for_all_ = std::make_unique<RTL_Toggle_menu>(manager, this);
    tgl_ban_user_ = std::make_unique<RTL_Toggle_menu>(manager, this);
    // The ban toggle moves only when the sender can be banned.
    connect(tgl_ban_user_->background(), &ui::Toggle::flipped, this, [this](bool on) {
        // ban_toggle_reset_ marks a change made by code, so a flip raised by set_on is not undone
        // again. With a sender who is already banned, a touch arrives as on = false and the toggle
        // is put back to true.
        if (ban_changeable_ || ban_toggle_reset_) return;
        ban_toggle_reset_ = true;
        tgl_ban_user_->background()->set_on(!on);
        ban_toggle_reset_ = false;
    });
    set_rtl();
    hide_all();
}

void menu_in_Chat::set_rtl() {
    mysocket& m = *manager_;
    app_language = m.app_language;
    const bool rtl = m.App_RightToLeft;
    const auto label = [&](ui::Button& b, const Text& t) { b.caption()->set_text(m.tr_(t)); };
    label(btn_delete_, messages::delete_);
    label(btn_delete_for_all_, messages::delete_for_all);
    label(btn_unban_, messages::unban);
    label(btn_ok_, messages::bezan_bere);
    label(btn_cancel_, messages::bikhial);
    txt_question_.set_text(m.tr_(messages::delete_message_soali));
    rtl_set({&txt_question_}, rtl);
    tgl_delete_for_all_->text_set(m.tr_(messages::delete_for_all));
    tgl_ban_user_->text_set(m.tr_(messages::ban_user));
    for (RTL_Toggle_menu* t : {tgl_delete_for_all_.get(), tgl_ban_user_.get()}) {
        t->RTL_set(rtl);
        rtl_Toggle_set({t->background()}, rtl);
    }
    emit labelsChanged();
}

bool menu_in_Chat::is_host() const {
    return manager_->me_state == user_Me_state::host || manager_->me_state == user_Me_state::host_player;
}

void menu_in_Chat::hide_all() {
    for (ui::Button* b : {&btn_delete_, &btn_delete_for_all_, &btn_unban_, &btn_ok_, &btn_cancel_}) b->set_active(false);
    txt_question_.set_active(false);
    tgl_delete_for_all_->set_active(false);
    tgl_ban_user_->set_active(false);
}

void menu_in_Chat::show(std::int64_t counter, const QString& sender, chat_entry* entry) {
    // The labels are rebuilt on opening, and only if the language has changed since set_rtl last
    // stored it.
    if (app_language != manager_->app_language) set_rtl();
    msg_counter = counter;
    msg_sender = sender;
    msg_GO = entry;
    user_icon_ban = nullptr;
    hide_all();
    btn_delete_.set_active(true);
    btn_delete_for_all_.set_active(sender == manager_->my_id);
    manager_->panels().bring_to_front(this);
    Panel::show();
}

void menu_in_Chat::show_2(const QString& user_id, user_icon_in_bans* icon) {
    if (app_language != manager_->app_language) set_rtl();
    msg_sender = user_id;
    msg_GO = nullptr;
    user_icon_ban = icon;
    hide_all();
    btn_unban_.set_active(true);
    manager_->panels().bring_to_front(this);
    Panel::show();
}

void menu_in_Chat::close() {
    hide();
    msg_GO = nullptr;
}

void menu_in_Chat::btn_delete_onclick() {
    if (msg_sender == manager_->my_id || !is_host()) {
        // msg_GO is a QPointer, so it reads as null if the entry was destroyed while the menu
        // stood open; then the menu just closes. Nothing is sent on this path.
        if (msg_GO) chat_->remove_entry(msg_GO);
        close();
        return;
    }
    // The host on another member's message: for everybody, and a ban, or neither.
    btn_delete_.set_active(false);
    btn_delete_for_all_.set_active(false);
    tgl_delete_for_all_->background()->set_on(false);
    tgl_delete_for_all_->set_active(true);
    txt_question_.set_active(true);
    const bool banned = bans_->is_ban(msg_sender);
    const bool player = manager_->is_playing && manager_->is_player(msg_sender);
    // A sender seated in the running game gives banned false and player true: the toggle shows off
    // and cannot be moved. One already banned shows on, equally fixed.
    ban_changeable_ = !banned && !player;
    // Without the flag, setting the toggle while ban_changeable_ is false would count as a
    // forbidden touch and be reverted.
    ban_toggle_reset_ = true;
    tgl_ban_user_->background()->set_on(banned);
    ban_toggle_reset_ = false;
    tgl_ban_user_->set_active(true);
    btn_ok_.set_active(true);
    btn_cancel_.set_active(true);
    // banChangeable has labelsChanged as its notify signal, so this makes the view read the new
    // value.
    emit labelsChanged();
}

void menu_in_Chat::btn_delete_for_all_onclick() {
    mysocket& m = *manager_;
    const std::int64_t counter = msg_counter;
    close();
    chat_->own_state(counter, 2);
    cc = m.get_cc();
    m.send_message(net::Request()
                       .num("cc", cc)
                       .str("table_id", m.table_id.toStdString())
                       .num("counter", counter)
                       .str("part", "del_msg")
                       .open(),
                   cc);
}

void menu_in_Chat::btn_ok_onclick() {
    mysocket& m = *manager_;
    const bool for_all = tgl_delete_for_all_->background()->is_on();
    // The toggle is also on for a sender banned earlier, so ban_changeable_ is needed to tell a
    // new ban from a shown one. With that alone, OK sends nothing and removes the entry here.
    const bool ban = tgl_ban_user_->background()->is_on() && ban_changeable_;
    if (!for_all && !ban) {
        if (msg_GO) chat_->remove_entry(msg_GO);
        close();
        return;
    }
    cc = m.get_cc();
    chat_->other_wait(msg_counter, cc, for_all);
    net::Request r;
    r.num("cc", cc).str("table_id", m.table_id.toStdString());
    // The fields present say what is asked: counter for the deletion, user for the ban, both for
    // both.
    if (for_all) r.num("counter", msg_counter);
    if (ban) r.str("user", msg_sender.toStdString());
    r.str("part", "hdel");
    m.send_message(r.open(), cc);
    close();
}

void menu_in_Chat::btn_unban_onclick() {
    mysocket& m = *manager_;
    // The answer comes after close, when the icon may be gone or the menu reopened for another
    // one. The captured QPointer keeps to this icon and turns null with it.
    QPointer<user_icon_in_bans> icon = user_icon_ban;
    close();
    m.message->show(m.tr_(messages::unban_user_soali), message_box_buttons::yes_no, true, true, 15,
                    [this, icon](bool yes) {
                        if (!yes || !icon) return true;
                        mysocket& c = *manager_;
                        icon->set_spinner(true);
                        // The request number is kept on the icon, not in the menu's cc, so a later
                        // request from the menu does not overwrite it.
                        icon->cc = c.get_cc();
                        c.send_message(net::Request()
                                           .num("cc", icon->cc)
                                           .str("t_id", c.table_id.toStdString())
                                           .str("user", icon->id().toStdString())
                                           .str("part", "unban_t")
                                           .open(),
                                       icon->cc);
                        return true;
                    });
}

}  // namespace kestrelo

/*
 * Takes one chat copy of a join request from live buttons to a waiting state and on to its
 * outcome. accept and ban draw a new counter, put this copy into waiting, hand the counter to the
 * chat and then send the request under it; reject goes through the chat alone. The wait ends in
 * set_accepted, set_blocked, touchable or req_lose_cancel, each of which stops the spinner.
 */
#include "request_join.h"

#include "chat_pnls.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "net/request.h"

namespace kestrelo {

request_Join::request_Join(mysocket* manager, chat_Pnls* chat_pnl, std::int64_t counter, const QString& user_id,
                           const QString& level, const QString& name, const QString& table, bool timer, QObject* parent)
    : chat_entry(request, timer, parent),
      user(user_id),
      table_num(table),
      table_counter(counter),
      manager_(manager),
      chat_(chat_pnl),
      name_(name),
      level_(level),
      spinner_(manager, 500) {
    set_text(name);
    btn_accept_.caption()->set_text(manager->tr_(messages::accept));
    btn_reject_.caption()->set_text(manager->tr_(messages::reject));
    btn_ban_.caption()->set_text(manager->tr_(messages::ban));
    connect(&btn_accept_, &ui::Button::clicked, this, [this] { accept(); });
    connect(&btn_reject_, &ui::Button::clicked, this, [this] { reject(); });
    connect(&btn_ban_, &ui::Button::clicked, this, [this] { ban(); });
}

void request_Join::buttons(bool on) {
    for (ui::Button* b : {&btn_accept_, &btn_reject_, &btn_ban_}) b->set_interactable(on);
}

void request_Join::spin(bool on) {
    // The callback emits changed, the notify signal behind the waiting property.
    spinner_.set(on, this, [this] { emit changed(); });
}

void request_Join::set_waiting(std::int64_t request_cc) {
    cc = request_cc;
    buttons(false);
    spin(true);
}

void request_Join::accept() {
    // accept is public and can be called without the button, so the check is repeated here; it
    // also stops a second request while the first is waiting.
    if (!btn_accept_.interactable()) return;
    set_waiting(manager_->get_cc());
    // set_waiting has just stored cc, so the chat and the message below carry the same counter.
    chat_->request_join_btns_click(timer, table_counter, cc);
    const std::string message = net::Request()
                                    .num("cc", cc)
                                    .str("table_id", table_num.toStdString())
                                    .str("user", user.toStdString())
                                    .str("game", "hokm")
                                    .str("part", "host_accept_t_r_j")
                                    .open();
    manager_->send_message(message, cc);
}

void request_Join::reject() {
    if (!btn_reject_.interactable()) return;
    chat_->reject(this);  // this copy only, and nothing is sent: the request runs out on its own
}

void request_Join::ban() {
    if (!btn_ban_.interactable()) return;
    set_waiting(manager_->get_cc());
    chat_->request_join_btns_click(timer, table_counter, cc);
    const std::string message = net::Request()
                                    .num("cc", cc)
                                    .str("table_id", table_num.toStdString())
                                    .str("user", user.toStdString())
                                    .str("part", "req_ban")
                                    .open();
    manager_->send_message(message, cc);
}

void request_Join::set_accepted() {
    // The buttons stay off after the wait, leaving the new caption as the visible result.
    buttons(false);
    btn_accept_.caption()->set_text(manager_->tr_(messages::accepted));
    spin(false);
}

void request_Join::set_blocked() {
    buttons(false);
    btn_ban_.caption()->set_text(manager_->tr_(messages::banned));
    spin(false);
}

void request_Join::touchable() {
    spin(false);
    buttons(true);
}

void request_Join::req_lose_cancel(const std::string& part) {
    spin(false);
    // These parts take the entry out of the chat. The return keeps the code from touching the
    // entry after the chat has removed it.
    if (part == "accepted_t_r_j1" || part == "accepted_t_r_j3" || part == "req_ban1" || part == "req_ban2") {
        chat_->remove_entry(this);
        return;
    }
    // These parts leave the request open, so the user may try again. With a part in neither group
    // only the spinner stops and the buttons stay as they were.
    if (part == "accepted_t_r_j4" || part == "accepted_t_r_j5" || part == "req_ban" || part == "host_accept_t_r_j")
        buttons(true);
}

}  // namespace kestrelo

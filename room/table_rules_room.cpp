// The table's rules and information at the table: the panels the menu opens, the service's
// broadcasts of a change and its refusals. The panels show what the service last sent; a refused or
// lost edit puts it back.
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "table/hokm_main.h"
#include "table_room.h"

namespace kestrelo {

bool table_room::hosting() const {
    return manager_ && (manager_->me_state == user_Me_state::host || manager_->me_state == user_Me_state::host_player);
}

void table_room::install_rules() {
    hokm__main& t = table_;
    menu_.hooks.rule = [this](bool host, bool playing) { rules_.show(host, playing); };
    menu_.hooks.table_specification = [this](bool host) { info_.show(host); };
    // Every rule set the table takes (its entry, a new table, a snapshot) fills both panels.
    t.hooks.rules_apply = [this](const hokm::hokm_Rules_Info& r) {
        rules_.set_rules(r, -1);
        info_.set_info(r, false);
    };
    const auto notice = [this](const Text& text) {
        manager_->spinner_full_screen->hide();
        manager_->message->show(manager_->tr_(text), message_box_buttons::none, false, false, 4, message_Box::Callback{});
    };
    t.on_table_part("rules", [this](const net::receive_Base& m) {
        // The table plays by them first; the panels show them after.
        hokm::read_rules(hokm::RulesForm::object, m.data.value_or(""), table_.rules);
        if (table_.hooks.chat_line) table_.hooks.chat_line(manager_->tr_(messages::rules_changed), false);
        if (hosting()) {
            manager_->spinner_full_screen->hide();
            rules_.hide();
        }
        rules_.set_rules(table_.rules, -2);
        // Everyone declares readiness again under the new rules.
        ready_.clear();
        ready_.insert_me(false);
        if (custom_.shown()) custom_.hide();
    });
    t.on_table_part("t_info", [this](const net::receive_Base& m) {
        hokm::read_rules(hokm::RulesForm::object, m.data.value_or(""), table_.rules);
        if (table_.hooks.chat_line) table_.hooks.chat_line(manager_->tr_(messages::hokm_15), false);
        if (hosting()) {
            manager_->spinner_full_screen->hide();
            info_.hide();
        }
        info_.set_info(table_.rules, false);
    });
    t.on_table_part("rules1", [this, notice](const net::receive_Base&) {
        rules_.restore();
        notice(messages::hokm_12);
    });
    t.on_table_part("t_info1", [this, notice](const net::receive_Base&) {
        info_.restore();
        notice(messages::hokm_14);
    });
    // A lost edit: the busy mark is the reconnect's; the panels show the table's values again.
    t.on_table_request_lost("rules", [this](const std::string&, std::int64_t, std::int64_t) { rules_.restore(); });
    t.on_table_request_lost("t_info", [this](const std::string&, std::int64_t, std::int64_t) { info_.restore(); });
}

}  // namespace kestrelo

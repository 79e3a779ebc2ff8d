#pragma once

#include <QString>
#include <string>

#include "net/receive_base.h"

namespace kestrelo {

class mysocket;
class message_Box;
class spinner_;
class Panel;

// What the core calls on the table controller of the loaded game, in slot order.
class game_mother {
public:
    virtual ~game_mother() = default;
    virtual void recive_data(const net::receive_Base& json) = 0;
    virtual void init_main(mysocket* manager, QObject* Pnl_AD_GO) = 0;
    virtual void req_lose(const std::string& part, std::int64_t counter, std::int64_t cc) = 0;
    // The shared panels moved into the table scene, in this order.
    virtual void set_spinner_msg_box(spinner_* spinner, message_Box* message_box, Panel* pnl_level, Panel* pnl_coin,
                                     Panel* pnl_account, Panel* audio, Panel* help_in_game, Panel* zarib_help,
                                     Panel* ranking) = 0;
    virtual void receive_data(const net::receive_Base& json, const QString& rules, bool real) = 0;
    virtual void profile(const std::string& data) = 0;
    // The seat index of the hakem, read by the table-play queue.
    virtual int hakem() const = 0;
    // The table's theme handler ("71" replies about this table).
    virtual void theme_changed(const std::string& sender, const std::string& data) { (void)sender, (void)data; }
    // The back key at the table: whether one of the table's panels is open, closing the first of
    // them by its own cancel or OK, and with nothing open the leave button's action.
    virtual bool back_key_panel_open() { return false; }
    virtual void back_key_close_panel() {}
    virtual void back_key_leave() {}
};

}  // namespace kestrelo

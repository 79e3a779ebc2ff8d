#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "chat_pnls.h"
#include "custom_players.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "lobby/table_rules.h"
#include "main_menu.h"
#include "net/receive_base.h"
#include "net/record.h"
#include "ready_panel.h"
#include "users_panel.h"

namespace kestrelo {

class hokm__main;
class mysocket;
struct users_class;

// The data of the room's table messages.
struct Ready {
    int val = 0;
};
NET_RECORD(Ready, val)

struct user_joined {
    std::string name;
    int level = 0;
};
NET_RECORD(user_joined, name, level)

struct h_transfer_record {
    std::string new_host;
    int level = 0;
    std::string theme_h;
};
NET_RECORD(h_transfer_record, new_host, level, theme_h)

struct left_t_o_record {
    std::optional<std::string> host;  // present when hosting passed to someone chosen at random
    std::string theme_h;
};
NET_RECORD(left_t_o_record, host, theme_h)

struct Mute {
    int val = 0;
    std::string part;
};
NET_RECORD(Mute, val, part)

// The room around a table's game, one per table scene: the table menu, the ready list, the member
// list and the custom-players panel, the table messages they answer (readiness, joins, departures,
// hosting, mutes), the local user's role as hosting passes, and a quiet stream's check while the
// table waits for a game. It reaches the table through its hooks and registries only.
class table_room : public QObject {
    Q_OBJECT
public:
    explicit table_room(hokm__main& table, QObject* parent = nullptr);
    ~table_room() override;

    // Once the core is known (the table's init_main): panels in the registry, hooks and routes.
    void init_main(mysocket* manager);

    main_Menu& menu() { return menu_; }
    ready_panel& ready() { return ready_; }
    users_panel& users() { return users_; }
    pnl_custom_players& custom() { return custom_; }
    chat_Pnls& chat() { return chat_; }
    hokm_Rules_pnl& rules_panel() { return rules_; }
    hokm_info_Pnl& info_panel() { return info_; }
    hokm__main& table() { return table_; }

    // A member came (a join, an accepted request): the member list, the table's users, the chat's
    // names. A member went (left, removed, banned): off the member and ready lists.
    void member_joined(const users_class& user);
    void member_removed(const QString& id);

    // The chat's mute state, as the table last heard it (the chat and the new host's toggles read it).
    bool mute_p = false;
    bool mute_s = false;

    // What the later features of the room add (chat, bans, join requests); each call does nothing
    // until its feature sets it.
    struct Hooks {
        std::function<void(const std::string& part, int val)> mute;  // the chat's mute line and input
        std::function<void()> chat_input_refresh;                    // a role changed
        std::function<void()> bans_clear;                            // hosting went to someone else
        std::function<void()> bans_request;                          // hosting came to the local user
        std::function<void(bool show)> bans_button;
    } hooks;

    // The readiness switch (the local user's icon in the ready list).
    void ready_touch();

    // The room's panels for the table scene `scenes` makes: every new table scene gets its room.
    static table_room* of(hokm__main& table);

    // Seconds of silence on a waiting table's stream before the service is asked how far it got.
    static constexpr int quiet_seconds_before_asking = 5;

private:
    void install_hooks();
    void install_routes();
    // The rules and information panels, opened from the menu, and the "rules" and "t_info" messages.
    void install_rules();
    bool hosting() const;
    void on_ready(const net::receive_Base& m);
    void on_u_j(const net::receive_Base& m);
    void on_h_transfer(const net::receive_Base& m);
    void on_left_t_o(const net::receive_Base& m);
    void on_mute(const net::receive_Base& m);
    void not_carried_out();
    // Hosting passed from `old_host` to `new_host`; `sender_is_me` for the old host's own transfer.
    void host_change(const QString& old_host, const QString& new_host, const QString& theme_h, bool by_me,
                     bool at_random);
    void member_add(const users_class& user, pro_State state);
    void chat_line(chat_message_action kind, const QString& id);
    QString level_text(int level) const;
    engine::Routine stream_watch();

    hokm__main& table_;
    QPointer<mysocket> manager_;
    main_Menu menu_;
    ready_panel ready_;
    users_panel users_;
    pnl_custom_players custom_;
    chat_Pnls chat_;
    hokm_Rules_pnl rules_;
    hokm_info_Pnl info_;
    engine::RoutineGroup routines_;
};

// Makes the table scene loadable with its room: every table scene gets a table room, and then what
// `more` adds (the table's help pages).
void install_room(engine::SceneManager& scenes, std::function<void(hokm__main& table)> more = {});

}  // namespace kestrelo

/*
 * Leads a player through the table room by tips whose seen flags are kept in the preferences. The
 * event methods first ask active(), then enter a chain of steps: a step already seen usually
 * passes straight on to the next, and otherwise tip() shows it with a callback that marks it and
 * goes on. One tip is held at a time, so opening another drops the first one's callback. The
 * readiness step is a hint without an OK, ended by ready(). init() comes before all of this.
 */
#include "help_in_game.h"

#include "core/mysocket.h"

namespace kestrelo {

namespace {
// Which way the hand points, clockwise from straight down.
constexpr double down_left = 45, up_left = 135, up_right = 225;
constexpr double tip_middle = 560;
}  // namespace

// active() and set_pp_1() know the steps only through this list: a flag left out would neither
// keep the tutorial alive nor be stored as seen for a member.
const std::array<const char*, 10> Help_In_game::flags = {pp_pnl_tables, pp_create_table, pp_join_table_p, pp_ready,
                                                          pp_host_users, pp_chat, pp_ready_spec, pp_ready_host,
                                                          pp_game_play, pp_host_changed};

Help_In_game::Help_In_game(QObject* parent) : Panel("help_in_game", QUrl("qrc:/Kestrelo/Help/HelpInGameView.qml"), parent) {
    hand_.init();
}

void Help_In_game::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_ok_, &ui::Button::clicked, this, &Help_In_game::btn_ok_onclick);
    hand_step_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) { hand_.step(dt); });
}

bool Help_In_game::rtl() const { return manager_ && manager_->App_RightToLeft; }

QPointF Help_In_game::users_at() const { return rtl() ? QPointF(720 - users_pos.x(), users_pos.y()) : users_pos; }

App_Language Help_In_game::text_language() const {
    // One Persian wording serves both Persian languages.
    return manager_->app_language == App_Language::English ? App_Language::English : App_Language::Farsi;
}

// Escaping comes first, or the tags and line breaks put in afterwards would be escaped too. The
// fills replace {0}, {1} and so on in the order given. A colour tag loses the 7 characters before
// its value and the closing one: color_blue has 15, so mid(7, 7) leaves #82C8C8.
QString Help_In_game::rich(const QString& text, std::initializer_list<const char*> fills) {
    QString out = text.toHtmlEscaped();
    int i = 0;
    for (const char* f : fills) {
        QString tag = QString::fromLatin1(f);
        if (tag == QLatin1String(color_end))
            tag = QStringLiteral("</font>");
        else if (tag.startsWith(QLatin1String("<color=")))
            tag = "<font color=\"" + tag.mid(7, tag.size() - 8) + "\">";
        out.replace("{" + QString::number(i++) + "}", tag);
    }
    return out.replace('\n', QStringLiteral("<br>"));
}

bool Help_In_game::seen(const char* flag) const { return manager_->prefs().get_int(QString::fromLatin1(flag), 0) == 1; }

void Help_In_game::mark(const char* flag) {
    manager_->prefs().set_int(QString::fromLatin1(flag), 1);
    manager_->prefs().flush();
}

bool Help_In_game::active() const {
    if (removed_ || !manager_) return false;
    for (const char* f : flags)
        if (!seen(f)) return true;
    return false;
}

// removed_ latches: once it is set, active() returns false at once and a later check() cannot
// clear it. A member's flags are all stored first, so active() then finds nothing unseen.
void Help_In_game::check(bool i_am_member) {
    if (i_am_member) set_pp_1();
    removed_ = !active();
    if (removed_) hide();
}

void Help_In_game::set_pp_1() {
    for (const char* f : flags) manager_->prefs().set_int(QString::fromLatin1(f), 1);
    manager_->prefs().flush();
    hide();
}

void Help_In_game::tip(const Text& text, std::initializer_list<const char*> fills, double y, std::function<void()> on_close) {
    tip_key_ = text.key;
    tip_text_ = rich(text[text_language()], fills);
    tip_y_ = y;
    tip_shown_ = true;
    on_close_ = std::move(on_close);
    btn_ok_.caption()->set_text(manager_->tr_(messages::basheh));
    Panel::show();
    emit changed();
}

// The state is cleared and the callback moved out before it runs, because it may call tip(), which
// fills on_close_ anew. Closing the member list tip can open the chat tip; tip_shown_ is then true
// again and the panel stays up.
void Help_In_game::btn_ok_onclick() {
    if (!tip_shown_) return;
    tip_shown_ = false;
    tip_key_ = "";
    emit changed();
    auto next = std::move(on_close_);
    on_close_ = nullptr;
    if (next) next();
    if (!tip_shown_ && !hint_shown_ && !hand_.active()) Panel::hide();
}

// The pending callback is dropped without running, so a step that is marked on closing stays
// unseen and can come again.
void Help_In_game::hide() {
    tip_shown_ = hint_shown_ = false;
    tip_key_ = "";
    on_close_ = nullptr;
    hand_.hide();
    Panel::hide();
    emit changed();
}

// --- the steps -------------------------------------------------------------------------------------

void Help_In_game::pnl_tables_show() {
    if (!active() || seen(pp_pnl_tables)) return;
    // Marked on showing, not on OK, and given no callback: this tip does not return even if it is
    // never closed.
    mark(pp_pnl_tables);
    tip(messages::help_in_g_1, {color_blue, color_end, color_green, color_end}, tip_middle, {});
}

void Help_In_game::create_table() {
    if (!active()) return;
    if (seen(pp_create_table)) return join_table_waiting();
    tip(messages::help_in_g_13, {color_green1, color_end, color_red1, color_end, color_green, color_end}, tip_middle, [this] {
        mark(pp_create_table);
        join_table_waiting();
    });
}

void Help_In_game::join_w_p_table(bool playing, bool q_play) {
    if (!active() || q_play) return;
    if (playing)
        join_table_playing();
    else
        join_table_waiting();
}

// The hint stays until ready() or hide() takes it away. Its step is not marked here but once the
// player is ready, so an unready player gets it again on the next visit.
void Help_In_game::join_table_waiting() {
    if (seen(pp_ready)) return host_users();
    hint_text_ = rich(messages::help_in_g_5[text_language()],
                      {color_green1, color_end, color_red, color_end, color_green1, color_end});
    hint_shown_ = true;
    Panel::show();
    hand_.show(ready_pos + QPointF(40, -110), ready_pos + QPointF(12, -30), down_left);
    emit changed();
}

void Help_In_game::join_table_playing() {
    if (seen(pp_join_table_p)) return host_users();
    tip(messages::help_in_g_2, {color_red1, color_end}, tip_middle, [this] {
        mark(pp_join_table_p);
        host_users();
    });
}

void Help_In_game::host_users() {
    if (seen(pp_host_users)) return chat();
    const QPointF at = users_at();
    // side mirrors the hand's path. Left to right it runs from (520, 306) to (604, 216), towards
    // the button at (640, 176); right to left from (200, 306) to (116, 216), towards (80, 176).
    const double side = rtl() ? -1 : 1;  // the button stands on the left in a right-to-left layout
    tip(messages::help_in_g_3, {color_blue, color_end, color_yelow, color_end}, at.y() + 300, [this] {
        mark(pp_host_users);
        // Hidden before chat() runs, since chat() may show the hand again at the same button.
        hand_.hide();
        chat();
    });
    hand_.show(at + QPointF(-120 * side, 130), at + QPointF(-36 * side, 40), rtl() ? up_left : up_right);
}

void Help_In_game::chat() {
    if (seen(pp_chat)) return;
    const QPointF at = users_at();
    const double side = rtl() ? -1 : 1;
    tip(messages::help_in_g_4, {color_blue, color_end, color_green, color_end}, at.y() + 300, [this] {
        mark(pp_chat);
        hand_.hide();
    });
    hand_.show(at + QPointF(-120 * side, 130), at + QPointF(-36 * side, 40), rtl() ? up_left : up_right);
}

void Help_In_game::ready(bool me_ready, bool i_am_host, int readys_count) {
    if (!active()) return;
    if (me_ready && !seen(pp_ready)) {
        mark(pp_ready);
        hint_shown_ = false;
        hand_.hide();
        emit changed();
    }
    if (i_am_host) {
        if (readys_count > 3 || me_ready) raedy_host(readys_count);
    } else if (me_ready) {
        ready_spec(readys_count);
    }
}

// Both texts share one flag, so closing either settles the step. With fewer than four ready the
// tip leads on to host_users(); with four the chain ends here.
void Help_In_game::raedy_host(int count) {
    if (seen(pp_ready_host)) return;
    const double y = icon_pos.y() - 600;
    if (count > 3) {
        tip(messages::help_in_g_8, {color_blue, color_end, color_red1, color_end, color_green, color_end}, y, [this] {
            hand_.hide();
            mark(pp_ready_host);
        });
    } else {
        tip(messages::help_in_g_9, {color_blue, color_end, color_green, color_end, color_blue, color_end, color_red1, color_end}, y,
            [this] {
                hand_.hide();
                mark(pp_ready_host);
                host_users();
            });
    }
    hand_.show(icon_pos + QPointF(90, -170), icon_pos + QPointF(24, -64), down_left);
}

void Help_In_game::ready_spec(int count) {
    if (seen(pp_ready_spec)) return host_users();
    const auto next = [this] {
        mark(pp_ready_spec);
        host_users();
    };
    if (count < 4)
        tip(messages::help_in_g_6, {color_blue, color_end, color_red1, color_end}, tip_middle, next);
    else
        tip(messages::help_in_g_7, {}, tip_middle, next);
}

void Help_In_game::play_game_spec_msg() {
    if (seen(pp_game_play)) return host_users();
    tip(messages::help_in_g_10, {color_red1, color_end, color_green, color_end}, tip_middle, [this] {
        mark(pp_game_play);
        host_users();
    });
}

// The order of the tests matters: a host who is not ready gets the readiness hint, and
// raedy_host() is reached only by one who is. A player in a running game gets nothing.
void Help_In_game::sync(bool playing, bool i_am_player, bool i_am_ready, bool i_am_host, int ready_count) {
    if (!active()) return;
    if (!playing && !i_am_ready)
        join_table_waiting();
    else if (!playing && i_am_host)
        raedy_host(ready_count);
    else if (!playing)
        ready_spec(ready_count);
    else if (!i_am_player)
        join_table_playing();
}

void Help_In_game::ready_in_zarib_level_limit() {
    if (!active()) return;
    mark(pp_ready);
    hide();
    host_users();
}

void Help_In_game::ready_in_zarib_chip_limit() {
    if (!active()) return;
    // Ends the whole tutorial: the flags of steps never shown are stored as seen too.
    set_pp_1();
}

void Help_In_game::game_start(bool i_am_player) {
    if (!active()) return;
    hide();
    if (!i_am_player) play_game_spec_msg();
}

// False keeps the chat's notice back: either a step is already on screen, or this call opens its
// own tip instead. In the first case the flag is left as it is, so the tip can still come at a
// later host change. The ready count picks text and colour together: 4 gives help_in_g_11 with
// red, 3 gives help_in_g_12 with green.
bool Help_In_game::change_host(bool i_am_new_host, int ready_count, bool is_playing, bool store_in_show) {
    if (!active()) return true;
    if (tip_shown_ || hint_shown_) return false;
    if (seen(pp_host_changed) || !i_am_new_host || is_playing || store_in_show) return true;
    tip(ready_count > 3 ? messages::help_in_g_11 : messages::help_in_g_12,
        {color_blue, color_end, ready_count > 3 ? color_red1 : color_green, color_end, color_blue, color_end, color_red1, color_end},
        icon_pos.y() - 600, [this] {
            hand_.hide();
            mark(pp_host_changed);
        });
    hand_.show(icon_pos + QPointF(90, -170), icon_pos + QPointF(24, -64), down_left);
    return false;
}

}  // namespace kestrelo

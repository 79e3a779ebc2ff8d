/*
 * Runs the card table: it owns the canvas, the physics world, the 52 cards and the five player
 * icons, and hands dealing, touches and game flow to helpers. Messages enter through recive_data
 * and go by their part to registered handlers. Game messages come with the core's game_play_in_use
 * gate set, and those behind them wait until a handler, a game_play_free routine or the drop path
 * clears it. Seats are turned so that the local user, or the seat he watches from, is seat 0.
 * init_main must come before the methods that use manager_ without a check.
 */
#include "hokm_main.h"

#include <QThread>
#include <algorithm>

#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "card_touch.h"
#include "deal_choreography.h"
#include "engine/log.h"
#include "game_flow.h"
#include "geometry.h"
#include "hokm/card_text.h"
#include "hokm/deal.h"
#include "hokm/follow_suit.h"
#include "net/request.h"

namespace kestrelo {

namespace {
using S = card_Animation_State;
using engine::rotation_from_euler;

// Icon slots: anchor (fractions from the canvas's bottom-left corner) and anchored position.
struct Slot {
    QPointF anchor, position;
};
// Slots 0 to 3 belong to the seats of the same number. Slot 4 takes seat 0 when the local user
// only watches, because slot 0 is kept for his own icon.
constexpr std::array<Slot, 5> icon_slots{{
    {{0, 0}, {35.75, 35}},
    {{1, 0.5}, {-35, 40}},
    {{0.5, 1}, {0, -47}},
    {{0, 0.5}, {35, 40}},
    {{0.5, 0}, {0, 88}},
}};

// Messages the core hands over through the game-play queue with the gate set.
bool gated(std::string_view part) {
    // This list decides whether recive_data opens the gate for a message it does not deliver. A
    // queued part left out of it would keep the queue blocked when it has no handler.
    return part == "play" || part == "cope" || part == "_5ta" || part == "hokm" || part == "get_cards" || part == "card";
}

// Gravity for the throws: with the table's throw velocities it lands the ace deal's cards, the
// dealt groups and the played cards beside the seat they were thrown to, after a fifth of a second.
engine::Physics::Settings physics_settings() {
    engine::Physics::Settings s;
    s.gravity = {0, -300, 0};
    return s;
}
}  // namespace

// --- seating -----------------------------------------------------------------------------------------

namespace seating {

// Gives the index of the player who is to become seat 0, or -1 when none of the three ids is
// seated.
int pivot_position(const std::array<QString, 4>& players, const QString& my_id, const QString& host,
                   const QString& hakem_id) {
    const auto find = [&](const QString& id) {
        // "0" stands for nobody (an empty seat, a quick-play table's host).
        if (id.isEmpty() || id == "0") return -1;
        for (int i = 0; i < 4; ++i)
            if (players[static_cast<std::size_t>(i)] == id) return i;
        return -1;
    };
    // The order is the priority: a seated local user comes first, then the host, then the hakem.
    // With players {a, b, c, d}, an unseated local user and host c, the result is 2.
    for (const QString* id : {&my_id, &host, &hakem_id})
        if (const int p = find(*id); p >= 0) return p;
    return -1;
}

// Turns the circle without changing who sits next to whom: {a, b, c, d} with pivot 2 becomes {c,
// d, a, b}. A pivot outside 0 to 3, such as the -1 for nobody found, leaves the order alone.
std::array<QString, 4> rotated(const std::array<QString, 4>& players, int pivot) {
    if (pivot < 0 || pivot > 3) return players;
    std::array<QString, 4> out;
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = players[static_cast<std::size_t>((pivot + i) % 4)];
    return out;
}

// Reads nine comma-separated fields; further ones are ignored. "1,2,u7,14,0,3,2,1,0" gives hokm 1,
// zamine 2, winner u7 with rank 14, no cut, tricks 3 to 2 and hands 1 to 0.
std::optional<g_status> parse_g_status(const std::string& text) {
    const QStringList items = QString::fromStdString(text).split(',');
    if (items.size() < 9) return std::nullopt;
    bool ok = true;
    // A field that is not an integer clears ok for good, so one bad number rejects the whole
    // status at the end instead of passing on a zero. The winner's id and the cut flag are not
    // checked this way.
    const auto num = [&](int i) {
        bool good = false;
        const int v = items[i].trimmed().toInt(&good);
        ok = ok && good;
        return v;
    };
    g_status g;
    g.hokm = num(0);
    g.zamine = num(1);
    g.winner_id = items[2].trimmed();
    g.win_rank = num(3);
    g.borideh = items[4].trimmed() == "1";
    g.tricks_a = num(5);
    g.tricks_b = num(6);
    g.hands_a = num(7);
    g.hands_b = num(8);
    if (!ok) return std::nullopt;
    return g;
}

}  // namespace seating

// --- construction -----------------------------------------------------------------------------------

hokm__main::hokm__main(QObject* parent)
    : QObject(parent), physics_(physics_settings()), audio_(std::make_unique<table_audio>()) {
    // The cards and icons are made first, since the helpers built below receive a reference to
    // this object.
    build_world();
    install_routes();
    choreography_ = std::make_unique<deal_choreography>(*this);
    touches_ = std::make_unique<card_touch>(*this);
    // Phase 0 is a press and 1 a move; any other value counts as a release.
    canvas_.on_pointer = [this](int phase, float x, float y) {
        if (phase == 0) touches_->pointer_down(x, y);
        else if (phase == 1) touches_->pointer_move(x, y);
        else touches_->pointer_up();
    };
    flow_ = std::make_unique<game_flow>(*this);
    on_back_key(60, [this] { return hooks.room_panel_open && hooks.room_panel_open(); },
                [this] {
                    if (hooks.room_panel_close) hooks.room_panel_close();
                });
    // Closing goes through the panel's own ok handler, so the back key has the same effect as
    // pressing ok. flow_ is tested because the destructor resets it before the other members go.
    on_back_key(70, [this] { return flow_ && flow_->hud().end_game()->active(); },
                [this] { flow_->hud().end_game()->btn_ok_onclick(); });
}

hokm__main::~hokm__main() {
    // Routines such as game_play_free touch the manager and the cards after their waits, so they
    // must stop before any of that is taken down.
    routines_.stop_all();
    flow_.reset();
    // The canvas is a member and dies with this object, so the core's panel list has to let go of
    // it first. manager_ is null if init_main never ran.
    if (manager_) manager_->panels().remove(&canvas_);
    // Cards hold bodies of the physics world: they go first.
    for (drag*& c : card) {
        delete c;
        c = nullptr;
    }
}

// The slab is 20 high and centred 10 below table_top, which puts its upper face exactly at the
// table plane. The icons must exist before players_set_positions runs at the end.
void hokm__main::build_world() {
    // The cloth: a thick static slab whose top is the table plane, so fast throws cannot pass it.
    cloth_t_.set_position({0, geometry::table_top - 10, 10});
    // The cloth reaches beyond the rail: a card thrown hard enough to cross it still lands.
    physics_.add_box(cloth_t_, {.size = {400, 20, 400}, .mass = 0, .layer = engine::Layer::table, .friction = 0.9f});

    QList<QObject*> cards;
    for (int i = 0; i < 52; ++i) {
        card[static_cast<std::size_t>(i)] = new drag(*this, i, physics_);
        cards << card[static_cast<std::size_t>(i)];
    }
    canvas_.set_cards(cards);
    // cardIndex maps a place in the deck to a card object. It starts as the plain order and is
    // replaced by card_set_tartib_for_pakhsh.
    for (int i = 0; i < 52; ++i) cardIndex[static_cast<std::size_t>(i)] = i;

    QList<QObject*> icons;
    for (std::size_t i = 0; i < player.size(); ++i) {
        player[i] = new player_Icon(icon_slots[i].anchor, &canvas_);
        player[i]->set_active(false);
        icons << player[i];
    }
    canvas_.set_players(icons);
    players_set_positions();
    canvas_.set_theme(theme_path("tex/cloth"), theme_path("tex/zamin"), theme_path("card_back"), theme_path("tex/wood"));
}

QString hokm__main::theme_path(const char* name) const { return QStringLiteral("qrc:/images/%1.png").arg(QLatin1String(name)); }

void hokm__main::install_routes() {
    // The five parts share one handler, which gets the part's name along with the data so that it
    // can tell them apart.
    for (const char* p : {"sync_tbl_p", "sync_tbl_w", "y_j_play", "y_j_waiting", "qplay"})
        on_table_part(p, [this](const net::receive_Base& m) { sync_tbl(m.part.value_or(""), m.data.value_or("")); });
}

// Registering a part again replaces its earlier handler.
void hokm__main::on_table_part(const std::string& part, PartHandler handler) { routes_[part] = std::move(handler); }

void hokm__main::on_table_request_lost(const std::string& part, LostHandler handler) { lost_[part] = std::move(handler); }

// --- game_mother -----------------------------------------------------------------------------------

void hokm__main::init_main(mysocket* manager, QObject*) {
    manager_ = manager;
    manager_->panels().add(&canvas_);
    canvas_.show();
    engine::Loop& loop = manager_->loop();
    // The frame's work is split over three phases: physics moves the bodies, motion steps the
    // cards' own animations, and late publishes the cards once both have been worked out.
    physics_hook_ = loop.on_frame(engine::Loop::Phase::physics, [this](double dt) { physics_.step_frame(dt); });
    motion_hook_ = loop.on_frame(engine::Loop::Phase::motion, [this](double dt) { motion_step(dt); });
    publish_hook_ = loop.on_frame(engine::Loop::Phase::late, [this](double) { publish(); });

    // The environment variable wins over the saved preference. Any value but "plain" or "fine"
    // counts as undecided, and only then is the renderer examined.
    QString quality = qEnvironmentVariable("KESTRELO_RENDER_QUALITY");
    if (quality.isEmpty()) quality = manager_->prefs().get_string("render_quality");
    const bool decided = quality == "plain" || quality == "fine";
    canvas_.set_quality(choose_quality(quality, !decided && software_renderer(), QThread::idealThreadCount()));

    canvas_.set_counter_font_size(manager_->App_RightToLeft ? 18 : 16);
    players_set_positions();
    for (player_Icon* p : player) p->set_rtl(manager_->App_RightToLeft);
    flow_->init_main(manager_);
    if (hooks.room_init) hooks.room_init(manager_);
}

void hokm__main::recive_data(const net::receive_Base& json) {
    const std::string part = json.part.value_or("");
    // Deals make sense only inside a running game, so these two parts are dropped outside one even
    // when a handler exists.
    const bool drop = (part == "_5ta" || part == "get_cards") && !(manager_ && manager_->is_playing);
    const auto it = routes_.find(part);
    // A handler that gets the message also takes over the gate: this path returns without opening
    // it.
    if (!drop && it != routes_.end()) {
        it->second(json);
        return;
    }
    engine::log_line(drop ? "table: " + part + " while no game runs, dropped" : "table: no handler for " + part);
    // A game message the table does not play must not hold the queue behind it.
    if (gated(part) && manager_) manager_->game_play_in_use = false;
}

// A lost request without a handler is ignored, with no log line.
void hokm__main::req_lose(const std::string& part, std::int64_t counter, std::int64_t request_cc) {
    if (const auto it = lost_.find(part); it != lost_.end()) it->second(part, counter, request_cc);
}

void hokm__main::set_spinner_msg_box(spinner_*, message_Box*, Panel* pnl_level, Panel*, Panel*, Panel*, Panel*, Panel*,
                                     Panel*) {
    // The shared panels draw in the table layer once the core has moved them; their views place
    // themselves in the canvas. The level bar is hidden while a game runs and back at its end.
    if (!pnl_level) return;
    // The hooks may outlive the panel. QPointer turns null when the panel is deleted, and they
    // then do nothing.
    QPointer<Panel> level(pnl_level);
    hooks.level_bar_show = [level] {
        if (level) level->show();
    };
    hooks.level_bar_hide = [level] {
        if (level) level->hide();
    };
}

void hokm__main::profile(const std::string& data) {
    // The table room's profile view when there is one, else the shared profile button.
    if (hooks.profile)
        hooks.profile(data);
    else if (manager_ && manager_->hooks.table_profile)
        manager_->hooks.table_profile(data);
}

void hokm__main::theme_data_receive(const std::string& sender, const std::string& t) {
    if (hooks.theme) hooks.theme(sender, t);
}

// Puts the local user into a table as its host: old members, icons, timer, crown and badge are
// cleared before he is added. With real false it sets up the same view but stops before the rules.
void hokm__main::receive_data(const net::receive_Base& json, const QString& rules_text, bool real) {
    mysocket& m = *manager_;
    call(hooks.themes_set);
    if (real && hooks.tutorial) hooks.tutorial("table_get");
    m.next_animation = animation_list::play;
    m.host = m.my_id;
    hokm_table_Get t;
    // Data that does not parse is read as an empty object, so t keeps its defaults rather than the
    // entry failing.
    net::Codec<hokm_table_Get>::read(net::parse_object(json.data.value_or("")).value_or(net::Json::object()), t);
    // The id inside the data comes first; the one on the message itself fills in when that is
    // empty.
    if (t.table_id.empty() && json.table_id) t.table_id = *json.table_id;
    m.table_id = QString::fromStdString(t.table_id);
    m.key_table = QByteArray::fromBase64(QByteArray::fromStdString(t.key));
    call(hooks.members_clear);
    // Starts at 1 because slot 0 is the local user's own icon, which is filled in further down.
    for (int i = 1; i <= 4; ++i) player[static_cast<std::size_t>(i)]->set_active(false);
    call(hooks.timer_hide);
    canvas_.crown()->set_active(false);
    canvas_.hokm_suit()->set_active(false);
    m.me_state = user_Me_state::host;
    m.is_playing = false;
    if (hooks.ready_show) hooks.ready_show(true);
    if (hooks.ready_me) hooks.ready_me(false);
    const users_class me{m.my_name.toStdString(), m.hokm_level_int, m.my_id.toStdString()};
    if (hooks.member_add) hooks.member_add(me, pro_State::i_in_users_list);
    player[0]->init(true, m.my_id, {m.hokm_level, m.my_name});
    call(hooks.chat_clear);
    if (hooks.chat_init) hooks.chat_init(0, 0, "");
    if (hooks.menu_mutes) hooks.menu_mutes(false, false);
    if (!real) {
        call(hooks.help_first_time);
        return;
    }
    // Rules that do not parse leave the previous ones in place, and rules_apply then shows those.
    if (auto r = hokm::parse_rules(rules_text.toStdString())) rules = *r;
    if (hooks.rules_apply) hooks.rules_apply(rules);
}

// --- seats -------------------------------------------------------------------------------------------

int hokm__main::get_Player_Id_0To3(const QString& id) const {
    // An empty id must not be looked up, since it would match an empty seat stored as an empty
    // string.
    if (!manager_ || id.isEmpty()) return -1;
    for (int i = 0; i < 4; ++i)
        if (manager_->players_Id[static_cast<std::size_t>(i)] == id) return i;
    return -1;
}

// Reorders players_Id in place and returns the pivot in the old order, so that other seat numbers
// can be turned the same way: old seat s becomes (s - pivot + 4) % 4. With the local user at old
// seat 3, old seat 0 becomes 1. A return of -1 means nothing moved.
int hokm__main::players_Set_Id_spectator() {
    mysocket& m = *manager_;
    const int pivot = seating::pivot_position(m.players_Id, m.my_id, m.host, hakem_id);
    m.players_Id = seating::rotated(m.players_Id, pivot);
    return pivot;
}

// A host who has not taken a seat has the state host, not host_player, and so counts as a watcher.
bool hokm__main::me_playing() const {
    return manager_ && (manager_->me_state == user_Me_state::player || manager_->me_state == user_Me_state::host_player);
}

// Gives the icon slot for a seat, or -1 for a number outside 0 to 3, which callers use to mean no
// icon.
int hokm__main::slot_of_seat(int seat) const {
    if (seat < 0 || seat > 3) return -1;
    return seat == 0 && !me_playing() ? 4 : seat;
}

void hokm__main::players_set_positions() {
    // A flight still under way (a long one in a wide window) would carry the icon on to the seat it
    // left once the icons are reloaded with the users now at their seats.
    for (std::size_t i = 0; i < player.size(); ++i) {
        // The flight is ended before the position is set; otherwise its next step would move the
        // icon away again.
        player[i]->anim = false;
        player[i]->set_position(icon_slots[i].position);
    }
}

void hokm__main::icons_show_seats() {
    // A player who is not in the users list is shown with his id as the name and no level.
    const auto level_name = [this](const QString& id) -> std::pair<QString, QString> {
        for (const users_class& u : users)
            if (QString::fromStdString(u.id) == id) return {mysocket::card_level(u.level), QString::fromStdString(u.name)};
        return {QString(), id};
    };
    for (int seat = 0; seat < 4; ++seat) {
        const QString id = manager_->players_Id[static_cast<std::size_t>(seat)];
        const int slot = slot_of_seat(seat);
        if (slot == 0) continue;  // the local user's own icon
        player[static_cast<std::size_t>(slot)]->init(id == manager_->host, id, level_name(id));
    }
    // Slot 4 shows seat 0 to a watcher, so it goes off once the local user holds that seat
    // himself.
    if (me_playing()) player[4]->set_active(false);
}

void hokm__main::dast_02_set(int num) {
    dast_02 = num;
    // The counters can be set before init_main; without a manager the number is shown in plain
    // digits.
    canvas_.txt_dast_0()->set_text(manager_ ? manager_->num2lang(num) : QString::number(num));
}

void hokm__main::dast_13_set(int num) {
    dast_13 = num;
    canvas_.txt_dast_1()->set_text(manager_ ? manager_->num2lang(num) : QString::number(num));
}

void hokm__main::crown_show(int seat) {
    // The hook runs for a seat outside 0 to 3 too, so the room's crown can follow when the one on
    // the canvas is hidden.
    if (hooks.crown_show) hooks.crown_show(seat);
    const int slot = slot_of_seat(seat);
    if (slot < 0) {
        canvas_.crown()->set_active(false);
        return;
    }
    canvas_.set_crown_slot(slot);
    canvas_.crown()->set_active(true);
}

void hokm__main::hokm_badge_show(int value) {
    if (!hokm::is_valid_hokm(value)) {
        canvas_.hokm_suit()->set_active(false);
        return;
    }
    canvas_.hokm_suit()->set_source(QStringLiteral("qrc:/images/suit%1.png").arg(value));
    canvas_.hokm_suit()->set_position({-26, -26});
    canvas_.hokm_suit()->set_active(true);
}

// A registered hook replaces the marking below altogether.
void hokm__main::turn_show(int seat) {
    if (hooks.turn_show) {
        hooks.turn_show(seat);
        return;
    }
    // Slot 0 is never marked here. For that slot, and for the -1 of an invalid seat, the loop just
    // clears every mark.
    const int slot = slot_of_seat(seat);
    for (std::size_t i = 0; i < player.size(); ++i)
        player[i]->set_turn(static_cast<int>(i) == slot && slot != 0);
}

// --- game flow -----------------------------------------------------------------------------------------

void hokm__main::user0_Suit_Clicked(int suit) { flow_->user0_Suit_Clicked(suit); }

// --- gate ----------------------------------------------------------------------------------------------

engine::Routine hokm__main::game_play_free(game_play_in_use gpiu, bool) {
    // The enum's integer value is a time in tenths of a second, so a value of 15 waits 1.5
    // seconds.
    co_await engine::wait(static_cast<int>(gpiu) / 10.0);
    manager_->game_play_in_use = false;
    if (gpiu != game_play_in_use::end_game) timer_start();
    // On the local user's turn his cards become playable only after the wait, once the gate is
    // open.
    if (userTurn == 0 && me_playing()) {
        for (int i = 0; i < 13; ++i) {
            drag& c = *card[static_cast<std::size_t>(i)];
            // The first 13 objects are the ones checked for his hand. Those that have left the
            // hand layer are skipped and keep their state and collider.
            if (c.layer() != engine::Layer::hand) continue;
            c.state = card_Status::play;
            c.set_collider(true);
        }
    }
}

engine::Routine hokm__main::game_play_free(int count) {
    // Here the count is in whole seconds, and zero or less goes on without a wait.
    if (count > 0) co_await engine::wait(count);
    manager_->game_play_in_use = false;
    timer_start();
}

void hokm__main::game_play_await() {
    if (manager_) manager_->game_play_in_use = false;
}

void hokm__main::cope_Forward_Residam() {
    timer_start();
    if (manager_) manager_->game_play_in_use = false;
    turn_show(user_Turn_Plass_Plass(hakem_, 2));
}

// --- leaving and readiness ------------------------------------------------------------------------------

// The table's own panels the back key closes, in its order (the shared panels that travel with the
// table keep their own rules): the room's (the players' picker, the menu, the member list), the
// end-of-game panel, and those the features put in.
void hokm__main::on_back_key(int place, std::function<bool()> open, std::function<void()> close) {
    // upper_bound keeps the list sorted by place and puts an equal place after those already
    // there, so panels sharing a place are asked in the order they were added.
    const auto at = std::upper_bound(back_panels_.begin(), back_panels_.end(), place,
                                     [](int p, const BackPanel& b) { return p < b.place; });
    back_panels_.insert(at, BackPanel{place, std::move(open), std::move(close)});
}

// Both callbacks of each entry are called without a test, so on_back_key must be given callable
// ones.
bool hokm__main::back_key_panel_open() {
    return std::any_of(back_panels_.begin(), back_panels_.end(), [](const BackPanel& b) { return b.open(); });
}

void hokm__main::back_key_close_panel() {
    // Closes the first open panel and stops, so with places 60 and 70 both open the first press
    // closes 60 and the next 70.
    for (const BackPanel& b : back_panels_) {
        if (b.open()) {
            b.close();
            return;
        }
    }
}

// A user with a seat is refused with a message and no request is sent. Anyone else is asked first,
// and leave_table gets the answer.
void hokm__main::btn_leave_table_click() {
    mysocket& m = *manager_;
    if (get_Player_Id_0To3(m.my_id) >= 0) {
        m.message->show(m.tr_(messages::left_table), message_box_buttons::none, false, false, 5, message_Box::Callback{});
        return;
    }
    m.message->show(m.tr_(messages::left_question), message_box_buttons::yes_no, true, false, 0,
                    [this](bool res) { return leave_table(res); });
}

// A no ends here before the spinner is shown or a request number is taken. Both answers return
// true.
bool hokm__main::leave_table(bool res) {
    if (!res) return true;
    mysocket& m = *manager_;
    m.spinner_full_screen->show();
    cc = m.get_cc();
    m.send_message(net::Request().num("cc", cc).str("table_id", m.table_id.toStdString()).str("part", "left_t").open(), cc);
    return true;
}

void hokm__main::me_ready_touch(bool ready) {
    if (hooks.ready_touch) hooks.ready_touch(ready);
}

void hokm__main::send_ready(int val) {
    mysocket& m = *manager_;
    // The same number goes into the request and to send_message, and cc keeps it afterwards.
    cc = m.get_cc();
    m.send_message(net::Request()
                       .num("cc", cc)
                       .str("table_id", m.table_id.toStdString())
                       .str("part", "ready")
                       .num("val", val)
                       .open(),
                   cc);
}

// --- randomness and frames --------------------------------------------------------------------------

float hokm__main::uniform(float lo, float hi) {
    // A range of one point, such as {-80, -80} in the throw tables, returns its value without a
    // draw.
    if (hi <= lo) return lo;
    // The standard distribution leaves out its upper bound. Moving that bound to the next float
    // above makes hi itself a possible result.
    return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1))(random_);
}

// The upper bound is excluded: (0, 52) draws from 0 to 51, while (3, 4) and empty ranges return
// lo.
int hokm__main::uniform_int(int lo, int hi_excluded) {
    if (hi_excluded <= lo + 1) return lo;
    return std::uniform_int_distribution<int>(lo, hi_excluded - 1)(random_);
}

void hokm__main::motion_step(double dt) {
    for (drag* c : card) c->step(dt);
}

void hokm__main::publish() {
    for (drag* c : card) c->publish();
}

// --- the motion states' targets -----------------------------------------------------------------------

QVector3D hokm__main::get_Pakhsh_Right_Position1() const {
    // Clamping keeps the index valid when hamal is outside 0 to 3. For dealer 0 and card 4, the
    // height is 10 - 0.02 * 4 = 9.92 on the first pass, when cardParent is also 4, and 6.5 - 0.08
    // = 6.42 later.
    const auto h = static_cast<std::size_t>(std::clamp(hamal, 0, 3));
    const QVector3D r = geometry::pakhsh_Right_Position1[h];
    // The group's first pass starts from the deck's height, later ones from where it picked a card.
    const float y = (cardTurn == cardParent ? r.y() : geometry::pakhsh_Left_Position[h].y()) -
                    geometry::pakhsh_Ertefae_Fasele * static_cast<float>(cardTurn);
    return {r.x(), y, r.z()};
}

QVector3D hokm__main::get_Pakhsh_Right_Position2() const {
    return geometry::pakhsh_Right_Position2[static_cast<std::size_t>(std::clamp(hamal, 0, 3))];
}

QVector3D hokm__main::get_Pakhsh_Right_Rotation() const {
    return geometry::pakhsh_Right_Rotation[static_cast<std::size_t>(std::clamp(hamal, 0, 3))];
}

QVector3D hokm__main::get_Pakhsh_Left_Position() const {
    return geometry::pakhsh_Left_Position[static_cast<std::size_t>(std::clamp(hamal, 0, 3))];
}

QVector3D hokm__main::get_Pakhsh_Left_Rotation() const {
    return geometry::pakhsh_Left_Rotation[static_cast<std::size_t>(std::clamp(hamal, 0, 3))];
}

// hamal picks the row and userTurn the receiver. From dealer 0 to seat 2, x is drawn from -10 to
// 10 and z from 190 to 210, with y fixed at -95.
QVector3D hokm__main::getAceForce() {
    const auto& r = geometry::ace_force[static_cast<std::size_t>(std::clamp(hamal, 0, 3))]
                                       [static_cast<std::size_t>(std::clamp(userTurn, 0, 3))];
    return {uniform(r.x.lo, r.x.hi), geometry::ace_force_y, uniform(r.z.lo, r.z.hi)};
}

// Works like getAceForce with the group table. From dealer 1 to seat 0, x varies between -45 and
// -35 while z is always -80.
QVector3D hokm__main::get_Partab_Pakhsh_Force() {
    const auto& r = geometry::pakhsh_force[static_cast<std::size_t>(std::clamp(hamal, 0, 3))]
                                          [static_cast<std::size_t>(std::clamp(userTurn, 0, 3))];
    return {uniform(r.x.lo, r.x.hi), geometry::pakhsh_force_y, uniform(r.z.lo, r.z.hi)};
}

// --- the deck ------------------------------------------------------------------------------------------

void hokm__main::card_Set_Position_Rotation_Hamal_Card_CardIndex() {
    const auto h = static_cast<std::size_t>(std::clamp(hamal, 0, 3));
    // Place 0 is the top of the deck and each later place lies 0.03 lower, a little more than a
    // card's 0.02 thickness, so neighbours do not overlap. For dealer 0 the heights run from 10
    // down to 10 - 51 * 0.03 = 8.47.
    for (int i = 0; i < 52; ++i) {
        drag& c = *card[static_cast<std::size_t>(cardIndex[static_cast<std::size_t>(i)])];
        // Each card is brought to rest, made untouchable and taken out of its animation before it
        // is placed, so nothing left from the last game carries it off the deck.
        c.hold_still();
        c.set_collider(false);
        c.state = card_Status::lock_;
        c.Animation_state_set(S::none);
        c.set_layer(engine::Layer::cards);
        c.set_pose(geometry::hamal_Dast_Position[h] - QVector3D(0, geometry::daste_Hamal_Ertefae_Fasele * i, 0),
                   geometry::hamal_Dast_Rotition_Pakhsh[h]);
        c.set_active(true);
    }
}

void hokm__main::card_set_tartib_for_pakhsh() {
    // The order has to be set first, because the stacking below reads cardIndex to decide which
    // card lies where.
    cardIndex = hokm::card_index_order(hakem_);
    card_Set_Position_Rotation_Hamal_Card_CardIndex();
}

}  // namespace kestrelo

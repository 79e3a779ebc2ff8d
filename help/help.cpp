/*
 * Drives the walkthrough as a state machine on page_. open() shows a page and the button that
 * leads on, and the click handlers act only while page_ is their own page. On pages 3 and 4 a
 * routine first reveals the text, then enables the button. btn_create_onclick() sets page_ to 0
 * but keeps running_, so that show_2() can go on with page 5 after the practice table. finish()
 * ends the run and practice mode. init() has to come before show().
 */
#include "help.h"

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "engine/log.h"
#include "net/request.h"

namespace kestrelo {

namespace {
App_Language help_language(App_Language l) { return l == App_Language::English ? l : App_Language::Farsi; }
}  // namespace

Help::Help(QObject* parent) : Panel("help", QUrl("qrc:/Kestrelo/Help/HelpView.qml"), parent) { hand_.init(); }

// The page routines resume into this object's members, so they are stopped before those members
// go.
Help::~Help() { routines_.stop_all(); }

void Help::init(mysocket* manager) {
    manager_ = manager;
    hand_step_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) { hand_.step(dt); });
}

bool Help::rtl() const { return manager_ && manager_->App_RightToLeft; }

// The view gets a bare list, so a text is known only by its position: on page 4, "3" stands right
// after dast_count. Inserting an entry shifts all that follow. Without a manager, or on page 0,
// the list is empty.
QStringList Help::texts() const {
    QStringList out;
    if (!manager_) return out;
    const App_Language l = help_language(manager_->app_language);
    switch (page_) {
        case 1: out << messages::welcom_2_kest[l] << messages::help_1_2[l]; break;
        case 2: out << messages::help_2_1[l] << messages::hokm[l]; break;
        case 3: out << messages::hokm_tables[l] << messages::help_3_2[l]; break;
        case 4:
            out << messages::create_table[l] << messages::help_4_1[l] << messages::table_name[l]
                << messages::table_short_desc[l] << messages::table_level[l]
                << (l == App_Language::English ? QStringLiteral("Beginners") : QStringLiteral("مبتدیها"))
                << messages::dast_count[l] << manager_->num2lang("3") << messages::minimum_level_to_join[l]
                << manager_->num2lang("2") << messages::time[l] << manager_->num2lang("15") << messages::join_state_text[l]
                << messages::all[l] << messages::sna[l] << messages::_6655[l] << messages::koot_dast_6[l]
                << messages::custom[l] << messages::get_card_ace_card[l] << messages::bam[l] << messages::under_ten[l]
                << messages::middle_card[l] << messages::bikhial[l];
            break;
        case 5: out << messages::help_main_2_1[l]; break;
        default: break;
    }
    return out;
}

void Help::show() {
    mysocket& m = *manager_;
    if (!m.table_id.isEmpty() || m.scenes().loaded()) return;  // not at a table
    // Connected once only: a second connect on reopening would run each handler twice for one
    // click.
    if (!init_) {
        init_ = true;
        connect(&btn_ok_, &ui::Button::clicked, this, &Help::btn_ok_onclick);
        connect(&btn_game_, &ui::Button::clicked, this, &Help::btn_game_onclick);
        connect(&btn_plus_, &ui::Button::clicked, this, &Help::btn_plus_onclick);
        connect(&btn_create_, &ui::Button::clicked, this, &Help::btn_create_onclick);
        connect(&btn_ok_5_, &ui::Button::clicked, this, &Help::btn_ok_5_onclick);
    }
    const App_Language l = help_language(m.app_language);
    btn_ok_.caption()->set_text(messages::basheh[l]);
    btn_ok_5_.caption()->set_text(messages::basheh[l]);
    btn_create_.caption()->set_text(messages::create_table[l]);
    btn_plus_.caption()->set_text(QStringLiteral("+"));
    btn_game_.caption()->set_text(messages::hokm[l]);
    rtl_tmp_set_offset({btn_ok_.caption(), btn_ok_5_.caption(), btn_create_.caption()}, m.app_language);
    // Nothing of the server is handled meanwhile, and nothing goes to it.
    m.lists_clear();
    m.practice = true;
    running_ = true;
    Panel::show();
    if (!m.my_id.isEmpty()) {
        open(2);
    } else {
        // The practice balance: set, so that opening the walkthrough again does not add to it.
        m.coin = practice_chips;
        emit m.standingChanged();
        open(1);
    }
}

void Help::open(int page) {
    page_ = page;
    desc_shown_ = page != 3 && page != 4;
    for (ui::Button* b : {&btn_ok_, &btn_game_, &btn_plus_, &btn_create_, &btn_ok_5_}) b->set_active(false);
    switch (page) {
        case 1: btn_ok_.set_active(true); break;
        case 2:
            btn_game_.set_active(true);
            // Down onto the game item.
            hand_.show(game_item + QPointF(0, -220), game_item + QPointF(0, -110), 0);
            break;
        case 3:
            btn_plus_.set_active(true);
            btn_plus_.set_interactable(false);
            // A routine left from an earlier opening could otherwise wake later and change the
            // page on screen.
            page_routine_.stop();
            page_routine_ = routines_.start(page_3());
            break;
        case 4:
            pi_ = 1;
            btn_create_.set_active(true);
            btn_create_.set_interactable(false);
            page_routine_.stop();
            page_routine_ = routines_.start(page_4());
            break;
        case 5: btn_ok_5_.set_active(true); break;
        default: break;
    }
    emit changed();
}

// The text comes after a wait of 2 and the button wakes 6 later, at 8 in all. The hand then goes
// from (470, 1160) to (555, 1075), up and right towards the button at (600, 1030).
engine::Routine Help::page_3() {
    co_await engine::wait(2);
    desc_shown_ = true;
    emit changed();
    co_await engine::wait(6);
    btn_plus_.set_interactable(true);
    hand_.show(plus_button + QPointF(-130, 130), plus_button + QPointF(-45, 45), up_right);
}

engine::Routine Help::page_4() {
    co_await engine::wait(1.5);
    desc_shown_ = true;
    emit changed();
    co_await engine::wait(1.5);
    anim = true;
    // Each frame takes 0.01 off, so the run from 1 to 0 lasts about 100 frames and its length
    // depends on the frame rate, not on the clock. Repeated subtraction need not land exactly on
    // 0, so max() keeps the last step from going below it.
    while (pi_ > 0) {
        co_await engine::next_frame();
        pi_ = std::max(0.0, pi_ - 0.01);
        emit changed();
    }
    anim = false;
    btn_create_.set_interactable(true);
    hand_.show(create_button + QPointF(0, 165), create_button + QPointF(0, 60), up);
}

void Help::btn_ok_onclick() {
    if (page_ != 1) return;
    open(2);
}

void Help::btn_game_onclick() {
    if (page_ != 2) return;
    hand_.hide();
    open(3);
}

void Help::btn_plus_onclick() {
    if (page_ != 3 || !btn_plus_.interactable()) return;
    hand_.hide();
    open(4);
}

// running_ stays set: the run goes on at the practice table, and show_2() does nothing without it.
// The pages are put away here and not through finish(), which would end practice mode.
void Help::btn_create_onclick() {
    if (page_ != 4 || !btn_create_.interactable()) return;
    mysocket& m = *manager_;
    hand_.hide();
    page_ = 0;
    for (ui::Button* b : {&btn_ok_, &btn_game_, &btn_plus_, &btn_create_, &btn_ok_5_}) b->set_active(false);
    Panel::hide();
    emit changed();
    if (m.my_id.isEmpty()) {
        m.hokm_level_int = 2;
        m.hokm_score = 200;
        m.hokm_level = QStringLiteral("2");
        m.my_name = messages::you[help_language(m.app_language)];
        emit m.standingChanged();
    }
    // The practice table opens like a created one, from a message made here.
    net::receive_Base entry;
    entry.part = "table_get";
    entry.game = "hokm";
    // close() tests the session's table id against this text, and the JSON below repeats it, so
    // the three must stay alike.
    entry.table_id = "practice";
    entry.data = std::string(R"({"table_id":"practice","key":")") + practice_table_key + "\"}";
    m.game_current = game_Current::hokm;
    m.routines().start(m.game_scene_load(entry, false));
}

void Help::show_2() {
    // close() clears running_, so a practice table unloaded by it does not bring up page 5.
    if (!running_) return;
    mysocket& m = *manager_;
    // The lobby is back, and with it the lobby's gate: held until the walkthrough ends.
    m.lists_clear();
    Panel::show();
    open(5);
}

void Help::btn_ok_5_onclick() {
    if (page_ != 5) return;
    finish(true);
    if (manager_->my_id.isEmpty() && manager_->hooks.new_user_call) manager_->hooks.new_user_call(QString());
}

// running_ is read before it is cleared, because the end message goes out only if a run was really
// on, and only with a transport. Practice mode is switched off before sending. The same cc goes
// into the message and to send_message().
void Help::finish(bool send_end) {
    mysocket& m = *manager_;
    const bool was_running = running_;
    hide();
    running_ = false;
    m.practice = false;
    m.data_in_use_set(false);
    if (was_running && send_end && m.transport) {
        const std::int64_t cc = m.get_cc();
        m.send_message(net::Request().num("cc", cc).str("part", "s_t_o_u").open(), cc);
    }
}

void Help::close() {
    mysocket& m = *manager_;
    if (!running_) return;
    // A practice table still open goes first; the lobby comes back without page 5.
    const bool practice_open = m.scenes().loaded() && m.table_id == QLatin1String("practice");
    finish(true);
    if (practice_open) m.routines().start(m.unload_scene(false, false));
}

// Clears the display only: running_ and the session's practice flag stay until finish() resets
// them. With page_ at 0, a late click is ignored by every handler.
void Help::hide() {
    page_routine_.stop();
    anim = false;
    hand_.hide();
    page_ = 0;
    for (ui::Button* b : {&btn_ok_, &btn_game_, &btn_plus_, &btn_create_, &btn_ok_5_}) b->set_active(false);
    Panel::hide();
    emit changed();
}

void Help::demo(int page) {
    mysocket& m = *manager_;
    if (m.my_id.isEmpty()) m.my_id = QStringLiteral("demo");
    show();
    if (page == 1) {
        m.my_id.clear();
        open(1);
        return;
    }
    open(page);
    if (page == 3 || page == 4) {
        // The waits as if they had passed.
        page_routine_.stop();
        // These are the end states of page_3() and page_4() written out again, so a change to the
        // hand's path or the button there has to be made here too.
        desc_shown_ = true;
        pi_ = 0;
        if (page == 3) {
            btn_plus_.set_interactable(true);
            hand_.show(plus_button + QPointF(-130, 130), plus_button + QPointF(-45, 45), up_right);
        } else {
            btn_create_.set_interactable(true);
            hand_.show(create_button + QPointF(0, 165), create_button + QPointF(0, 60), up);
        }
        emit changed();
    }
}

}  // namespace kestrelo

/*
 * Steps a table panel through a fixed list of help pages. One index selects both the texts and the
 * lit indicator; go() changes it and emits pageChanged, which makes the view read the properties
 * again. The flag given to show() decides the rest: from the menu the pages appear at once, wrap
 * around and can be closed, while at the practice table they appear after a wait and end by
 * unloading the table. init() must come before show(), which needs the manager's language.
 */
#include "hokm_help.h"

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

namespace {
// The help texts have one Persian wording for both Persian languages.
App_Language help_language(App_Language l) { return l == App_Language::English ? l : App_Language::Farsi; }

// The outer index is the page. texts() uses it without a range check, so there must be pnl_len + 1
// entries, 7 for indices 0 to 6.
const std::vector<std::vector<const Text*>>& pages() {
    static const std::vector<std::vector<const Text*>> p = {
        {&messages::help_coin, &messages::help_level, &messages::help_sidebar, &messages::help_score},
        {&messages::help_ready_list},
        {&messages::help_chat1, &messages::help_chat_timer, &messages::help_chat2},
        {&messages::help_users},
        {&messages::help_msg_chat},
        {&messages::help_icon_me},
        {&messages::help_hokm_6_1},
    };
    return p;
}
}  // namespace

hokm_help::hokm_help(QObject* parent) : Panel("hokm_help", QUrl("qrc:/Kestrelo/Help/HokmHelpView.qml"), parent) {
    for (int i = 0; i <= pnl_len; ++i) indicators_ << (i == 0 ? grey_on : grey_off);
}

hokm_help::~hokm_help() {
    // The opening routine works on this object's members, so it must not resume once they are
    // gone.
    routines_.stop_all();
    if (manager_) manager_->panels().remove(this);
}

void hokm_help::init(mysocket* manager) {
    manager_ = manager;
    manager->panels().add(this);
    set_scene(SceneId::table);
    connect(&btn_next_, &ui::Button::clicked, this, &hokm_help::btn_next_onclick);
    connect(&btn_next2_, &ui::Button::clicked, this, &hokm_help::btn_next_onclick);
    connect(&btn_previous_, &ui::Button::clicked, this, &hokm_help::btn_previous_onclick);
    connect(&btn_close_, &ui::Button::clicked, this, &hokm_help::btn_close_onclick);
}

QStringList hokm_help::texts() const {
    QStringList out;
    // Before init() there is no language to choose by, so a view that reads early gets an empty
    // list.
    if (!manager_) return out;
    for (const Text* t : pages()[static_cast<std::size_t>(pnl_index_)]) out << (*t)[help_language(manager_->app_language)];
    return out;
}

bool hokm_help::rtl() const { return manager_ && manager_->App_RightToLeft; }

void hokm_help::set_texts() {
    // language_ starts at -1, so the first show always fills the captions; later ones do so only
    // after a language change.
    if (language_ == static_cast<int>(manager_->app_language)) return;
    language_ = static_cast<int>(manager_->app_language);
    const App_Language l = help_language(manager_->app_language);
    for (ui::Button* b : {&btn_next_, &btn_next2_}) b->caption()->set_text(messages::next[l]);
    btn_previous_.caption()->set_text(messages::back[l]);
    btn_close_.caption()->set_text(messages::close[l]);
    rtl_tmp_set_offset({btn_next_.caption(), btn_next2_.caption(), btn_previous_.caption(), btn_close_.caption()},
                       manager_->app_language);
}

void hokm_help::show(bool main) {
    from_main = main;
    set_texts();
    Panel::show();
    // The index is not touched here, so the menu reopens the page that was left.
    if (!from_main) {
        if (room_panels_hide) room_panels_hide();
        for (ui::Button* b : {&btn_next_, &btn_previous_, &btn_close_}) b->set_active(true);
        btn_next2_.set_active(false);
        page_shown_ = true;
        emit pageChanged();
        return;
    }
    // On the practice table the page waits until the table has settled.
    page_shown_ = false;
    // practice_open() turns three of these on again after its wait. The close button stays off.
    for (ui::Button* b : {&btn_next_, &btn_previous_, &btn_next2_, &btn_close_}) b->set_active(false);
    emit pageChanged();
    routines_.start(practice_open());
}

engine::Routine hokm_help::practice_open() {
    co_await engine::wait(2);
    for (ui::Button* b : {&btn_next_, &btn_previous_, &btn_next2_}) b->set_active(true);
    go(0);
}

void hokm_help::go(int index) {
    // The old indicator is dimmed before the index changes. When both are the same page, as in
    // go(0) on page 0, it still ends up lit.
    indicators_[pnl_index_] = grey_off;
    pnl_index_ = index;
    indicators_[pnl_index_] = grey_on;
    page_shown_ = true;
    emit pageChanged();
}

void hokm_help::btn_next_onclick() {
    if (pnl_index_ == pnl_len && from_main) {
        // The end of the practice: the table closes and the walkthrough goes on.
        hide();
        // Runs on the manager's routines, not this panel's: the panel belongs to the table being
        // unloaded, and its destructor stops its own routines.
        if (manager_) manager_->routines().start(manager_->unload_scene(false, true));
        return;
    }
    go(pnl_index_ == pnl_len ? 0 : pnl_index_ + 1);
}

void hokm_help::btn_previous_onclick() { go(pnl_index_ == 0 ? pnl_len : pnl_index_ - 1); }

void hokm_help::btn_close_onclick() {
    if (!from_main) hide();
}

}  // namespace kestrelo

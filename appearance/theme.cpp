/*
 * Lets a player choose the table's cloths and card back with a live preview, and sends the choice
 * to the service. Slider, arrow and toggle changes reach handlers that draw on the canvas at once
 * through the shared Theme_textures. Each picker holds the shown choice beside the `_old` one in
 * effect: OK compares the two, Cancel copies the old one back. A changed choice goes out as "43"
 * and starts the button's spinner, which the reply or the loss of the request stops. Theme::init
 * must come first, since it hands the pickers their context.
 */
#include "theme.h"

#include <cmath>

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "engine/log.h"
#include "net/record.h"
#include "net/request.h"
#include "table/hokm_main.h"

namespace kestrelo {

namespace {
// Positions count from 0 but are shown from 1, so position 0 reads as 1 before num2lang converts
// the digits.
QString number_text(const mysocket* m, int position) { return m->num2lang(QString::number(position + 1)); }
}  // namespace

// --- Theme_table ---------------------------------------------------------------------------------------------

Theme_table::Theme_table(QObject* parent) : QObject(parent) {
    pnl_.set_active(false);
    // The slider value is used directly as an index into the picture lists, so the range ends one
    // below the count.
    sldr_main_.set_range(0, main_length - 1);
    sldr_runner_.set_range(0, runner_length - 1);
    // The handlers are connected only in init, so setting values here cannot reach them while the
    // context is still empty.
    sldr_main_.set_value(main_index);
    sldr_runner_.set_value(runner_index);
}

// Call once per object: a second call would connect every handler again and run each one twice per
// change.
void Theme_table::init(const Theme_context& c) {
    c_ = c;
    connect(&sldr_main_, &ui::Slider::changed, this, &Theme_table::sldr_main_changed);
    connect(&sldr_runner_, &ui::Slider::changed, this, &Theme_table::sldr_runner_changed);
    connect(&tgl_runner_, &ui::Toggle::flipped, this, &Theme_table::tgl_runner_changed);
    connect(&btn_main_next_, &ui::Button::clicked, this, &Theme_table::btn_main_next_OnClick);
    connect(&btn_main_previous_, &ui::Button::clicked, this, &Theme_table::btn_main_previous_OnClick);
    connect(&btn_runner_next_, &ui::Button::clicked, this, &Theme_table::btn_runner_next_OnClick);
    connect(&btn_runner_previous_, &ui::Button::clicked, this, &Theme_table::btn_runner_previous_OnClick);
}

// The `_old` values move even while the panel is open, so OK and Cancel work against the newest
// theme. If the preview stands on main 0 and the theme in effect changes from main 1 to main 0,
// with the rest equal, OK finds nothing to send.
void Theme_table::theme_set(const theme_code::Theme& t, bool panel_open) {
    main_index_old = t.main;
    runner_index_old = t.runner;
    runner_enable_old = t.runner_on;
    if (panel_open) return;  // the user is choosing: the table keeps the preview
    main_index = main_index_old;
    runner_index = runner_index_old;
    runner_enable = runner_enable_old;
    show_choice();
}

// The runner index counts even while the runner is off, so a new number alone makes a change.
// Since the `_old` values take over the choice, a second call straight after returns false; a
// refused choice is undone later by theme_set.
bool Theme_table::close() {
    const bool changed =
        main_index != main_index_old || runner_index != runner_index_old || runner_enable != runner_enable_old;
    main_index_old = main_index;
    runner_index_old = runner_index;
    runner_enable_old = runner_enable;
    return changed;
}

void Theme_table::cancel() {
    main_index = main_index_old;
    runner_index = runner_index_old;
    runner_enable = runner_enable_old;
    show_choice();
}

void Theme_table::show_choice() {
    // The handlers answer only real changes; the pictures are put on the table here in any case,
    // so a new table shows the theme even when the controls already stand where it says.
    const int main = main_index, runner = runner_index;
    // Moving a slider can run its handler, which writes the index itself; the copies keep the
    // wanted values through that.
    sldr_main_.set_value(main);
    sldr_runner_.set_value(runner);
    // Put back before the numbers and pictures below are taken from them.
    main_index = main;
    runner_index = runner;
    tgl_runner_.set_on(runner_enable);
    txt_main_number_.set_text(number_text(c_.manager, main_index));
    txt_runner_number_.set_text(number_text(c_.manager, runner_index));
    apply_main();
    apply_runner();
}

// The index must be set before apply_main, which reads the member and not the argument.
void Theme_table::sldr_main_changed(int value) {
    main_index = value;
    txt_main_number_.set_text(number_text(c_.manager, value));
    apply_main();
    // Comes last, when the slot already holds the new picture and the replaced one is no longer
    // needed.
    if (c_.textures) c_.textures->unload_unused();
}

void Theme_table::sldr_runner_changed(int value) {
    runner_index = value;
    txt_runner_number_.set_text(number_text(c_.manager, value));
    // With the runner off only the index and number change; the picture follows when the toggle is
    // switched on.
    if (runner_enable) apply_runner();
    if (c_.textures) c_.textures->unload_unused();
}

void Theme_table::tgl_runner_changed(bool on) {
    runner_enable = on;
    apply_runner();
    if (c_.textures) c_.textures->unload_unused();
}

// Without a canvas or textures the indices and numbers still work and only the drawing is skipped.
void Theme_table::apply_main() {
    if (!c_.canvas || !c_.textures) return;
    // The slider position is not the picture number: the list translates one into the other.
    const int picture = theme_code::tables_main()[static_cast<std::size_t>(main_index)];
    c_.canvas->set_cloth(c_.textures->show(Theme_textures::Slot::cloth, picture), cloth_tile_units);
}

void Theme_table::apply_runner() {
    if (!c_.canvas || !c_.textures) return;
    // Switching off both frees the texture slot and clears the canvas with a null image; the index
    // is kept for switching on again.
    if (!runner_enable) {
        c_.textures->release(Theme_textures::Slot::runner);
        c_.canvas->set_zamin(QImage());
        return;
    }
    const int picture = theme_code::tables_runner()[static_cast<std::size_t>(runner_index)];
    const int before = c_.textures->shown(Theme_textures::Slot::runner);
    const QImage tile = c_.textures->show(Theme_textures::Slot::runner, picture);
    // An unchanged slot is not enough to skip the drawing: a new canvas, or one whose runner was
    // off, has no centre cloth yet and needs the tile again.
    if (before == c_.textures->shown(Theme_textures::Slot::runner) && c_.canvas->zamin_shown()) return;
    c_.canvas->set_zamin_tile(tile, &runner_picture);
}

// Needs init first, because every text comes through the manager; Theme::init therefore wires the
// pickers before it calls lay_out.
void Theme_table::set_rtl(bool rtl) {
    txt_table_.set_text(c_.manager->tr_(messages::table));
    tgl_runner_.label()->set_text(c_.manager->tr_(messages::table_runner));
    txt_table_runner_.set_text(c_.manager->tr_(messages::table_runner));
    for (ui::Text* t : {&txt_table_, &txt_table_runner_, &txt_main_number_, &txt_runner_number_, tgl_runner_.label()})
        t->set_rtl(rtl);
    rtl_set({&txt_table_, &txt_table_runner_}, rtl);
    rtl_Toggle_set({&tgl_runner_}, rtl);
}

// --- Theme_back_card -------------------------------------------------------------------------------------------

Theme_back_card::Theme_back_card(QObject* parent) : QObject(parent) {
    pnl_.set_active(false);
    sldr_.set_range(0, length - 1);
    img_preview_.set_active(false);
}

void Theme_back_card::init(const Theme_context& c) {
    c_ = c;
    connect(&sldr_, &ui::Slider::changed, this, &Theme_back_card::sldr_changed);
    connect(&btn_next_, &ui::Button::clicked, this, &Theme_back_card::btn_next_OnClick);
    connect(&btn_previous_, &ui::Button::clicked, this, &Theme_back_card::btn_previous_OnClick);
}

// The flag makes sldr_changed return at once. Otherwise a theme arriving from outside would run
// the handler and switch on the panel's preview image.
void Theme_back_card::set_slider(int value) {
    self_change_ = true;
    sldr_.set_value(value);
    self_change_ = false;
}

void Theme_back_card::theme_set(const theme_code::Theme& t, bool panel_open) {
    b_card_index_old = t.back;
    if (panel_open) return;
    b_card_index = b_card_index_old;
    set_slider(b_card_index);
    txt_number_.set_text(number_text(c_.manager, b_card_index));
    // Only the table gets the back here; the preview image belongs to an open sub-panel.
    apply(false);
}

bool Theme_back_card::close() {
    const bool changed = b_card_index != b_card_index_old;
    b_card_index_old = b_card_index;
    return changed;
}

void Theme_back_card::cancel() {
    b_card_index = b_card_index_old;
    set_slider(b_card_index);
    txt_number_.set_text(number_text(c_.manager, b_card_index));
    apply(false);
}

// The preview has to be set again on each opening, because hide clears its source.
void Theme_back_card::show() {
    pnl_.set_active(true);
    apply(true);
}

void Theme_back_card::hide() {
    pnl_.set_active(false);
    img_preview_.set_source(QString());
    img_preview_.set_active(false);
}

void Theme_back_card::sldr_changed(int value) {
    if (self_change_) return;
    b_card_index = value;
    txt_number_.set_text(number_text(c_.manager, value));
    apply(true);
    if (c_.textures) c_.textures->unload_unused();
}

// Puts the chosen back on the canvas and, if asked, in the panel's preview image.
void Theme_back_card::apply(bool preview) {
    if (!c_.canvas || !c_.textures) return;
    const int picture = theme_code::cards_back()[static_cast<std::size_t>(b_card_index)];
    const int before = c_.textures->shown(Theme_textures::Slot::back);
    const QImage tile = c_.textures->show(Theme_textures::Slot::back, picture);
    // Read after show, so the comparison and the preview both use the picture the slot really
    // holds, not the one requested.
    const int shown = c_.textures->shown(Theme_textures::Slot::back);
    // The back picture is built only for a new slot picture or a canvas without a back. Reopening
    // the sub-panel on the same back leaves the canvas alone.
    if (before != shown || c_.canvas->back_image().isNull()) c_.canvas->set_back(back_picture(tile));
    if (preview) {
        // With picture 12 in the slot the source becomes qrc:/images/tex/12.
        img_preview_.set_source(QStringLiteral("qrc:/images/tex/%1").arg(shown));
        img_preview_.set_active(true);
    }
}

// --- Theme_btn -------------------------------------------------------------------------------------------------

Theme_btn::Theme_btn(QObject* parent) : Panel("theme_btn", QUrl("qrc:/Kestrelo/Appearance/ThemeButtonView.qml"), parent) {
    spinner_.set_active(false);
}

// The core's panel list must not keep a destroyed button. The guarded pointer is null once the
// core is gone, and then there is no list to leave.
Theme_btn::~Theme_btn() {
    if (manager_) manager_->panels().remove(this);
}

void Theme_btn::init(mysocket* manager, Theme* panel) {
    manager_ = manager;
    panel_ = panel;
    spinner_.set_source(manager->spr_spinner);
    connect(&btn_, &ui::Button::clicked, this, &Theme_btn::btn_OnClick);
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) {
        // Turns by speed times elapsed time, so the pace does not depend on the frame rate. fmod
        // keeps the angle within one turn: from -350, a step of 20 gives -370, stored as -10.
        if (spinner_.active()) spinner_.set_rotation(std::fmod(spinner_.rotation() - manager_->Spinner_Speed * dt, 360.0));
    });
}

// The spinner's active state is also the busy flag: spinning() reads it, and btn_OnClick ignores
// clicks while it is set.
void Theme_btn::spinner_start() { spinner_.set_active(true); }
void Theme_btn::spinner_stop() { spinner_.set_active(false); }

void Theme_btn::btn_OnClick() {
    if (spinning() || !panel_) return;
    panel_->show();
}

// --- Theme -----------------------------------------------------------------------------------------------------

Theme::Theme(QObject* parent) : Panel("theme", QUrl("qrc:/Kestrelo/Appearance/ThemeView.qml"), parent) {}

Theme::~Theme() {
    if (manager_) manager_->panels().remove(this);
}

// The order matters: the pickers get their context first, lay_out then fills in the texts, and
// theme_set draws the theme on the table.
void Theme::init(hokm__main* table, mysocket* manager, Theme_btn* button, Theme_textures* textures) {
    manager_ = manager;
    table_ = table;
    button_ = button;
    textures_ = textures;
    const Theme_context c{manager, &table->canvas(), textures};
    theme_table_.init(c);
    theme_back_card_.init(c);
    connect(&btn_ok_, &ui::Button::clicked, this, &Theme::btn_ok_OnClick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &Theme::btn_cancel_OnClick);
    connect(&btn_table_, &ui::Button::clicked, this, &Theme::btn_table_OnClick);
    connect(&btn_card_, &ui::Button::clicked, this, &Theme::btn_card_OnClick);
    connect(&btn_back_card_, &ui::Button::clicked, this, &Theme::btn_back_card_OnClick);
    lay_out();
    theme_set();
}

// A theme text that does not parse gives the default. The argument of value_or is evaluated on
// every call, so default_theme must itself parse even when the chosen theme is valid.
theme_code::Theme Theme::in_effect() const {
    const QString& chosen = manager_->use_theme_me ? manager_->theme : manager_->theme_tbl;
    return theme_code::parse(chosen.toStdString())
        .value_or(*theme_code::parse(theme_code::default_theme));
}

void Theme::theme_set() {
    if (!manager_) return;
    const theme_code::Theme t = in_effect();
    theme_table_.theme_set(t, shown());
    theme_back_card_.theme_set(t, shown());
    // Runs after both pickers have taken their pictures, so one pass covers the cloths and the
    // back.
    if (textures_) textures_->unload_unused();
}

// Does its work once per language; init and every show call it, and a repeat in the same language
// returns at once.
void Theme::lay_out() {
    if (laid_out_ == manager_->app_language) return;
    laid_out_ = manager_->app_language;
    const bool rtl = manager_->App_RightToLeft;
    btn_ok_.caption()->set_text(manager_->tr_(messages::bezan_bere));
    btn_cancel_.caption()->set_text(manager_->tr_(messages::bikhial));
    btn_table_.caption()->set_text(manager_->tr_(messages::table));
    btn_card_.caption()->set_text(manager_->tr_(messages::card));
    btn_back_card_.caption()->set_text(manager_->tr_(messages::back_card));
    for (ui::Button* b : {&btn_ok_, &btn_cancel_, &btn_table_, &btn_card_, &btn_back_card_}) b->caption()->set_rtl(rtl);
    theme_table_.set_rtl(rtl);
    theme_back_card_.txt_number()->set_rtl(rtl);
    // The signal marks a change of direction, not of language: going from Persian to Farsi
    // replaces the texts, but both run right to left and nothing is emitted.
    if (rtl_ != rtl) {
        rtl_ = rtl;
        emit rtlChanged();
    }
    // New captions need their offsets worked out again, which the next show does.
    offsets_set_ = false;
}

void Theme::show() {
    if (!manager_) return;
    lay_out();
    if (!offsets_set_) {
        rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption(), btn_table_.caption(), btn_back_card_.caption(),
                            btn_card_.caption()},
                           manager_->app_language);
        offsets_set_ = true;
    }
    engine::Preferences& p = manager_->prefs();
    // 0 means the tip is still due. The mark is stored even when the condition below skips the
    // message, so this block runs once per set of preferences.
    if (p.get_int(pref::th_t_i_s_t, 0) == 0) {
        if (manager_->i_am_guest != 0 && manager_->message) {
            // {0}, {2}, ... {8} open the green of the text, {1}, {3}, {5}, {7} its red words.
            QString tip = manager_->tr_(messages::theme_tist);
            for (int i = 0; i <= 8; ++i)
                tip.replace(QStringLiteral("{%1}").arg(i), i % 2 ? QStringLiteral("<color=#FF0000>") : QStringLiteral("<color=#82C882>"));
            manager_->message->show_tagged(tip, message_box_buttons::ok, true, false, 0, message_Box::Callback{});
        }
        p.set_int(pref::th_t_i_s_t, 1);
        p.flush();
    }
    Panel::show();
    // A Table or Card sub-panel left open is still open on return. The Back card one was hidden by
    // close_panel, so after it the panel starts on Table.
    if (!theme_table_.pnl()->active() && !theme_card_.pnl()->active() && !theme_back_card_.pnl()->active())
        theme_table_.pnl()->set_active(true);
}

// Keeps at most one sub-panel open. The state is read before everything is closed, so a click on
// the open one's button just closes it.
void Theme::toggle_sub_panel(ui::Node* chosen) {
    const bool was_open = chosen->active();
    theme_table_.pnl()->set_active(false);
    theme_card_.pnl()->set_active(false);
    // The back card goes through its own hide and show instead of the bare node, because its
    // preview image must be cleared and set with it.
    if (theme_back_card_.pnl()->active()) theme_back_card_.hide();
    if (was_open) return;
    if (chosen == theme_back_card_.pnl())
        theme_back_card_.show();
    else
        chosen->set_active(true);
}

void Theme::btn_table_OnClick() { toggle_sub_panel(theme_table_.pnl()); }
void Theme::btn_card_OnClick() { toggle_sub_panel(theme_card_.pnl()); }
void Theme::btn_back_card_OnClick() { toggle_sub_panel(theme_back_card_.pnl()); }

void Theme::close_panel() {
    theme_back_card_.hide();
    Panel::hide();
    if (textures_) textures_->unload_unused();
}

void Theme::btn_ok_OnClick() {
    // Both calls are made before the test, since each also stores its `_old` values; joining them
    // with || could skip the second.
    const bool table_changed = theme_table_.close();
    const bool back_changed = theme_back_card_.close();
    if (!table_changed && !back_changed) {
        close_panel();
        return;
    }
    mysocket& m = *manager_;
    if (m.host != m.my_id && !m.use_theme_me) {
        // A member's own choice: from now on this table shows the user's theme, not the host's.
        m.use_theme_me = true;
        m.prefs().set_int(pref::thume, 1);
        m.prefs().flush();
        if (table_ && table_->hooks.menu_host_theme) table_->hooks.menu_host_theme(false);
    }
    // Blocks the theme button until the reply or request_lost, so the panel cannot be reopened
    // from it while a change is pending.
    if (button_) button_->spinner_start();
    theme_code::Theme chosen;
    chosen.main = theme_table_.main_index;
    chosen.runner_on = theme_table_.runner_enable;
    chosen.runner = theme_table_.runner_index;
    chosen.back = theme_back_card_.b_card_index;
    // The same number goes into the request body and to send_message alongside it.
    const std::int64_t cc = m.get_cc();
    m.send_message(net::Request()
                       .num("cc", cc)
                       .str("part", "43")
                       .str("t_id", m.table_id.toStdString())
                       .str("val", theme_code::text(chosen))
                       .open(),
                   cc);
    // The table keeps the preview while the reply is awaited. The panel has to be closed by then,
    // because theme_set redraws the table after a refusal only when it is not shown.
    close_panel();
}

// The pickers restore the table first; closing then hides the preview and unloads the pictures
// only it used.
void Theme::btn_cancel_OnClick() {
    theme_table_.cancel();
    theme_back_card_.cancel();
    close_panel();
}

// Without this the spinner would stay active and btn_OnClick would go on ignoring clicks.
void Theme::request_lost() {
    engine::log_line("theme: 43 abandoned");
    if (button_) button_->spinner_stop();
}

void Theme::theme_data_receive(const std::string& sender, const std::string& data) {
    mysocket& m = *manager_;
    // Data that does not parse becomes an empty object, so `res` stays 0 and the message is
    // handled as a refusal.
    const net::Json j = net::parse_object(data).value_or(net::Json::object());
    int res = 0;
    std::string val;
    net::field(j, "res", res);
    net::field(j, "val", val);
    const bool accepted = res == 1;
    // The received text is logged only when it is a valid theme; otherwise a fixed phrase stands
    // in for it.
    engine::log_line("theme: 71 res " + std::to_string(res) + " val " + (theme_code::valid(val) ? val : "(not a theme)") +
                     (sender.empty() ? " (the answer)" : sender == m.my_id.toStdString() ? " from this user" : " from another member"));
    if (sender.empty()) {
        // The answer to this user's own "43"; the core has taken `val` as the user's theme.
        if (button_) button_->spinner_stop();
    } else if (sender == m.my_id.toStdString()) {
        m.theme = mysocket::received_theme(val);
        // Only an accepted choice becomes the table's theme too. No redraw is needed then, as the
        // table already shows the preview.
        if (accepted) m.theme_tbl = m.theme;
        if (button_) button_->spinner_stop();
    } else if (accepted) {
        m.theme_tbl = mysocket::received_theme(val);
        // A user with a theme of their own keeps seeing it; the table's new theme is just stored
        // for when in_effect turns to it.
        if (!m.use_theme_me) theme_set();
    }
    // Applies to all three kinds of sender: any accepted change is announced in the chat.
    if (accepted) {
        if (table_ && table_->hooks.chat_line) table_->hooks.chat_line(m.tr_(messages::theme_changed), false);
    } else {
        // Refused: the table goes back to the theme in effect (the preview the user left on it
        // was never saved).
        theme_set();
    }
}

}  // namespace kestrelo

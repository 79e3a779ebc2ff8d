/*
 * Three panels for a table's settings: the form that creates a table, the rules shown at the
 * table, and the table's name and joining conditions. Their widgets hold list positions, which are
 * turned into hokm_Rules_Info values when a request is written and back into positions when values
 * arrive. The two panels at the table also keep the last received values in fields: set_rules()
 * and set_info() fill them, and restore() copies them to the widgets, which is how Cancel undoes
 * edits. init_main() must run before show(), since it sets the manager that the labels, the
 * numbers of requests and the sending depend on.
 */
#include "table_rules.h"

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "net/request.h"

namespace kestrelo {

namespace {

// The longest name and statement the service keeps (it refuses longer ones).
constexpr int kTitleBytes = 120;
// Both limits count UTF-8 bytes, not letters: an Arabic-script letter takes two, so 300 bytes hold
// 150 of them.
constexpr int kDescBytes = 300;

// Both ends are included, and position i stands for from + i. The code that reads the dropdowns
// adds 1 for hands and 10 for seconds, so those offsets must agree with the lower bounds passed
// here.
QStringList numbers(const mysocket& m, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << m.num2lang(QString::number(i));
    return out;
}
// Position 0 is the lowest level allowed to join; the request takes position + 1.
QStringList level_names(const mysocket& m) {
    QStringList out;
    for (int level = hokm::kMinJoinLevel; level <= hokm::kMaxJoinLevel; ++level)
        out << m.num2lang(mysocket::card_level(level));
    return out;
}
// Keeps the order of the stake table, because the position in this list is the level that goes
// into the request.
QStringList stake_titles(const mysocket& m) {
    QStringList out;
    for (std::size_t r = 0; r < m.hz.rows().size(); ++r)
        out << QString::fromStdString(m.hz.level_title(static_cast<int>(r), static_cast<int>(m.app_language)));
    // With no stakes yet there is still one blank entry, so position 0 exists.
    if (out.isEmpty()) out << QString();
    return out;
}
// The position is the value sent as join_state (0 all, 1 private, 2 closed), so the order must not
// change.
QStringList join_states(const mysocket& m) {
    return {m.tr_(messages::all), m.tr_(messages::private_large), m.tr_(messages::closed)};
}
// For a list of three, 7 becomes 2 and -1 becomes 0. The inner max keeps the upper bound at 0 for
// an empty list, since std::clamp needs its bounds in order.
int clamp_index(int v, int size) { return std::clamp(v, 0, std::max(0, size - 1)); }

// A text input that never holds more than the service keeps.
void cap_input(ui::InputField& field, int max_bytes) {
    // The field is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(&field, &ui::InputField::textChanged, &field, [&field, max_bytes] {
        const QString capped = capped_text(field.text(), max_bytes);
        // Setting the text can bring the signal back here. Capping an already capped text changes
        // nothing, so the comparison ends the round.
        if (capped != field.text()) field.set_text(capped);
    });
}

void label_toggle(ui::Toggle& t, const mysocket& m, const Text& text) { t.label()->set_text(m.tr_(text)); }

// Ace card and choosing partners are one choice shown as two toggles.
void pair_toggles(ui::Toggle& ace, ui::Toggle& custom) {
    // Tapping the choice that is already on would leave neither chosen, so it is switched back on.
    // Tapping the other one leaves that on and switches this one off.
    QObject::connect(&ace, &ui::Toggle::flipped, &custom, [&ace, &custom](bool on) {
        if (!on) ace.set_on(true);  // one of them is always on
        custom.set_on(!ace.is_on());
    });
    // The same rule from the other side. Each connection has one toggle as sender and the other as
    // context, so it ends when either is destroyed.
    QObject::connect(&custom, &ui::Toggle::flipped, &ace, [&ace, &custom](bool on) {
        if (!on) custom.set_on(true);
        ace.set_on(!custom.is_on());
    });
}

}  // namespace

// Works in two passes: first the control characters are dealt with, then whole characters are
// added while their UTF-8 size still fits. Passing the result through again gives the same text,
// which cap_input() relies on.
QString capped_text(const QString& text, int max_bytes) {
    // Line breaks go; any other control character (a tab) becomes a space: the service keeps names
    // without them.
    QString flat;
    for (QChar c : text) {
        if (c == '\n' || c == '\r') continue;
        flat += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(' ') : c;
    }
    QString out;
    int bytes = 0;
    for (int i = 0; i < flat.size();) {
        // A character outside the basic plane takes two QChars and four bytes. It is measured and
        // copied as one, so the cut cannot leave half of it.
        const int len = flat.at(i).isHighSurrogate() && i + 1 < flat.size() ? 2 : 1;
        const int n = static_cast<int>(flat.mid(i, len).toUtf8().size());
        // Stops at the first character that does not fit instead of trying shorter ones after it:
        // with 119 of 120 bytes used, a two-byte letter ends the text.
        if (bytes + n > max_bytes) break;
        out += flat.mid(i, len);
        bytes += n;
        i += len;
    }
    return out;
}

// --- the creation form ----------------------------------------------------------------------------------

hokm_rules_Pnl_get_table::hokm_rules_Pnl_get_table(QObject* parent)
    : Panel("pnl_get_table", QUrl("qrc:/Kestrelo/Lobby/TableCreationView.qml"), parent) {
    set_active(false);
}

// False until init_main() has set the manager.
bool hokm_rules_Pnl_get_table::rtl() const { return manager_ && manager_->App_RightToLeft; }

// To be called once: a second call would connect the buttons again, and one tap would then send
// two requests. The labels are left to relabel(), which show() runs when the panel's language
// differs from the manager's.
void hokm_rules_Pnl_get_table::init_main(mysocket* manager, std::function<void()> stake_help) {
    manager_ = manager;
    array_dast_counts = numbers(*manager, hokm::kMinGoal, hokm::kMaxGoal);
    array_times = numbers(*manager, hokm::kMinTurnSeconds, hokm::kMaxTurnSeconds);
    array_min_levels = level_names(*manager);
    connect(&btn_create_, &ui::Button::clicked, this, &hokm_rules_Pnl_get_table::btn_get_table_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &hokm_rules_Pnl_get_table::btn_Cancel_OnClick);
    connect(&btn_help_, &ui::Button::clicked, this, [help = std::move(stake_help)] {
        // The callback may be empty, and calling an empty std::function throws.
        if (help) help();
    });
    cap_input(title_, kTitleBytes);
    cap_input(desc_, kDescBytes);
    pair_toggles(ace_, custom_);
    // Gives the pair a valid start with exactly one on; from here the handlers keep it so.
    ace_.set_on(true);
    custom_.set_on(false);
}

// Refills the dropdowns at their starting positions, so a change of language also resets those
// choices: position 2 is 3 hands, 1 is level 2 and 5 is 15 seconds. The typed texts and the
// toggles are left as they are.
void hokm_rules_Pnl_get_table::relabel() {
    mysocket& m = *manager_;
    app_language = m.app_language;
    const bool r = rtl();
    array_dast_counts = numbers(m, hokm::kMinGoal, hokm::kMaxGoal);
    array_times = numbers(m, hokm::kMinTurnSeconds, hokm::kMaxTurnSeconds);
    array_min_levels = level_names(m);
    drpdown_rtl_set(&level_, stake_titles(m), app_language, 0);
    drpdown_rtl_set(&dast_count_, array_dast_counts, app_language, 2);
    drpdown_rtl_set(&min_level_, array_min_levels, app_language, 1);
    drpdown_rtl_set(&time_, array_times, app_language, 5);
    drpdown_rtl_set(&join_state_, join_states(m), app_language, 0);
    heading_.set_text(m.tr_(messages::create_table));
    title_.placeholder()->set_text(m.tr_(messages::table_name));
    desc_.placeholder()->set_text(m.tr_(messages::table_short_desc));
    title_.set_align(r ? ui::Align::right : ui::Align::left);
    desc_.set_align(r ? ui::Align::right : ui::Align::left);
    txt_level_.set_text(m.tr_(messages::table_level));
    txt_dast_count_.set_text(m.tr_(messages::dast_count));
    txt_time_.set_text(m.tr_(messages::time));
    txt_min_level_.set_text(m.tr_(messages::minimum_level_to_join));
    txt_join_state_.set_text(m.tr_(messages::join_state_text));
    rtl_set({&heading_, &txt_level_, &txt_dast_count_, &txt_time_, &txt_min_level_, &txt_join_state_}, r);
    label_toggle(koot_d6_, m, messages::koot_dast_6);
    label_toggle(ace_, m, messages::get_card_ace_card);
    label_toggle(custom_, m, messages::custom);
    label_toggle(sna_, m, messages::sna);
    label_toggle(_6655_, m, messages::_6655);
    label_toggle(bam_, m, messages::bam);
    label_toggle(under_ten_, m, messages::under_ten);
    label_toggle(middle_card_, m, messages::middle_card);
    rtl_Toggle_set({&koot_d6_, &ace_, &custom_, &sna_, &_6655_, &bam_, &under_ten_, &middle_card_}, r);
    btn_create_.caption()->set_text(m.tr_(messages::create_table));
    btn_cancel_.caption()->set_text(m.tr_(messages::bikhial));
    rtl_tmp_set_offset({btn_create_.caption(), btn_cancel_.caption()}, app_language);
    emit layoutChanged();
}

void hokm_rules_Pnl_get_table::show(bool show) {
    if (!show) {
        hide();
        return;
    }
    // Done before the panel appears, and only on a change, because relabel() resets the dropdowns.
    if (app_language != manager_->app_language) relabel();
    ++scrolls_;
    emit scrolledToTop();
    Panel::show();
}

// Turns positions into rule values: hands and joining level are position + 1, seconds are position
// + 10, while the stake level and the joining state are the positions themselves. The partners
// toggle is not read, since it is the opposite of the ace toggle, which goes into r.
hokm::hokm_Rules_Info hokm_rules_Pnl_get_table::selected() const {
    hokm::hokm_Rules_Info r;
    r.title = title_.text().toStdString();
    r.desc = desc_.text().toStdString();
    r.level = level_.value();
    r.dast_count = dast_count_.value() + 1;
    r.timeg = time_.value() + 10;
    r.min_level = min_level_.value() + 1;
    r.join_state = join_state_.value();
    r.koot_d6 = koot_d6_.is_on();
    r.r = ace_.is_on();
    r.sna = sna_.is_on();
    r._6655 = _6655_.is_on();
    return r;
}

// The level itself, as every other rule set carries it: the new table's panels read it so.
QString hokm_rules_Pnl_get_table::get_rules() { return QString::fromStdString(hokm::rules_text(selected())); }

// Nothing is restored here, unlike in the panels at the table: the choices are still there at the
// next opening, unless the language has changed by then.
void hokm_rules_Pnl_get_table::btn_Cancel_OnClick() { hide(); }

// The form stays open under the spinner; neither is closed in this method.
void hokm_rules_Pnl_get_table::btn_get_table_onclick() {
    mysocket& m = *manager_;
    // One number is kept in the member, written into the message and given to send_message(), so
    // all three agree.
    cc = m.get_cc();
    m.spinner_full_screen->show();
    net::Request r;
    r.num("cc", cc);
    hokm::write_request_members(hokm::RulesForm::table_get, selected(), r);
    r.str("part", "table_get");
    message = QString::fromStdString(r.open());
    m.send_message(r.open(), cc);
}

// Keeps a plain pointer, so the form has to outlive this object; until it is set, init() opens
// nothing.
void pnl_get_Table::init_main(mysocket* manager, hokm_rules_Pnl_get_table* hokm_form) {
    (void)manager;
    hokm_ = hokm_form;
}

void pnl_get_Table::init(game_Current g, bool show) {
    game = g;
    // The game is noted even when there is no form for it, but the rule pointers then stay as they
    // were, so hide() still acts on the form opened before.
    if (g != game_Current::hokm || !hokm_) return;
    get_table_rule = hokm_;
    pnl_rules = hokm_;
    hokm_->show(show);
}

void pnl_get_Table::hide() {
    // Null as long as no form has been chosen, and then there is nothing to hide.
    if (pnl_rules) pnl_rules->hide();
}

// --- the rules at the table -------------------------------------------------------------------------------

hokm_Rules_pnl::hokm_Rules_pnl(QObject* parent) : Panel("hokm_rules", QUrl("qrc:/Kestrelo/Lobby/TableRulesView.qml"), parent) {
    set_active(false);
}

bool hokm_Rules_pnl::rtl() const { return manager_ && manager_->App_RightToLeft; }

// The lists come first because relabel() fills the dropdowns from them, and restore() comes last
// because it selects positions in the filled lists. If the stake table is still empty, the level
// list has one blank entry until restore() finds the real rows.
void hokm_Rules_pnl::init_main(mysocket* manager) {
    manager_ = manager;
    zz = stake_titles(*manager);
    array_dast_counts = numbers(*manager, hokm::kMinGoal, hokm::kMaxGoal);
    array_times = numbers(*manager, hokm::kMinTurnSeconds, hokm::kMaxTurnSeconds);
    connect(&btn_ok_, &ui::Button::clicked, this, &hokm_Rules_pnl::btn_ok_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &hokm_Rules_pnl::btn_cancel_onclick);
    connect(&btn_close_, &ui::Button::clicked, this, [this] { hide(); });
    pair_toggles(ace_, custom_);
    relabel();
    restore();
}

void hokm_Rules_pnl::relabel() {
    mysocket& m = *manager_;
    app_language = m.app_language;
    const bool r = rtl();
    // Each dropdown gets its own current position back, so a new language does not move the
    // selection.
    drpdown_rtl_set(&level_, zz, app_language, clamp_index(level_.value(), static_cast<int>(zz.size())));
    drpdown_rtl_set(&dast_count_, array_dast_counts, app_language, dast_count_.value());
    drpdown_rtl_set(&time_, array_times, app_language, time_.value());
    heading_.set_text(m.tr_(messages::table_rules));
    txt_level_.set_text(m.tr_(messages::table_level));
    txt_dast_count_.set_text(m.tr_(messages::dast_count));
    txt_time_.set_text(m.tr_(messages::time));
    rtl_set({&heading_, &txt_level_, &txt_dast_count_, &txt_time_}, r);
    label_toggle(ace_, m, messages::get_card_ace_card);
    label_toggle(custom_, m, messages::custom);
    label_toggle(sna_, m, messages::sna);
    label_toggle(koot_d6_, m, messages::koot_dast_6);
    label_toggle(_6655_, m, messages::_6655);
    rtl_Toggle_set({&ace_, &custom_, &sna_, &koot_d6_, &_6655_}, r);
    btn_ok_.caption()->set_text(m.tr_(messages::basheh));
    btn_close_.caption()->set_text(m.tr_(messages::basheh));
    btn_cancel_.caption()->set_text(m.tr_(messages::bikhial));
    rtl_tmp_set_offset({btn_ok_.caption(), btn_close_.caption(), btn_cancel_.caption()}, app_language);
}

void hokm_Rules_pnl::show(bool host, bool isplaying) {
    if (app_language != manager_->app_language) relabel();
    // Only the host may edit, and only while no game is running. A host during a game sees the
    // same as a guest: the close button in place of OK and Cancel.
    editable_ = host && !isplaying;
    btn_ok_.set_active(editable_);
    btn_cancel_.set_active(editable_);
    btn_close_.set_active(!editable_);
    emit editableChanged();
    Panel::show();
}

// Sends what the widgets show without touching the saved fields. Until set_rules() brings new
// values, restore() therefore still returns to the old ones.
void hokm_Rules_pnl::btn_ok_onclick() {
    hide();
    mysocket& m = *manager_;
    hokm::hokm_Rules_Info r;
    // Just the rules are filled in; name, description and joining conditions belong to
    // hokm_info_Pnl and its own request.
    r.level = level_.value();
    r.dast_count = dast_count_.value() + 1;
    r.timeg = time_.value() + 10;
    r.sna = sna_.is_on();
    r.koot_d6 = koot_d6_.is_on();
    r._6655 = _6655_.is_on();
    r.r = ace_.is_on();
    cc = m.get_cc();
    m.spinner_full_screen->show();
    net::Request q;
    q.num("cc", cc);
    hokm::write_request_members(hokm::RulesForm::rules, r, q);
    q.str("table_id", m.table_id.toStdString()).str("part", "rules");
    m.send_message(q.open(), cc);
}

// Puts the widgets back after hiding, so the next opening shows the saved rules and not the
// abandoned edits.
void hokm_Rules_pnl::btn_cancel_onclick() {
    hide();
    restore();
}

void hokm_Rules_pnl::set_rules(const hokm::hokm_Rules_Info& hr, int level_from_server) {
    table_level = hr.level;
    // Only the sign of level_from_server matters. Negative means hr holds real values, so 3 hands
    // become position 2 and 15 seconds position 5; otherwise hr already holds positions and they
    // are taken as they are.
    dast_count = level_from_server < 0 ? hr.dast_count - 1 : hr.dast_count;
    time = level_from_server < 0 ? hr.timeg - 10 : hr.timeg;
    sna = hr.sna;
    koot_dast6 = hr.koot_d6;
    _6655 = hr._6655;
    ahash = hr.r;
    restore();
}

void hokm_Rules_pnl::restore() {
    // The stake table can arrive after init_main(), when the list still has its single blank
    // entry: one entry against three rows leads to a refill. An empty table never replaces a list
    // that is already filled.
    if (zz.size() != static_cast<qsizetype>(manager_->hz.rows().size()) && !manager_->hz.rows().empty()) {
        zz = stake_titles(*manager_);
        drpdown_rtl_set(&level_, zz, app_language, 0);
    }
    // Only the shown position is limited. A saved level of 5 with three stakes selects the last
    // one, while table_level keeps the 5.
    level_.set_value(clamp_index(table_level, static_cast<int>(zz.size())));
    dast_count_.set_value(clamp_index(dast_count, static_cast<int>(array_dast_counts.size())));
    time_.set_value(clamp_index(time, static_cast<int>(array_times.size())));
    sna_.set_on(sna);
    koot_d6_.set_on(koot_dast6);
    _6655_.set_on(_6655);
    // Both toggles are set outright as opposites, so the pair is valid whatever they showed
    // before.
    ace_.set_on(ahash);
    custom_.set_on(!ahash);
}

// --- the table's information at the table ---------------------------------------------------------------

hokm_info_Pnl::hokm_info_Pnl(QObject* parent) : Panel("hokm_info", QUrl("qrc:/Kestrelo/Lobby/TableInfoView.qml"), parent) {
    set_active(false);
}

bool hokm_info_Pnl::rtl() const { return manager_ && manager_->App_RightToLeft; }

// Call once, as the connections would otherwise double. The dropdowns are filled by relabel()
// before restore() selects the saved positions in them.
void hokm_info_Pnl::init_main(mysocket* manager) {
    manager_ = manager;
    connect(&btn_ok_, &ui::Button::clicked, this, &hokm_info_Pnl::btn_set_info_onclick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &hokm_info_Pnl::btn_cancel_onclick);
    connect(&btn_close_, &ui::Button::clicked, this, [this] { hide(); });
    cap_input(title_, kTitleBytes);
    cap_input(desc_, kDescBytes);
    relabel();
    restore();
}

void hokm_info_Pnl::relabel() {
    mysocket& m = *manager_;
    app_language = m.app_language;
    const bool r = rtl();
    // The current positions are passed back in, so an unsaved choice outlives a change of
    // language.
    drpdown_rtl_set(&min_level_, level_names(m), app_language, min_level_.value());
    drpdown_rtl_set(&join_state_, join_states(m), app_language, join_state_.value());
    heading_.set_text(m.tr_(messages::table_specification));
    title_.placeholder()->set_text(m.tr_(messages::table_name));
    desc_.placeholder()->set_text(m.tr_(messages::table_short_desc));
    title_.set_align(r ? ui::Align::right : ui::Align::left);
    desc_.set_align(r ? ui::Align::right : ui::Align::left);
    txt_min_level_.set_text(m.tr_(messages::minimum_level_to_join));
    txt_join_state_.set_text(m.tr_(messages::join_state_text));
    rtl_set({&heading_, &txt_min_level_, &txt_join_state_}, r);
    btn_ok_.caption()->set_text(m.tr_(messages::basheh));
    btn_close_.caption()->set_text(m.tr_(messages::basheh));
    btn_cancel_.caption()->set_text(m.tr_(messages::bikhial));
    rtl_tmp_set_offset({btn_ok_.caption(), btn_close_.caption(), btn_cancel_.caption()}, app_language);
}

void hokm_info_Pnl::show(bool host) {
    if (app_language != manager_->app_language) relabel();
    // Being the host is enough here; a running game does not lock this panel as it locks the
    // rules.
    editable_ = host;
    // Guests see the texts but cannot type in them, and get the close button instead of OK and
    // Cancel.
    title_.set_interactable(host);
    desc_.set_interactable(host);
    btn_ok_.set_active(host);
    btn_cancel_.set_active(host);
    btn_close_.set_active(!host);
    emit editableChanged();
    Panel::show();
}

// Sends the four values of this panel for the current table. The saved fields wait for set_info(),
// so until then restore() gives back the previous values.
void hokm_info_Pnl::btn_set_info_onclick() {
    hide();
    mysocket& m = *manager_;
    hokm::hokm_Rules_Info r;
    r.title = title_.text().toStdString();
    r.desc = desc_.text().toStdString();
    // The reverse of the - 1 in set_info(); the two must change together.
    r.min_level = min_level_.value() + 1;
    r.join_state = join_state_.value();
    m.spinner_full_screen->show();
    cc = m.get_cc();
    net::Request q;
    q.num("cc", cc);
    hokm::write_request_members(hokm::RulesForm::t_info, r, q);
    q.str("table_id", m.table_id.toStdString()).str("part", "t_info");
    m.send_message(q.open(), cc);
}

void hokm_info_Pnl::btn_cancel_onclick() {
    hide();
    restore();
}

void hokm_info_Pnl::set_info(const hokm::hokm_Rules_Info& hr, bool get_table) {
    (void)get_table;  // every rule set, the creation form's too, carries the level itself
    title = QString::fromStdString(hr.title);
    desc = QString::fromStdString(hr.desc);
    join_state = hr.join_state;
    // Level 1 is position 0. A level of 0 would give -1, which restore() raises to 0.
    min_level = hr.min_level - 1;
    restore();
}

void hokm_info_Pnl::restore() {
    title_.set_text(title);
    desc_.set_text(desc);
    // The upper limit is the number of names in the list, which equals the highest level as long
    // as the lowest one is 1.
    min_level_.set_value(clamp_index(min_level, hokm::kMaxJoinLevel));
    // 3 is the number of entries join_states() makes and has to follow any change there.
    join_state_.set_value(clamp_index(join_state, 3));
}

}  // namespace kestrelo

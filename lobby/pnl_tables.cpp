/*
 * Shows a game's tables page by page and lets the player ask to join one. A search clears the rows
 * and sends a numbered request; data_set accepts only the answer with the latest number and merges
 * its items into the rows, and the page number it brings is used for the next request. can_search
 * is off from the start of a request until data_set or data_not_load ends it, which keeps the
 * button and the drags from starting another. A touched row checks its own join rules, asks for
 * confirmation and then sends the join request itself.
 */
#include "pnl_tables.h"

#include "core/join_requests.h"
#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "net/json_helper.h"
#include "net/request.h"

namespace kestrelo {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// --- one table ----------------------------------------------------------------------------------------

void pnl_Tables_Hokm_Item::init(mysocket* manager, const hokm_tables_item& item) {
    manager_ = manager;
    update_info(item);
}

// Fills a new row and also refreshes a listed one when a later page brings the same table, so it
// has to set every field again. The text direction stays the one the row was made with.
void pnl_Tables_Hokm_Item::update_info(const hokm_tables_item& item) {
    mysocket& m = *manager_;
    // User text, shown as it came.
    title_.set_text(q(item.title));
    desc_.set_text(q(item.desc));
    state_.set_text(m.tr_(item.isplaying == 1 ? messages::playing : messages::waiting));
    state_color_ = item.isplaying == 1 ? m.color_red220 : m.color_green_220;
    dast_.set_text(m.num2lang(item.dast_count) + m.tr_(messages::dast));
    sna_.set_text(QStringLiteral("SNA"));
    sna_color_ = item.sna == 1 ? m.color_green_220 : m.color_red220;
    min_level_.set_text(m.tr_(messages::minimum_level_to_join_colon) + m.num2lang(mysocket::card_level(item.min_l)));
    level_.set_text(q(m.hz.level_title(item.level, static_cast<int>(m.app_language))));
    const Text& js = item.join_s == 0 ? messages::all : item.join_s == 1 ? messages::private_large : messages::closed;
    join_state_.set_text(m.tr_(messages::join_state_text_colon) + " " + m.tr_(js));
    const bool ace = item.r == 1;
    partner_.set_source(ace ? m.spr_tables_ace : m.spr_tables_hand);
    partner_size_ = ace ? QSizeF(25, 25) : QSizeF(34, 20);
    // The offset from the side is mirrored for right-to-left, and the height differs because the
    // two pictures differ in size.
    partner_.set_position({rtl() ? 17.0 : -17.0, ace ? 20.0 : 18.0});
    for (ui::Text* x : {&title_, &desc_, &state_, &dast_, &min_level_, &level_, &join_state_}) x->set_rtl(rtl());
    rtl_set({&title_, &desc_, &min_level_, &join_state_}, rtl());
    // Kept for OnPointerClick, which decides by the state and level last received.
    join_state = item.join_s;
    min_level = item.min_l;
    table_id = q(item.table_id.value_or(""));
    emit changed();
}

void pnl_Tables_Hokm_Item::box(const QString& text) {
    manager_->message->show(text, message_box_buttons::ok, true, false, 10, message_Box::Callback{});
}

// Refusals come first: a closed table, then a level below the table's minimum. Only after them is
// the player asked to confirm, and the join request goes out from item_touch once the answer is
// yes.
void pnl_Tables_Hokm_Item::OnPointerClick() {
    mysocket& m = *manager_;
    if (join_state == 2) return box(m.tr_(messages::pnl_tables_hokm_item_1));
    if (m.hokm_level_int < min_level) return box(m.tr_(messages::pnl_tables_hokm_item_2));
    auto answer = [this](bool yes) { return item_touch(yes); };
    if (join_state == 0) {
        m.message->show(m.tr_(messages::pnl_tables_hokm_item_3), message_box_buttons::yes_no, true, false, 0, answer);
        return;
    }
    if (join_state == 1) {
        // No request remembered: nothing to wait for, whatever the clock says.
        const auto sent = join_requests::sent_at(m.prefs(), table_id);
        t = sent.value_or(0);
        const qint64 now = m.time_get();
        // Times are in milliseconds, so a remembered request blocks a new one for 299 seconds.
        // Within that time the box tells how long is left instead of asking.
        if (sent && now - t < 299000) {
            const qint64 left = t - now + join_requests::pending_ms;
            // Whole seconds are shown, rounded down, so the plural starts at 2000 ms: 1999 gives 1
            // and the singular, 2000 gives 2 and the plural.
            QString text = m.tr_(messages::manager_11) + " " + m.num2lang(left / 1000) + " " +
                           m.tr_(left > 1999 ? messages::seconds : messages::second);
            if (m.App_RightToLeft) text += " " + m.tr_(messages::wait);
            return box(text);
        }
        m.message->show(m.tr_(messages::pnl_tables_hokm_item_5), message_box_buttons::yes_no, true, false, 0, answer);
    }
}

// A "no" sends nothing. A "yes" raises the full-screen spinner and notes in the manager whether
// the table is private before the request leaves; the spinner is not taken down here.
bool pnl_Tables_Hokm_Item::item_touch(bool result) {
    if (!result) return true;
    mysocket& m = *manager_;
    m.spinner_full_screen->show();
    m.table_join_state = join_state == 1;
    cc = m.get_cc();
    m.send_message(net::Request().num("cc", cc).str("table_id", table_id.toStdString()).str("part", "table_join").open(), cc);
    return true;
}

void Tables_item::set(const QString& title, const QString& desc) {
    title_.set_text(title);
    desc_.set_text(desc);
    title_.set_rtl(rtl());
    desc_.set_rtl(rtl());
    rtl_set({&title_, &desc_}, rtl());
}

// --- the list ---------------------------------------------------------------------------------------------

pnl_Tables::pnl_Tables(QObject* parent) : Panel("pnl_tables", QUrl("qrc:/Kestrelo/Lobby/TablesView.qml"), parent) {
    set_active(false);
}

// False until init has given the panel its manager, so the view may read it earlier.
bool pnl_Tables::rtl() const { return manager_ && manager_->App_RightToLeft; }

// Only search, back and create are connected here; the quick-play and free-games buttons are left
// to whoever is handed them.
void pnl_Tables::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_search_, &ui::Button::clicked, this, &pnl_Tables::btn_search_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, [this] { manager_->btn_tables_back_on_click(); });
    connect(&btn_create_, &ui::Button::clicked, this, [this] { manager_->btn_table_get_on_click(); });
}

void pnl_Tables::set_labels() {
    // Captions are rewritten only when the language differs from the one they were last written
    // in.
    if (app_language == manager_->app_language) return;
    app_language = manager_->app_language;
    title_.set_text(manager_->tr_(messages::hokm_tables));
    title_.set_rtl(rtl());
    title_.set_align(ui::Align::center);
    btn_qplay_.caption()->set_text(manager_->tr_(messages::play));
    btn_free_games_.caption()->set_text(manager_->tr_(messages::free_games));
    btn_create_.caption()->set_text(manager_->tr_(messages::create_table));
    btn_search_.caption()->set_text(QStringLiteral("⟳"));
    btn_back_.caption()->set_text(rtl() ? QStringLiteral("→") : QStringLiteral("←"));
    rtl_tmp_set_offset({btn_qplay_.caption(), btn_free_games_.caption(), btn_create_.caption()}, app_language);
}

void pnl_Tables::show(game_Current state) {
    Panel::show();
    set_labels();
    new_search_fun(state, true);
}

void pnl_Tables::set_spinner(bool shown) {
    if (spinner_ == shown) return;
    spinner_ = shown;
    emit spinnerChanged();
}

// Rows are released with deleteLater because the view may hold them until it hears of the change.
// This sends no rowsChanged itself: the caller must do so, directly or through apply_items.
void pnl_Tables::clear_rows() {
    for (TablesRow* r : rows_) r->deleteLater();
    rows_.clear();
}

// Starts again from page 1 with an empty list. `first` is true when the panel has just been opened
// and false for a refresh.
void pnl_Tables::new_search_fun(game_Current state, bool first) {
    can_search = false;
    set_spinner(true);
    clear_rows();
    emit rowsChanged();
    set_number = 1;
    current_state = state;
    sendReq(first);
}

void pnl_Tables::btn_search_onclick() {
    if (can_search) new_search_fun(current_state, false);
}

void pnl_Tables::sendReq(bool first) {
    // The new number replaces the old one, which makes a page still on its way for an earlier
    // request stale in data_set.
    cc = manager_->get_cc();
    net::Request r;
    r.num("cc", cc);
    // The version goes only with the search made on opening, and is 0 for games other than Hokm.
    if (first) r.num("_v", current_state == game_Current::hokm ? manager_->app_version : 0);
    r.str("game", game_name(current_state)).num("set_number", set_number).str("part", "tables");
    manager_->send_message(r.open(), cc);
}

void pnl_Tables::data_set(const net::receive_Base& message) {
    // Only the page of the search the list shows now: an earlier search's page, still on its way
    // when this one started, belongs to a list that is gone.
    if (message.cc != cc) {
        engine::log_line("tables: a page for request " + std::to_string(message.cc) + " while the list waits for " +
                         std::to_string(cc) + ", dropped");
        return;
    }
    Tables page;
    if (auto j = net::parse_object(message.data.value_or(""))) net::Codec<Tables>::read(*j, page);
    // The next request asks for the page number given by the answer; it is not counted up here.
    set_number = page.set_number;
    const auto items = net::jsonHelper::FromJson<hokm_tables_item>(page.data);
    // With reset set, the page replaces the list; otherwise it is merged into the rows already
    // shown.
    if (page.reset == 1) clear_rows();
    apply_items(items);
    set_spinner(false);
    can_search = true;
}

// Merges a page into the list: a table already listed is updated in place, a new one goes to the
// end, and an item without a table id is a notice kept at the front.
void pnl_Tables::apply_items(const std::vector<hokm_tables_item>& items) {
    // An empty row from before goes; it comes back below if the list is still empty.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if ((*it)->kind() == "empty") {
            (*it)->deleteLater();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    // Only rows listed before this page are searched, and at most the first 100 of them. Rows
    // added below lie outside the limit, so two new items with the same id in one page give two
    // rows.
    int limit = std::min(static_cast<int>(rows_.size()), searched_rows);
    for (const hokm_tables_item& item : items) {
        if (item.table_id) {
            pnl_Tables_Hokm_Item* found = nullptr;
            for (int i = 0; i < limit && !found; ++i)
                if (auto* row = qobject_cast<pnl_Tables_Hokm_Item*>(rows_[static_cast<std::size_t>(i)]);
                    row && row->table_id == q(*item.table_id))
                    found = row;
            if (found) {
                found->update_info(item);
            } else {
                auto* row = new pnl_Tables_Hokm_Item(rtl(), this);
                row->init(manager_, item);
                rows_.push_back(row);
            }
        } else if (!rows_.empty() && rows_.front()->kind() == "notice") {
            // There is a single notice row, so a later notice overwrites its text. The cast relies
            // on Tables_item being the class that carries the kind "notice".
            static_cast<Tables_item*>(rows_.front())->set(q(item.title), q(item.desc));
        } else {
            auto* notice = new Tables_item(rtl(), this);
            notice->set(q(item.title), q(item.desc));
            rows_.insert(rows_.begin(), notice);
            // The insertion moves every row down by one, so the limit grows to cover the same
            // rows: 100 becomes 101.
            ++limit;
        }
    }
    // A notice counts as a row, so the placeholder appears only when there is neither a table nor
    // a notice.
    if (rows_.empty()) {
        auto* empty = new Empty_Item(rtl(), this);
        empty->text()->set_text(manager_->tr_(messages::empty));
        empty->text()->set_rtl(rtl());
        empty->text()->set_align(ui::Align::center);
        rows_.push_back(empty);
    }
    emit rowsChanged();
}

// Ends a request that brought no page. After a failed search the list is empty and gets the
// placeholder; after a failed next page the rows stay as they were.
void pnl_Tables::data_not_load() {
    set_spinner(false);
    if (rows_.empty()) apply_items({});
    can_search = true;
}

void pnl_Tables::drag_ended(double position, double extra) {
    if (!can_search) return;
    if (position < pull_down) {
        new_search_fun(current_state, false);
    } else if (position > pull_up && position > std::max(0.0, extra) + pull_up) {
        can_search = false;
        set_spinner(true);
        sendReq(false);
    }
}

// can_search is left on with Hokm as the game, so the search button and drags still send real
// requests from here.
void pnl_Tables::demo(const std::string& items_json) {
    Panel::show();
    set_labels();
    current_state = game_Current::hokm;
    clear_rows();
    apply_items(net::jsonHelper::FromJson<hokm_tables_item>(items_json));
    set_spinner(false);
    can_search = true;
}

}  // namespace kestrelo

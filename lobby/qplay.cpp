/*
 * Runs quick play and the list of free games. A touch on quick play checks the chips, opens the
 * panel and sends the request; receive_data then follows the service's answers until the search
 * ends or a table opens. While a search runs, a repeating routine sends a small message, and hide
 * stops it together with the panel. The free-games list works the other way round: show only sends
 * the request, and the panel opens when show_items has the rows.
 */
#include "qplay.h"

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "net/request.h"

namespace kestrelo {

namespace {
// A body that cannot be read becomes an empty object, so the caller's fields keep their defaults.
net::Json body_of(const net::receive_Base& m) {
    return net::parse_object(m.data.value_or("")).value_or(net::Json::object());
}
}  // namespace

// --- free games --------------------------------------------------------------------------------------

void FreeGameItem::touch() {
    // A row with no hands or no start handler ignores the touch.
    if (start && hands > 0) start(hands);
}

// The five numbers are hands, winner's score, loser's score, winner's chips and loser's chips.
// Losses come as positive numbers and get their minus here: 7, 20, 10, 90, 50 shows +20 and -10
// points, +90 and -50 chips.
void FreeGameItem::init(int i, const QString& t, const std::array<int, 5>& n) {
    index = i;
    hands = n[0];
    chip_lose = n[4];
    const bool rtl = manager_->App_RightToLeft;
    title_.set_text(t);
    dast_.set_text(manager_->num2lang(n[0]) + manager_->tr_(messages::dast));
    winner_.set_text(manager_->tr_(messages::winner));
    lose_.set_text(manager_->tr_(messages::lose));
    score_.set_text(manager_->tr_(messages::score_));
    chip_.set_text(manager_->tr_(messages::coin_Big));
    winner_score_.set_text(manager_->num2lang("+" + QString::number(n[1])));
    loser_score_.set_text(manager_->num2lang("-" + QString::number(n[2])));
    winner_chip_.set_text(manager_->num2lang("+" + QString::number(n[3])));
    loser_chip_.set_text(manager_->num2lang("-" + QString::number(n[4])));
    for (ui::Text* x : {&title_, &dast_, &winner_, &lose_, &score_, &chip_, &winner_score_, &loser_score_, &winner_chip_, &loser_chip_})
        x->set_rtl(rtl);
}

FreeGames::FreeGames(QObject* parent) : Panel("free_games", QUrl("qrc:/Kestrelo/Lobby/FreeGamesView.qml"), parent) {}

void FreeGames::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_cancel_, &ui::Button::clicked, this, &FreeGames::btn_cancel_onclick);
}

// Does not open the panel: the spinner covers the screen until show_items has filled the rows,
// opened the panel and hidden it.
void FreeGames::show() {
    manager_->spinner_full_screen->show();
    btn_cancel_.caption()->set_text(manager_->tr_(messages::bikhial));
    rtl_tmp_set_offset({btn_cancel_.caption()}, manager_->app_language);
    txt_title_.set_text(manager_->tr_(messages::free_games));
    txt_title_.set_rtl(manager_->App_RightToLeft);
    const std::int64_t cc = manager_->get_cc();
    // The language number sent is never below 1, even when no language has been chosen.
    const int lang = std::max(1, static_cast<int>(manager_->app_language));
    manager_->send_message(net::Request().num("cc", cc).str("part", "fglist").num("lang", lang).open(), cc);
}

void FreeGames::show_items(const std::string& data) {
    std::vector<std::string> titles;
    std::vector<int> numbers;
    const net::Json j = net::parse_object(data).value_or(net::Json::object());
    net::field(j, "titles", titles);
    net::field(j, "items", numbers);
    // Each title needs five numbers, and only complete rows count: 3 titles with 12 numbers give
    // min(3, 12 / 5) = 2 rows, and the mismatch is logged.
    std::size_t count = std::min(titles.size(), numbers.size() / 5);
    if (count != titles.size() || numbers.size() != titles.size() * 5)
        engine::log_line("fglist: " + std::to_string(titles.size()) + " titles with " + std::to_string(numbers.size()) +
                         " numbers; showing " + std::to_string(count) + " whole rows");
    count = std::min(count, max_rows);
    for (auto* i : items_) i->deleteLater();
    items_.clear();
    for (std::size_t r = 0; r < count; ++r) {
        auto* item = new FreeGameItem(manager_, this);
        std::array<int, 5> n{};
        for (std::size_t k = 0; k < 5; ++k) n[k] = numbers[r * 5 + k];
        item->init(static_cast<int>(r), QString::fromStdString(titles[r]), n);
        // Rows take the handler as it stands now, so start_kind has to be set before the list
        // arrives.
        item->start = start_kind;
        items_.push_back(item);
    }
    emit rowsChanged();
    Panel::show();
    manager_->spinner_full_screen->hide();
}

// --- quick play --------------------------------------------------------------------------------------

QPlay::QPlay(QObject* parent) : Panel("pnl_qplay", QUrl("qrc:/Kestrelo/Lobby/QPlayView.qml"), parent) {}

// Either button and the free-games panel may be null, and what is missing is skipped. The
// free-games panel gets its manager here, so it needs no init of its own.
void QPlay::init(mysocket* manager, ui::Button* btn_qplay, ui::Button* btn_free, FreeGames* free_games) {
    manager_ = manager;
    free_games_ = free_games;
    btn_qplay_ = btn_qplay;
    connect(&btn_cancel_, &ui::Button::clicked, this, &QPlay::btn_cancel_OnClick);
    if (btn_qplay) {
        btn_qplay->set_active(true);
        connect(btn_qplay, &ui::Button::clicked, this, &QPlay::btn_qplay_OnClick);
    }
    if (btn_free) {
        btn_free->set_active(true);
        connect(btn_free, &ui::Button::clicked, this, &QPlay::btn_qplay_OnClick1);
    }
    if (free_games_) free_games_->init(manager);
}

void QPlay::set_labels() {
    if (app_language == manager_->app_language) return;
    app_language = manager_->app_language;
    txt_searching_.set_text(manager_->tr_(messages::finding_players));
    btn_cancel_.caption()->set_text(manager_->tr_(messages::bikhial));
    rtl_tmp_set_offset({btn_cancel_.caption()}, app_language);
    for (ui::Text* t : {&txt_searching_, &txt_count_}) t->set_rtl(manager_->App_RightToLeft);
}

void QPlay::count_set(int n) {
    txt_count_.set_text(manager_->num2lang(n) + " " + manager_->tr_(n == 1 ? messages::player : messages::players));
}

void QPlay::btn_qplay_OnClick() {
    // The open panel marks a search in progress, so a second touch sends no second request.
    if (shown()) return;  // already asking
    // 1. Quick play is played at the beginners' stake.
    if (manager_->coin < manager_->hz.get_entry_fee(0)) {
        notice(manager_->tr_(messages::not_enough_coins), 4);
        return;
    }
    // 2.
    set_labels();
    // There is nothing to cancel until the service confirms the search; answer 1 in receive_data
    // turns the button on.
    btn_cancel_.set_interactable(false);
    count_set(1);
    Panel::show();
    // 3. From the games list the only game with quick play is Hokm.
    const game_Current g = manager_->game_current == game_Current::none ? game_Current::hokm : manager_->game_current;
    const std::int64_t cc = manager_->get_cc();
    manager_->send_message(net::Request().num("cc", cc).str("game", game_name(g)).str("part", "qplay").open(), cc);
}

void QPlay::btn_qplay_OnClick1() {
    if (free_games_) free_games_->show();
}

void QPlay::btn_cancel_OnClick() {
    if (!shown() || !btn_cancel_.interactable()) return;
    // Turned off at once so that repeated touches send one cancel request. The panel stays open,
    // since closing it is left to receive_data or req_lose.
    btn_cancel_.set_interactable(false);
    const std::int64_t cc = manager_->get_cc();
    manager_->send_message(net::Request().num("cc", cc).str("game", "hokm").str("part", "qplay_cancel").open(), cc);
}

// Acts on the result code of an answer. Codes that end the search hide the panel first, which also
// stops the keep-alive, and only then show a notice or load the table. An unknown code, or the 0
// left by an unreadable body, changes nothing.
void QPlay::receive_data(const net::receive_Base& message) {
    const net::Json j = body_of(message);
    int res = 0, count = 0;
    net::field(j, "res", res);
    net::field(j, "count", count);
    switch (res) {
        case 1:
            btn_cancel_.set_interactable(true);
            keep_alive_start();
            break;
        case 3:
        case 5:
            hide();
            break;
        case 4:
            hide();
            notice(manager_->tr_(messages::not_enough_coins), 4);
            break;
        case 6:
            // The restart begins the wait anew, so the keep-alive message goes out only after a
            // full interval without such an answer.
            keep_alive_start();
            count_set(count);
            break;
        case 7:
            // The message itself opens the table: its part stays "qplay" for the table's snapshot.
            hide();
            manager_->theme_tbl = QString::fromLatin1(table_theme);
            // Loading runs on the manager's routines, apart from this panel's own, which is
            // already hidden.
            manager_->routines().start(manager_->game_scene_load(message, true));
            break;
        case 8:
            hide();
            notice(manager_->tr_(messages::qplay_inactive), 4);
            break;
        default:
            break;
    }
}

void QPlay::freegamelist(const net::receive_Base& message) {
    if (free_games_) free_games_->show_items(message.data.value_or(""));
}

void QPlay::req_lose() {
    hide();
    notice(manager_->tr_(messages::network_error_try_again), 3);
}

// Shows a search that is already running on the service: no chip check and no request, and cancel
// works at once because there is no confirmation to wait for.
void QPlay::call_in_sync() {
    set_labels();
    count_set(1);
    btn_cancel_.set_interactable(true);
    Panel::show();
    keep_alive_start();
}

// Leaves the keep-alive off, so nothing is sent while the sample is shown.
void QPlay::demo(int players) {
    set_labels();
    count_set(players);
    btn_cancel_.set_interactable(true);
    Panel::show();
}

// Close the panel through this method: Panel::hide alone would leave the keep-alive sending.
void QPlay::hide() {
    keep_alive_.stop();
    Panel::hide();
}

void QPlay::keep_alive_start() {
    // The earlier routine is stopped first, so at most one runs however often the answers restart
    // it.
    keep_alive_.stop();
    keep_alive_ = routines_.start(keep_alive());
}

// Waits before each message, the first included, and has no end of its own: it runs until
// keep_alive_ is stopped.
engine::Routine QPlay::keep_alive() {
    for (;;) {
        co_await engine::wait(keep_alive_seconds);
        const std::int64_t cc = manager_->get_cc();
        manager_->send_message(net::Request().num("cc", cc).str("part", "my_cc").open(), cc);
    }
}

// The busy mark is left alone: a lost request's notice comes while the reconnect shows it.
void QPlay::notice(const QString& text, double seconds) {
    manager_->message->show(text, message_box_buttons::none, false, false, seconds, message_Box::Callback{});
}

}  // namespace kestrelo

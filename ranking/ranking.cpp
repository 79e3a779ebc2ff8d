/*
 * Runs the ranking panel: it asks the server for the player's places, downloads the league lists
 * and shows them by tab, period and cup. ranking_call sends rank_1; its answer brings the places,
 * the league ends and the download numbers, and the RankC list that follows opens a tab. Finished
 * leagues go through previous_load, which uses the copy in memory, the one in the preferences, or
 * a rank_3 request and a RankP download. tab_1, tab_2 and tab_3 hold the choice the display
 * methods read. init_main must run before the panel is used.
 */
#include "ranking.h"

#include <QStringList>

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "net/http_res.h"
#include "net/request.h"

namespace kestrelo {

namespace {
// Also fixes how many row objects init_main makes: 3 top rows and 197 others.
constexpr std::size_t kRows = 200;  // at most this many players show per list

// Writes {500, 300} as "500,300". previous_from_preferences reads this text back with prize_list,
// so the separator must suit that reader.
QString joined(const std::vector<std::int64_t>& v) {
    QStringList parts;
    for (std::int64_t x : v) parts << QString::number(x);
    return parts.join(',');
}

// The period's list of the finished leagues.
const std::vector<std::int64_t>& prizes_of(const Ranking& r, int period) {
    // A period other than 1 or 2 means the day, which also covers -1, the value for none chosen.
    return period == 1 ? r.award_week : period == 2 ? r.award_month : r.award_day;
}
}  // namespace

Ranking::Ranking(QObject* parent) : Panel("ranking", QUrl("qrc:/Kestrelo/Ranking/RankingView.qml"), parent) {
    // A button's place in its group is its tab number: for the main tabs 0 is the previous league,
    // 1 the current one, 2 overall and 3 the glories. Reordering a group changes what its buttons
    // open.
    main_group_.buttons = {&btn_previous_league_, &btn_current_league_, &btn_overall_, &btn_glories_};
    period_group_.buttons = {&btn_daily_, &btn_weekly_, &btn_monthly_};
    cup_group_.buttons = {&btn_gold_, &btn_silver_, &btn_bronze_, &btn_cups_overall_};
    for (int i = 0; i < 4; ++i)
        connect(main_group_.buttons[static_cast<std::size_t>(i)], &ui::Button::clicked, this, [this, i] { main_tab(i); });
    for (int i = 0; i < 3; ++i)
        connect(period_group_.buttons[static_cast<std::size_t>(i)], &ui::Button::clicked, this, [this, i] { period_tab(i); });
    // Cups count from 1 to 4, unlike the other tabs; cup_tab takes the one off again to find the
    // button.
    for (int i = 0; i < 4; ++i)
        connect(cup_group_.buttons[static_cast<std::size_t>(i)], &ui::Button::clicked, this, [this, i] { cup_tab(i + 1); });
    connect(&btn_award_, &ui::Button::clicked, this, &Ranking::btn_award_onclick);
    connect(&btn_help_, &ui::Button::clicked, this, &Ranking::btn_help_onclick);
    connect(&btn_back_, &ui::Button::clicked, this, &Ranking::btn_back_onclick);
    btn_award_.set_active(false);
    txt_award_.set_active(false);
}

// The routines use this object after each wait, so none may be left to resume once it is gone.
Ranking::~Ranking() { routines_.stop_all(); }

// Call it once: the rows are appended, so a second call would double them.
void Ranking::init_main(mysocket* manager, ranking_Help* help) {
    manager_ = manager;
    help_ = help;
    // Made once: a list change only rewrites their texts and shows or hides them.
    for (std::size_t i = 0; i < 3; ++i) top_rows_.push_back(new Rank_item_top(this));
    for (std::size_t i = 3; i < kRows; ++i) {
        auto* r = new Rank_item_other(this);
        // Index 3 is rank 4. The number stays with the row, and set_rtl writes it as text.
        r->number = static_cast<int>(i + 1);
        other_rows_.push_back(r);
    }
}

// This getter and the three cup getters answer before init_main too, when there is no manager yet.
bool Ranking::right_to_left() const { return manager_ && manager_->App_RightToLeft; }
QString Ranking::cup_gold() const { return manager_ ? manager_->spr_cup_1 : QString(); }
QString Ranking::cup_silver() const { return manager_ ? manager_->spr_cup_2 : QString(); }
QString Ranking::cup_bronze() const { return manager_ ? manager_->spr_cup_3 : QString(); }

QString Ranking::digits(std::int64_t n) const { return manager_->num2lang(static_cast<qint64>(n)); }

// Rewrites the fixed texts for the current language. Callers run it when app_language_ differs
// from the manager's. The captions of the period buttons are set in main_tab instead, because they
// depend on the tab.
void Ranking::set_rtl() {
    const App_Language lang = manager_->app_language;
    const bool rtl = manager_->App_RightToLeft;
    txt_title_.set_text(messages::ranking[lang]);
    txt_title_.set_align(ui::Align::center);
    btn_previous_league_.caption()->set_text(messages::previous_league[lang]);
    btn_current_league_.caption()->set_text(messages::current_league[lang]);
    btn_overall_.caption()->set_text(messages::overall[lang]);
    btn_glories_.caption()->set_text(messages::glories[lang]);
    btn_cups_overall_.caption()->set_text(messages::overall[lang]);
    btn_award_.caption()->set_text(messages::award_receive[lang]);
    btn_help_.caption()->set_text(QStringLiteral("?"));
    btn_back_.caption()->set_text(messages::back[lang]);
    txt_my_rank_title_.set_text(messages::rank[lang]);
    txt_my_score_title_.set_text(messages::score_[lang]);
    for (ui::Text* t : {&txt_title_, &txt_my_rank_title_, &txt_my_rank_, &txt_my_score_title_, &txt_my_score_,
                        &txt_timer_, &txt_award_})
        t->set_rtl(rtl);
    rtl_tmp_set_offset({btn_previous_league_.caption(), btn_current_league_.caption(), btn_overall_.caption(),
                        btn_glories_.caption(), btn_cups_overall_.caption(), btn_award_.caption(), btn_back_.caption(),
                        btn_daily_.caption(), btn_weekly_.caption(), btn_monthly_.caption()},
                       lang);
    // The rank numbers are written nowhere else, as fill_rows leaves them alone, so a change of
    // numerals reaches them here.
    for (auto* r : other_rows_) r->rank()->set_text(digits(r->number));
    app_language_ = lang;
    emit laidOut();
}

// Shared by the user's opening, the countdown and the poll. The same cc goes into the request and
// along with it to send_message.
void Ranking::send_rank_1() {
    const std::int64_t cc = manager_->get_cc();
    manager_->send_message(net::Request().num("cc", cc).str("part", "rank_1").open(), cc);
}

void Ranking::ranking_call() {
    // Marks the next rank_1 answer as one the user asked for, which lets it open a closed panel.
    opening_ = true;
    manager_->spinner_full_screen->show();
    send_rank_1();
}

// The common way out of an error: the panel closes with its timers and download stopped, the
// spinner goes, and the message is shown last.
void Ranking::failed(const Text& text, bool locked) {
    close();
    manager_->spinner_full_screen->hide();
    manager_->message->show(manager_->tr_(text), message_box_buttons::none, locked, false, 4, message_Box::Callback{});
}

void Ranking::close() {
    countdown_stop();
    poll_.stop();
    download_.stop();
    // Left set, this would make the next opening look like a request from the countdown, and
    // rank_1 might then wait for a new league instead of downloading.
    call_ranking_in_timer = false;
    hide();
}

void Ranking::btn_back_onclick() { close(); }

void Ranking::rank_1(const net::receive_Base& m) {
    // The mark is used up before any return, so it counts for one answer.
    const bool asked = opening_;
    opening_ = false;
    // The countdown's asking again is the panel's own: once it is closed, its answers open nothing.
    if (!asked && !shown()) return;
    const ranking_1 r = net::parse_record<ranking_1>(m.data.value_or("")).value_or(ranking_1{});
    if (r.res == 2) {
        failed(messages::rank_updat, true);
        return;
    }
    // Both texts are read before a member changes, so an answer that does not read leaves the kept
    // places and ends as they were.
    const auto ranks = ranking::current_ranks(r.rank_score);
    const auto next = ranking::next_ends(r.r_t_next);
    if (!ranks || !next) {
        engine::log_line("rank_1: the places or the league ends do not read");
        failed(messages::network_error_try_again, false);
        return;
    }
    if (app_language_ != manager_->app_language) set_rtl();
    Panel::show();
    // The day's end is a time in milliseconds, compared with time_get by the countdown; the week
    // and month are plain numbers of days.
    day_time = next->day_ms;
    week_time = static_cast<int>(next->week_days);
    month_time = static_cast<int>(next->month_days);
    array_my_rank_score_current = *ranks;
    // After the countdown ran out, a higher index_p means the ended league is out. With
    // cdn_p_index at 41, an answer of 42 starts the download, while 41 again leads to the poll. An
    // ordinary opening downloads whatever the index.
    if (!call_ranking_in_timer || cdn_p_index < r.index_p) {
        cdn_rt_index = r.index_rt;
        cdn_p_index = r.index_p;
        poll_.stop();
        // An older download is dropped first, so its late reply cannot replace the list asked for
        // now.
        download_.stop();
        download_ = routines_.start(download_current(cdn_rt_index));
        return;
    }
    // The league that just ended is not published yet: ask again a little later, while the panel
    // stays open.
    poll_.stop();
    poll_ = routines_.start(poll_later());
}

// Waits and asks once. If the league is still not out, rank_1 starts this routine anew, so the
// repetition runs through the server's answers. The state is checked after the wait because the
// panel may have been closed meanwhile.
engine::Routine Ranking::poll_later() {
    co_await engine::wait(kPollSeconds);
    if (shown() && call_ranking_in_timer) send_rank_1();
}

engine::Routine Ranking::download_current(std::int64_t index) {
    const std::string path = "RankC" + std::to_string(index);
    const engine::HttpReply reply =
        co_await manager_->http().post_form((manager_->https_server_address + QString::fromStdString(path)).toStdString(), {});
    // The reply is handled in a plain method that takes the index and the reply, so it can be
    // called without a download.
    current_reply(index, reply);
}

// Checks the reply from the outside in: connection, record, result code, then the list's sizes.
// Nothing on show is replaced until the last of these passes.
void Ranking::current_reply(std::int64_t index, const engine::HttpReply& reply) {
    const std::string path = "RankC" + std::to_string(index);
    // An empty body is treated as a connection failure, though only a real one has an error text
    // to log.
    if (reply.network_error || reply.body.empty()) {
        if (reply.network_error) engine::log_line(path + ": " + reply.error);
        failed(messages::network_error_try_again, false);
        return;
    }
    const auto res = net::parse_record<net::http_res>(reply.body);
    if (!res) {
        engine::log_line(std::string(messages::receive_bad_json) + " (" + path + ")");
        failed(messages::network_error_try_again, false);
        return;
    }
    switch (res->res) {
        case 0: break;
        case 1: failed(messages::server_error_try_later, false); return;
        case 2: failed(messages::rank_updat, false); return;
        // An unknown code has no message: it just takes the spinner away and leaves the panel as
        // it is.
        default: manager_->spinner_full_screen->hide(); return;
    }
    auto list = ranking::current_list(res->data);
    if (!list) {
        engine::log_line(path + ": the list's sizes do not add up");
        failed(messages::network_error_try_again, false);
        return;
    }
    current_arrived(std::move(*list));
}

void Ranking::current_arrived(ranking::CurrentList list) {
    if (app_language_ != manager_->app_language) set_rtl();
    Panel::show();
    // Set before the tab is chosen, since show_current returns early without a list.
    items_current = std::move(list);
    // No period chosen, which period_tab turns into the day.
    tab_2 = -1;
    // If the countdown led here, a day's league has just ended and the panel goes to the finished
    // leagues; otherwise it opens on the current one.
    if (call_ranking_in_timer) {
        call_ranking_in_timer = false;
        main_tab(0);
    } else {
        main_tab(1);
    }
}

// Switches the main tab and then hands over to period_tab, which loads the data. tab_1 is set
// first because period_tab and the displays behind it read it.
void Ranking::main_tab(int tab) {
    if (tab < 0 || tab > 3) return;
    tab_1 = tab;
    main_group_.select(tab);
    const App_Language lang = manager_->app_language;
    const bool glory = tab == 3;
    btn_daily_.caption()->set_text((glory ? messages::daily_league : messages::daily)[lang]);
    btn_weekly_.caption()->set_text((glory ? messages::weekly_league : messages::weekly)[lang]);
    btn_monthly_.caption()->set_text((glory ? messages::monthly_league : messages::monthly)[lang]);
    // The countdown and its text belong to the current league alone.
    if (tab != 1) countdown_stop();
    // Prizes are offered on the previous league alone. Coming back to it runs prize_button again,
    // which decides whether to show the button.
    if (tab != 0) {
        btn_award_.set_active(false);
        txt_award_.set_active(false);
    }
    if (tab == 2) {
        pnl_periods_.set_active(false);
        pnl_cups_.set_active(false);
        // Overall has no periods; its players are the fourth section of the current list, index 3.
        show_current(3);
        return;
    }
    pnl_periods_.set_active(true);
    pnl_cups_.set_active(glory);
    // The period carries over between tabs: with monthly chosen, the next tab that has periods
    // opens on monthly too.
    period_tab(tab_2);
}

// Above 2 is ignored, while a negative period means the day. Tab 1 shows what is already
// downloaded; the previous league and the glories share the finished lists.
void Ranking::period_tab(int period) {
    if (period > 2) return;
    tab_2 = period < 0 ? 0 : period;
    period_group_.select(tab_2);
    if (tab_1 == 1)
        show_current(tab_2);
    else
        previous_load();
}

void Ranking::cup_tab(int cup) {
    if (cup < 1 || cup > 4) return;
    tab_3 = cup;
    cup_group_.select(cup - 1);
    previous_load();
}

// The seven places are a rank and score pair for day, week and month, then the overall rank. The
// week, period 1, reads indexes 2 and 3; overall, period 3, reads the rank at 6 and takes the
// score from the manager.
void Ranking::show_current(int period) {
    if (!items_current || array_my_rank_score_current.size() != ranking::kCurrentRanks) return;
    const auto& my = array_my_rank_score_current;
    const auto p = static_cast<std::size_t>(period);
    if (period < 3) {
        txt_my_rank_.set_text(digits(my[p * 2]));
        txt_my_score_.set_text(digits(my[p * 2 + 1]));
    } else {
        txt_my_rank_.set_text(digits(my[6]));
        txt_my_score_.set_text(digits(manager_->hokm_score));
    }
    if (period == 0) {
        countdown_start();
    } else if (period < 3) {
        const int days = period == 1 ? week_time : month_time;
        // A week or month with no whole day left ends with the current day, so it shows the day's
        // clock.
        if (days <= 0) {
            countdown_start();
        } else {
            countdown_stop();
            // Below 2 takes the singular, so 1 gives "day" and 5 gives "days".
            txt_timer_.set_text(digits(days) + " " + manager_->tr_(days < 2 ? messages::day : messages::days));
        }
    }
    fill_rows((*items_current)[p], true, true);
    manager_->spinner_full_screen->hide();
}

void Ranking::countdown_start() {
    // One countdown runs at a time; two would both write the timer and both ask the server at the
    // end.
    countdown_.stop();
    countdown_ = routines_.start(countdown());
}

void Ranking::countdown_stop() {
    countdown_.stop();
    txt_timer_.set_text({});
    txt_timer_.set_align(ui::Align::center);
}

// Rewrites the remaining time once a second. It reads day_time afresh on each turn, so an end
// brought by a later rank_1 counts without a restart.
engine::Routine Ranking::countdown() {
    for (;;) {
        const qint64 remaining = day_time - manager_->time_get();
        // Below a second the clock would read 00:00:00, so it is cleared and the places are asked
        // for again. The flag is set before the request so that rank_1 knows who asked, and
        // returning here keeps it to one request.
        if (remaining < 1000) {
            txt_timer_.set_text({});
            call_ranking_in_timer = true;
            send_rank_1();
            co_return;
        }
        // With 3,725,000 ms left, hours is 1 and rest 125,000, which gives 2 minutes and 5
        // seconds: 01:02:05. The hours are not wrapped at 24.
        const qint64 hours = remaining / 3'600'000, rest = remaining % 3'600'000;
        auto two = [](qint64 n) { return QString::number(n).rightJustified(2, '0'); };
        txt_timer_.set_text(manager_->num2lang(two(hours) + ":" + two(rest / 60'000) + ":" + two(rest % 60'000 / 1000)));
        txt_timer_.set_align(ui::Align::left);
        co_await engine::wait(1);
    }
}

// Finds the finished leagues for the previous league, the glories and the prize help. Data at hand
// is displayed at once; otherwise rank_3 is asked and the display follows its download.
void Ranking::previous_load() {
    manager_->spinner_full_screen->show();
    // The prize on show may be another period's or an older list's; the display offers it again.
    btn_award_.set_active(false);
    txt_award_.set_active(false);
    auto ask = [this] {
        const std::int64_t cc = manager_->get_cc();
        manager_->send_message(net::Request().num("cc", cc).str("part", "rank_3").open(), cc);
    };
    // The stored number tells which finished league the copy belongs to. If it is not the one
    // rank_1 announced, neither the preferences nor the list in memory is used.
    if (manager_->prefs().get_string(pref::cdnpindex) != QString::number(cdn_p_index)) {
        ask();
        return;
    }
    // A stored copy that no longer reads (damaged, or from a client that kept a broken one) is
    // fetched again rather than shown.
    if (!items_previous && !previous_from_preferences()) {
        ask();
        return;
    }
    previous_display();
}

// Reads all five texts into locals and assigns them only if every one is good, so lists, places
// and prizes of different leagues do not mix.
bool Ranking::previous_from_preferences() {
    auto& p = manager_->prefs();
    auto list = ranking::previous_list(p.get_string(pref::rankpcont).toStdString());
    auto ranks = ranking::previous_ranks(p.get_string(pref::rankprs).toStdString());
    auto day = ranking::prize_list(p.get_string(pref::a_day).toStdString());
    auto week = ranking::prize_list(p.get_string(pref::a_week).toStdString());
    auto month = ranking::prize_list(p.get_string(pref::a_month).toStdString());
    if (!list || !ranks || !day || !week || !month) {
        engine::log_line("ranking: the stored finished leagues do not read; fetching them again");
        return false;
    }
    items_previous = std::move(*list);
    array_my_rank_score_previous = std::move(*ranks);
    award_day = std::move(*day);
    award_week = std::move(*week);
    award_month = std::move(*month);
    return true;
}

void Ranking::rank_3(const net::receive_Base& m) {
    // The user may have closed the panel while the answer was on its way; it then starts no
    // download.
    if (!shown()) {
        manager_->spinner_full_screen->hide();
        return;
    }
    const ranking_3 r = net::parse_record<ranking_3>(m.data.value_or("")).value_or(ranking_3{});
    if (r.res == 2) {
        failed(messages::rank_updat, true);
        return;
    }
    // The places are checked before the download is spent on them, but the raw text is passed on
    // because previous_reply stores it as it came.
    if (!ranking::previous_ranks(r.rank_score)) {
        engine::log_line("rank_3: the places do not read");
        failed(messages::network_error_try_again, false);
        return;
    }
    download_.stop();
    download_ = routines_.start(download_previous(cdn_p_index, r.rank_score));
}

// The text is taken by value: the routine keeps its own copy across the wait, while the record it
// came from ends with rank_3.
engine::Routine Ranking::download_previous(std::int64_t index, std::string raw_rank_score) {
    const std::string path = "RankP" + std::to_string(index);
    const engine::HttpReply reply =
        co_await manager_->http().post_form((manager_->https_server_address + QString::fromStdString(path)).toStdString(), {});
    previous_reply(index, raw_rank_score, reply);
}

// Stores and shows a downloaded set of finished leagues. It passes the same checks as
// current_reply, and the preferences are written after everything has been read, so a bad reply
// does not overwrite the stored copy.
void Ranking::previous_reply(std::int64_t index, const std::string& raw_rank_score, const engine::HttpReply& reply) {
    const std::string path = "RankP" + std::to_string(index);
    if (reply.network_error || reply.body.empty()) {
        if (reply.network_error) engine::log_line(path + ": " + reply.error);
        failed(messages::network_error_try_again, false);
        return;
    }
    const auto res = net::parse_record<ranking_4>(reply.body);
    if (!res) {
        engine::log_line(std::string(messages::receive_bad_json) + " (" + path + ")");
        failed(messages::network_error_try_again, false);
        return;
    }
    switch (res->res) {
        case 0: break;
        case 1: failed(messages::server_error_try_later, false); return;
        case 2: failed(messages::rank_updat, false); return;
        default: manager_->spinner_full_screen->hide(); return;
    }
    auto list = ranking::previous_list(res->data);
    auto ranks = ranking::previous_ranks(raw_rank_score);
    auto day = ranking::prize_list(res->award_day);
    auto week = ranking::prize_list(res->award_week);
    auto month = ranking::prize_list(res->award_month);
    if (!list || !ranks || !day || !week || !month) {
        engine::log_line(path + ": the list's sizes or the prizes do not add up");
        failed(messages::network_error_try_again, false);
        return;
    }
    auto& p = manager_->prefs();
    p.set_string(pref::rankprs, QString::fromStdString(raw_rank_score));
    p.set_string(pref::rankpcont, QString::fromStdString(res->data));
    // previous_load compares this number before it uses the copy, so it must be written along with
    // the texts.
    p.set_string(pref::cdnpindex, QString::number(index));
    p.set_string(pref::a_day, joined(*day));
    p.set_string(pref::a_week, joined(*week));
    p.set_string(pref::a_month, joined(*month));
    // A new league brings new prizes, so the marks for day, week and month taken are cleared.
    for (int i = 0; i < 3; ++i) p.set_int(QString::fromLatin1(pref::a_get) + QString::number(i), 0);
    p.flush();
    items_previous = std::move(*list);
    array_my_rank_score_previous = std::move(*ranks);
    award_day = std::move(*day);
    award_week = std::move(*week);
    award_month = std::move(*month);
    previous_display();
}

void Ranking::previous_display() {
    // The help wants the prize lists, not the rows. The mark is cleared at once so that the next
    // load displays the table again.
    if (help_touch) {
        help_touch = false;
        // The lists may be new: the prize under the table is the new league's.
        if (tab_1 == 0) prize_button(std::max(tab_2, 0));
        help_->show(award_day, award_week, award_month);
        manager_->spinner_full_screen->hide();
        return;
    }
    if (!items_previous || array_my_rank_score_previous.size() != ranking::kPreviousRanks) {
        manager_->spinner_full_screen->hide();
        return;
    }
    // No cup chosen yet: gold becomes the choice, on its button as well.
    if (tab_3 == -1) {
        tab_3 = 1;
        cup_group_.select(0);
    }
    const auto period = static_cast<std::size_t>(std::max(tab_2, 0));
    const auto cup = static_cast<std::size_t>(tab_3 - 1);
    const auto& my = array_my_rank_score_previous;
    // The previous league in week 1 uses section 1, rank 2 and score 3. The glories follow behind:
    // monthly silver, period 2 and cup 1, uses section 3 + 8 + 1 = 12, rank 6 + 8 + 1 = 15 and
    // score 18 + 6 + 1 = 25.
    std::size_t section = 0, rank_at = 0;
    std::optional<std::size_t> score_at;
    if (tab_1 == 0) {
        section = period;
        rank_at = period * 2;
        score_at = period * 2 + 1;
    } else {
        section = 3 + period * 4 + cup;
        rank_at = 6 + period * 4 + cup;
        // Overall, cup index 3, has no score of the player's own, so that text stays empty. That
        // makes 6 + 12 + 9 = 27 numbers.
        if (cup < 3) score_at = 18 + period * 3 + cup;
    }
    txt_my_rank_.set_text(digits(my[rank_at]));
    txt_my_score_.set_text(score_at ? digits(my[*score_at]) : QString());
    if (tab_1 == 0) prize_button(static_cast<int>(period));
    // Overall glories rank by cups, so their rows get cup pictures and no scores; the three single
    // cups get number pictures and scores.
    const bool overall_cups = tab_1 == 3 && tab_3 == 4;
    fill_rows((*items_previous)[section], tab_1 == 0 || overall_cups, !overall_cups);
    manager_->spinner_full_screen->hide();
}

// Offers the prize for the player's place unless it was taken. Places count from 1: with prizes
// 500, 300 and 100, place 2 offers 300 and place 4 hides the button. Place 0, also used when no
// places are loaded, offers nothing.
void Ranking::prize_button(int period) {
    const auto& prizes = prizes_of(*this, period);
    const std::int64_t r = array_my_rank_score_previous.size() == ranking::kPreviousRanks
                               ? array_my_rank_score_previous[static_cast<std::size_t>(period) * 2]
                               : 0;
    const bool taken = manager_->prefs().get_int(QString::fromLatin1(pref::a_get) + QString::number(period), 0) == 1;
    const bool shown = !taken && r > 0 && static_cast<std::int64_t>(prizes.size()) >= r;
    btn_award_.set_active(shown);
    txt_award_.set_active(shown);
    if (shown) txt_award_.set_text(digits(prizes[static_cast<std::size_t>(r - 1)]));
}

void Ranking::btn_award_onclick() {
    // An active button means prize_button found a place within the prize list, so the places read
    // below are loaded.
    if (!btn_award_.active() || tab_1 != 0) return;
    const int period = std::max(tab_2, 0);
    const std::int64_t r = array_my_rank_score_previous[static_cast<std::size_t>(period) * 2];
    // Remembered because the user may change the period before the answer comes, and the right
    // prize has to be marked.
    award_period_ = period;
    manager_->spinner_full_screen->show();
    const std::int64_t cc = manager_->get_cc();
    // The server gets the place counted from 0, so place 1 goes out as rank 0.
    manager_->send_message(
        net::Request().num("cc", cc).str("part", "get_award").num("index", period).num("rank", r - 1).open(), cc);
}

void Ranking::award_res(const net::receive_Base& m) {
    const get_award_res r = net::parse_record<get_award_res>(m.data.value_or("")).value_or(get_award_res{});
    auto say = [this](const QString& text) {
        manager_->message->show(text, message_box_buttons::ok, true, false, 0, message_Box::Callback{});
    };
    switch (r.res) {
        case 0:
            say(manager_->tr_(messages::get_award).replace("{0}", digits(r.award)));
            manager_->coin_set(r.award);
            break;
        case 1: say(manager_->tr_(messages::get_award_expire)); break;
        case 2: say(manager_->tr_(messages::get_award_before)); break;
        default: break;
    }
    // Whatever the answer, this prize is not offered again until the next list.
    manager_->spinner_full_screen->hide();
    // Uses the period of the request, or the one on show if no request was noted.
    const int period = award_period_ >= 0 ? award_period_ : std::max(tab_2, 0);
    award_period_ = -1;
    manager_->prefs().set_int(QString::fromLatin1(pref::a_get) + QString::number(period), 1);
    manager_->prefs().flush();
    btn_award_.set_active(false);
    txt_award_.set_active(false);
}

// Goes through previous_load so that the prize lists are there first; previous_display then opens
// the help instead of the table. That may take a request and a download.
void Ranking::btn_help_onclick() {
    help_touch = true;
    previous_load();
}

// Writes the entries into the fixed rows, in the list's order, and hides the rows left over. With
// 2 entries the third top row and the 197 others go inactive; entries past 200 are not shown.
void Ranking::fill_rows(const ranking::Section& entries, bool cup_pictures, bool scores) {
    const std::size_t n = std::min(entries.size(), kRows);
    auto fill = [&](Rank_item& row, const ranking::Entry& e) {
        row.name()->set_text(QString::fromStdString(e.name));
        row.level()->set_text(manager_->num2lang(mysocket::card_level(static_cast<int>(e.level))));
        // The text is cleared when there is no score, as the row may still hold one from the list
        // before.
        row.score()->set_text(scores && e.score ? digits(*e.score) : QString());
        row.set_active(true);
    };
    const std::array<QString, 3> cups{manager_->spr_cup_1, manager_->spr_cup_2, manager_->spr_cup_3};
    const std::array<QString, 3> numbers{manager_->spr_num_1, manager_->spr_num_2, manager_->spr_num_3};
    for (std::size_t i = 0; i < top_rows_.size(); ++i) {
        if (i >= n) {
            top_rows_[i]->set_active(false);
            continue;
        }
        top_rows_[i]->image()->set_source(cup_pictures ? cups[i] : numbers[i]);
        fill(*top_rows_[i], entries[i]);
    }
    for (std::size_t i = 0; i < other_rows_.size(); ++i) {
        // The first of these rows, rank 4, takes the entry at index 3, after the three top rows.
        const std::size_t at = i + 3;
        if (at >= n) {
            other_rows_[i]->set_active(false);
            continue;
        }
        fill(*other_rows_[i], entries[at]);
    }
}

}  // namespace kestrelo

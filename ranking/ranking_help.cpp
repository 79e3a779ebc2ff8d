/*
 * Fills the prize help panel: show() takes three prize lists, and period() turns the chosen one
 * into rows that QML gets through rows(). Rows are kept between periods and dropped when OK closes
 * the panel. init() has to come before show(), which uses the manager unchecked.
 */
#include "ranking_help.h"

#include <QQmlEngine>

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

ranking_Help::ranking_Help(QObject* parent)
    : Panel("pnl_ranking_help", QUrl("qrc:/Kestrelo/Ranking/RankingHelpView.qml"), parent) {
    // The order matters: a button's place here is the number given to period() and the index into
    // prizes_.
    periods_.buttons = {&btn_daily_, &btn_weekly_, &btn_monthly_};
    connect(&btn_daily_, &ui::Button::clicked, this, [this] { period(0); });
    connect(&btn_weekly_, &ui::Button::clicked, this, [this] { period(1); });
    connect(&btn_monthly_, &ui::Button::clicked, this, [this] { period(2); });
    connect(&btn_ok_, &ui::Button::clicked, this, &ranking_Help::btn_ok_onclick);
}

void ranking_Help::init(mysocket* manager) { manager_ = manager; }

// The view may read this before init(), so a missing manager gives false.
bool ranking_Help::right_to_left() const { return manager_ && manager_->App_RightToLeft; }

void ranking_Help::set_rtl() {
    const App_Language lang = manager_->app_language;
    txt_help_.set_text(messages::ranking_help[lang]);
    txt_help_.set_rtl(manager_->App_RightToLeft);
    rtl_set({&txt_help_}, manager_->App_RightToLeft);
    btn_daily_.caption()->set_text(messages::daily_league[lang]);
    btn_weekly_.caption()->set_text(messages::weekly_league[lang]);
    btn_monthly_.caption()->set_text(messages::monthly_league[lang]);
    btn_ok_.caption()->set_text(messages::basheh[lang]);
    rtl_tmp_set_offset({btn_daily_.caption(), btn_weekly_.caption(), btn_monthly_.caption(), btn_ok_.caption()}, lang);
    app_language_ = lang;
    emit laidOut();
}

void ranking_Help::show(std::vector<std::int64_t> day, std::vector<std::int64_t> week, std::vector<std::int64_t> month) {
    if (app_language_ != manager_->app_language) set_rtl();
    // Stored before period(0), which reads the list from here.
    prizes_ = {std::move(day), std::move(week), std::move(month)};
    Panel::show();
    period(0);
}

void ranking_Help::period(int p) {
    if (p < 0 || p > 2) return;
    periods_.select(p);
    const auto& list = prizes_[static_cast<std::size_t>(p)];
    // Rows are made when first needed and reused; exactly one shows per prize.
    while (rows_.size() < list.size()) {
        rows_.push_back(std::make_unique<Prize_item>());
        // A unique_ptr owns the row, so QML's garbage collector must not delete it too.
        QQmlEngine::setObjectOwnership(rows_.back().get(), QQmlEngine::CppOwnership);
    }
    // Goes over all rows, not just the list: after 10 prizes, a list of 5 switches off rows 5 to
    // 9.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Prize_item& r = *rows_[i];
        r.set_active(i < list.size());
        if (i >= list.size()) continue;
        // Indexes 0 to 2 show a cup; index 3 shows the number 4.
        const bool cup = i < 3;
        r.cup()->set_active(cup);
        if (cup) r.cup()->set_source(i == 0 ? manager_->spr_cup_1 : i == 1 ? manager_->spr_cup_2 : manager_->spr_cup_3);
        r.rank()->set_active(!cup);
        r.rank()->set_text(manager_->num2lang(static_cast<qint64>(i + 1)));
        r.amount()->set_text(manager_->num2lang(list[i]));
    }
    // Set before the signal, because rows() uses it to cut off spare rows.
    shown_ = list.size();
    emit rowsChanged();
}

QList<QObject*> ranking_Help::rows() const {
    QList<QObject*> out;
    for (std::size_t i = 0; i < shown_ && i < rows_.size(); ++i) out << rows_[i].get();
    return out;
}

void ranking_Help::btn_ok_onclick() {
    hide();
    // The view lets go of the rows before they go.
    shown_ = 0;
    emit rowsChanged();
    rows_.clear();
}

}  // namespace kestrelo

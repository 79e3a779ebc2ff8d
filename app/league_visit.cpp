/*
 * Walks the profile and ranking panels as a state machine that frame() advances. Each step waits
 * until its panel is ready and the full-screen spinner is gone, reads what it needs, sets off the
 * next request and restarts the wait. What is gathered goes into one log line through finish(),
 * which also closes the panels and returns to idle. Until start() has run, frame() does nothing.
 */
#include "league_visit.h"

#include "accounts/accounts.h"
#include "client_app.h"
#include "core/message_box.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "ranking/ranking_panels.h"

namespace kestrelo {

namespace {
constexpr double kStepSeconds = 60;  // a step that takes longer is reported, and the visit ends
}

void LeagueVisit::start() {
    Accounts* a = Accounts::of(app_.scene());
    // Without either controller the step stays idle, so running() is still false after start() and
    // frame() will not report an end.
    if (!a || !RankingPanels::of(app_.scene())) return;
    wins_ = rank_ = top_ = QString();
    waited_ = 0;
    step_ = Step::profile;
    // A notice left on screen would be taken for a refusal by the current-league step.
    app_.core().message->hide();
    a->pnl_menu.show();
    a->pnl_menu.account()->click();
}

bool LeagueVisit::waited(double dt, const char* what) {
    // Sums frame times for the present step: at 30 frames a second the limit comes after about
    // 1800 calls. True means finish() has already run, so frame() can return the result as its
    // own.
    waited_ += dt;
    if (waited_ < kStepSeconds) return false;
    finish(QStringLiteral("leagues: no answer for the ") + QString::fromLatin1(what));
    return true;
}

void LeagueVisit::finish(const QString& line) {
    engine::log_line(line.toStdString());
    step_ = Step::idle;
    if (auto* r = RankingPanels::of(app_.scene())) r->ranking.btn_back_onclick();
    if (auto* a = Accounts::of(app_.scene())) a->pnl_account.hide();
}

bool LeagueVisit::frame(double dt) {
    if (step_ == Step::idle) return false;
    mysocket& core = app_.core();
    Account& account = Accounts::of(app_.scene())->pnl_account;
    Ranking& ranking = RankingPanels::of(app_.scene())->ranking;
    const bool busy = core.spinner_full_screen->shown();
    switch (step_) {
        case Step::idle: return false;
        case Step::profile:
            if (!account.shown() || busy) return waited(dt, "profile");
            // Index 3 needs at least four values; with fewer, "?" is logged and the visit goes on.
            wins_ = account.main_values.size() > 3 ? QString::number(account.main_values[3]) : QStringLiteral("?");
            account.hide();
            step_ = Step::current;
            waited_ = 0;
            core.ranking_call();
            return false;
        case Step::current:
            if (!ranking.shown() || ranking.tab_1 != 1 || busy) {
                // A refusal closes the panel with a notice.
                if (!busy && core.message->shown() && !ranking.shown()) {
                    finish("leagues: the rankings said " + core.message->text()->text());
                    return true;
                }
                return waited(dt, "current league");
            }
            rank_ = ranking.my_rank()->text();
            step_ = Step::previous;
            waited_ = 0;
            ranking.main_tab(0);
            return false;
        case Step::previous:
            // A closed panel is not waited for: it falls to the next test, which logs the notice
            // and ends the visit.
            if (busy || (ranking.shown() && !ranking.items_previous)) return waited(dt, "previous league");
            if (!ranking.shown()) {
                finish("leagues: the finished leagues said " + core.message->text()->text());
                return true;
            }
            top_ = ranking.top_rows()[0]->active() ? ranking.top_rows()[0]->name()->text() : QStringLiteral("-");
            if (!ranking.award()->active()) {
                finish("leagues: wins " + wins_ + " rank " + rank_ + " previous top " + top_ + " prize none");
                return true;
            }
            step_ = Step::prize;
            waited_ = 0;
            ranking.btn_award_onclick();
            return false;
        case Step::prize: {
            // An award still active means the claim has had no effect yet.
            if (busy || ranking.award()->active()) return waited(dt, "prize");
            const QString said = core.message->text()->text();
            // The notice is compared with the two messages as core.tr_ gives them, so the match
            // depends on both coming from the same texts.
            const QString outcome = said == core.tr_(messages::get_award_before)   ? QStringLiteral("taken")
                                    : said == core.tr_(messages::get_award_expire) ? QStringLiteral("over")
                                                                                    : "paid (chips " + QString::number(core.coin) + ")";
            core.message->hide();
            finish("leagues: wins " + wins_ + " rank " + rank_ + " previous top " + top_ + " prize " + outcome);
            return true;
        }
    }
    return false;
}

}  // namespace kestrelo

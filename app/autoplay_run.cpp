/*
 * Plays a set number of games unattended, driven by two hooks in the late phase of each frame. One
 * hook advances the playing session, counts finished games and, if asked, runs a league visit
 * after each before the next game or the end. The other changes the theme of each table once.
 * Without a given sign-in, the run makes a member of its own when credentials are asked for.
 */
#include "autoplay_run.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include "accounts/accounts.h"
#include "appearance/appearance.h"
#include "core/message_box.h"
#include "client_app.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "league_visit.h"
#include "lobby/lobby.h"
#include "table/autoplay.h"

namespace kestrelo {

AutoplayRun::AutoplayRun(ClientApp& app, int games, bool sign_in_given, bool visit_leagues) : games_(games) {
    if (visit_leagues) visit_ = std::make_unique<LeagueVisit>(app);
    if (!sign_in_given) {
        Accounts::of(app.scene())->sign_in_when_asked([&app]() -> Accounts::Credentials {
            // The password lives only in this run's memory; the device keeps its session after.
            const QString password = QString::number(QRandomGenerator::system()->generate64(), 36).left(16);
            const QString email = app.make_embedded_member(password);
            if (email.isEmpty()) {
                engine::log_line("autoplay: this device has no account; give one with --sign-in EMAIL");
                return std::nullopt;
            }
            return std::pair{email, password};
        });
    }
    Lobby* lobby = Lobby::of(app.scene());
    session_ = std::make_unique<autoplay_session>(
        app.core(), [lobby] { return lobby->pnl_qplay.shown(); }, [lobby] { lobby->pnl_qplay.btn_qplay_OnClick(); },
        QRandomGenerator::system()->generate64());
    // The hooks keep using this object and app, so app must outlive the run.
    hook_ = app.loop().on_frame(engine::Loop::Phase::late, [this, &app](double dt) {
        if (visit_ && visit_->running()) {
            // The visit after the last game also decides when to stop. With games_ at 2, the first
            // visit ends with finished_ at 1 and play goes on.
            if (visit_->frame(dt) && finished_ >= games_) quit();
            return;
        }
        if (visit_pending_) {
            // The look waits for the lobby: the table closes a little after its game.
            if (app.core().game_current_class || app.core().spinner_full_screen->shown()) return;
            visit_pending_ = false;
            visit_->start();
            // A visit that is not running after start() would never reach the test above, so the
            // end is checked here too.
            if (!visit_->running() && finished_ >= games_) quit();
            return;
        }
        const auto result = session_->frame(dt);
        if (!result) return;
        engine::log_line(result->line().toStdString());
        ++finished_;
        // Puts off quitting, so that the last game gets its visit as well.
        if (visit_) {
            visit_pending_ = true;
            return;
        }
        if (finished_ >= games_) quit();
    });
    theme_hook_ = app.loop().on_frame(engine::Loop::Phase::late, [this, &app](double dt) { theme_step(app, dt); });
}

void AutoplayRun::quit() {
    engine::log_line("autoplay: " + std::to_string(finished_) + " games played");
    // Only asks the event loop to end; control still returns to the frame hook.
    QCoreApplication::quit();
}

// Defined where LeagueVisit and autoplay_session are complete types, which unique_ptr needs to
// delete them.
AutoplayRun::~AutoplayRun() = default;

void AutoplayRun::theme_step(ClientApp& app, double dt) {
    Appearance* a = Appearance::of(app.scene());
    Theme* t = a ? a->theme() : nullptr;
    if (!t || t == themed_) return;
    // A few seconds after sitting down: another cloth, centre cloth and back, saved.
    if ((theme_wait_ += dt) < 4) return;
    theme_wait_ = 0;
    // Remembered so that the same theme object is not changed again on later frames.
    themed_ = t;
    t->show();
    if (app.core().message && app.core().message->shown()) app.core().message->hide();  // the first-time tip
    auto* r = QRandomGenerator::system();
    t->theme_table()->sldr_main()->move(static_cast<int>(r->bounded(Theme_table::main_length)));
    // Flips only when the drawn 0 or 1 differs from the present state.
    if (r->bounded(2) != t->theme_table()->runner_enable) t->theme_table()->tgl_runner()->flip();
    t->theme_table()->sldr_runner()->move(static_cast<int>(r->bounded(Theme_table::runner_length)));
    t->theme_back_card()->sldr()->move(static_cast<int>(r->bounded(Theme_back_card::length)));
    t->btn_ok_OnClick();
    engine::log_line("autoplay: theme saved");
}

}  // namespace kestrelo

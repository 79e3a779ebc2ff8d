/*
 * Probes a configured URL and, once it answers, hides the panel and starts the continuation passed
 * to check. On a network error it reveals the retry and quit controls instead, and a retry runs
 * the same probe with the same continuation. init must come first, since the other methods use the
 * manager.
 */
#include "net_check.h"

#include "engine/log.h"
#include "layout.h"
#include "messages.h"
#include "mysocket.h"
#include "spinner.h"

namespace kestrelo {

net_Check::net_Check(QObject* parent) : Panel("net_check", QUrl("qrc:/Kestrelo/Core/NetCheckView.qml"), parent) {}

void net_Check::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_try_again_, &ui::Button::clicked, this, &net_Check::btn_try_again_onclick);
    connect(&btn_quit_, &ui::Button::clicked, this, &net_Check::btn_quit_onclick);
}

void net_Check::set_rtl() {
    const App_Language lang = manager_->app_language;
    btn_try_again_.caption()->set_text(messages::try_again[lang]);
    btn_quit_.caption()->set_text(messages::quit[lang]);
    txt_msg_.set_text(messages::network_not_available[lang]);
    txt_msg_.set_rtl(manager_->App_RightToLeft);
    rtl_tmp_set_offset({btn_try_again_.caption(), btn_quit_.caption()}, lang);
    app_language = lang;
}

void net_Check::check(Next function_next) {
    // The language starts as none, so the first check fills in the texts; later ones do so only
    // after a language change.
    if (app_language != manager_->app_language) set_rtl();
    pnl_ui_GO_.set_active(false);
    show();
    func_next = std::move(function_next);
    // Stops a probe still under way, so two cannot both run the continuation.
    probe_.stop();
    probe_ = routines_.start(ccc());
}

engine::Routine net_Check::ccc() {
    manager_->spinner_full_screen->show();
    pnl_ui_GO_.set_active(false);
    const auto reply = co_await manager_->http().post_form(manager_->settings().probe_url.toStdString(), {});
    // Only a network error counts as failure; an HTTP error status still shows that the network
    // answers.
    if (reply.network_error) {
        engine::log_line("network check: " + reply.error);
        manager_->spinner_full_screen->hide();
        pnl_ui_GO_.set_active(true);
        co_return;
    }
    hide();
    result = true;
    if (func_next) manager_->routines().start(func_next(true));
}

void net_Check::btn_try_again_onclick() {
    probe_.stop();
    probe_ = routines_.start(ccc());
}

void net_Check::btn_quit_onclick() { manager_->quit(true); }

}  // namespace kestrelo

/*
 * Shows the free-coin panel with texts in the current language and runs the ad manager along with
 * it. init() must come before show(), which dereferences the core pointer.
 */
#include "store_pnl_free_coin.h"

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"

namespace kestrelo {

Store_pnl_free_coin::Store_pnl_free_coin(QObject* parent)
    : Panel("pnl_coin", QUrl("qrc:/Kestrelo/Rewards/FreeCoinView.qml"), parent) {}

void Store_pnl_free_coin::init(mysocket* manager) {
    manager_ = manager;
    connect(&btn_back_, &ui::Button::clicked, this, &Store_pnl_free_coin::btn_back_onclick);
}

void Store_pnl_free_coin::show() {
    mysocket& m = *manager_;
    // Counted before the signal, so a view that reads scrollResets on scrollReset gets the new
    // number.
    ++scroll_resets_;
    emit scrollReset();
    txt_title_.set_text(m.tr_(messages::free_coin));
    txt_title_.set_rtl(m.App_RightToLeft);
    btn_back_.caption()->set_text(m.tr_(messages::back));
    rtl_tmp_set_offset({btn_back_.caption()}, m.app_language);
    Panel::show();
    ad_manager_.show();
}

void Store_pnl_free_coin::btn_back_onclick() {
    ad_manager_.hide();
    hide();
}

}  // namespace kestrelo

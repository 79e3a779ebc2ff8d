/*
 * Shows an update banner when the announced version is higher than the running one, and its button
 * asks the shell to open the store link. setup must supply the manager before init runs.
 */
#include "new_version_released.h"

#include "layout.h"
#include "messages.h"
#include "mysocket.h"

namespace kestrelo {

New_Version_Released::New_Version_Released(QObject* parent)
    : Panel("new_version_released", QUrl("qrc:/Kestrelo/Core/NewVersionView.qml"), parent) {
    connect(&btn_update_, &ui::Button::clicked, this, &New_Version_Released::btn_update_OnClick);
}

void New_Version_Released::init(int version) {
    // An equal version needs no banner either: with app_version 12, an announced 12 hides it and
    // 13 shows it.
    if (manager_->app_version >= version) {
        destroyed = true;
        hide();
        return;
    }
    set_rtl();
    show();
}

void New_Version_Released::set_rtl() {
    btn_update_.caption()->set_text(manager_->tr_(messages::update));
    txt_desc_.set_text(manager_->tr_(messages::new_version_released));
    txt_desc_.set_rtl(manager_->App_RightToLeft);
    rtl_set({&txt_desc_}, manager_->App_RightToLeft);
    rtl_tmp_set_offset({btn_update_.caption()}, manager_->app_language);
}

void New_Version_Released::btn_update_OnClick() { emit manager_->openUrlRequested(manager_->market_link); }

}  // namespace kestrelo

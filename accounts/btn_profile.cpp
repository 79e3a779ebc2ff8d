/*
 * Shows its panel as the busy mark while a profile request is out: OnClick() sends it,
 * receive_data() hands the answer to the account panel, and both that and req_lose() end in
 * stop(). Visibility is the sole busy state, so hiding the panel also lets the next touch through.
 */
#include "btn_profile.h"

#include "account.h"
#include "core/mysocket.h"
#include "net/request.h"

namespace kestrelo {

Btn_Profile::Btn_Profile(QObject* parent)
    : Panel("btn_profile", QUrl("qrc:/Kestrelo/Accounts/ProfileWaitView.qml"), parent) {
    hide();
}

void Btn_Profile::init(mysocket* manager, Account* account) {
    manager_ = manager;
    account_ = account;
    img_spinner_.set_source(manager->spr_spinner);
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) {
        if (turning()) img_spinner_.set_rotation(img_spinner_.rotation() + manager_->Spinner_Speed * dt);
    });
}

void Btn_Profile::OnClick(const QString& user_id) {
    if (turning()) return;
    img_spinner_.set_source(manager_->spr_spinner);
    show();
    // The same cc goes into the request body and to send_message(), so take it once per request.
    const std::int64_t cc = manager_->get_cc();
    manager_->send_message(
        net::Request().num("cc", cc).str("part", "profile").str("user_id", user_id.toStdString()).open(), cc);
}

void Btn_Profile::receive_data(const std::string& data) {
    account_->show(data);
    stop();
}

void Btn_Profile::req_lose() { stop(); }

void Btn_Profile::stop() { hide(); }

}  // namespace kestrelo

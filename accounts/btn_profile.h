#pragma once

#include <QObject>
#include <string>

#include "core/ui/widgets.h"
#include "engine/loop.h"

namespace kestrelo {

class mysocket;
class Account;

// The profile button of a table: asks for a player's profile and hands the answer to the account
// panel, turning its own small busy mark meanwhile.
class Btn_Profile : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileButton)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Image* img_spinner READ spinner CONSTANT)
public:
    explicit Btn_Profile(QObject* parent = nullptr);
    void init(mysocket* manager, Account* account);

    void OnClick(const QString& user_id);
    void receive_data(const std::string& data);
    bool turning() const { return img_spinner_.active(); }

    ui::Image* spinner() { return &img_spinner_; }

private:
    mysocket* manager_ = nullptr;
    Account* account_ = nullptr;
    ui::Image img_spinner_;
    engine::Loop::Hook frame_;
};

}  // namespace kestrelo

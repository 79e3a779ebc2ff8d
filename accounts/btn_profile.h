#pragma once

#include <QObject>
#include <string>

#include "core/panel.h"
#include "core/ui/widgets.h"
#include "engine/loop.h"

namespace kestrelo {

class mysocket;
class Account;

// The profile button of a table: asks for a player's profile and hands the answer to the account
// panel. Meanwhile its small busy mark turns over the table (the menu that asked has closed), and
// a second touch is ignored.
class Btn_Profile : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ProfileButton)
    QML_UNCREATABLE("owned by the accounts subsystem")
    Q_PROPERTY(kestrelo::ui::Image* img_spinner READ spinner CONSTANT)
public:
    explicit Btn_Profile(QObject* parent = nullptr);
    void init(mysocket* manager, Account* account);

    void OnClick(const QString& user_id);
    void receive_data(const std::string& data);
    // The request was given up (the connection is being made again): the mark stops.
    void req_lose();
    bool turning() const { return shown(); }

    ui::Image* spinner() { return &img_spinner_; }

private:
    void stop();

    mysocket* manager_ = nullptr;
    Account* account_ = nullptr;
    ui::Image img_spinner_;
    engine::Loop::Hook frame_;
};

}  // namespace kestrelo

#pragma once

#include <QString>
#include <cstdint>

#include "chat_entries.h"

namespace kestrelo {

class chat_Pnls;

// A join request in a chat view, with Accept, Reject and Ban. Each request stands in both views;
// Accept or Ban on one copy puts both into the waiting state with the same request counter.
class request_Join : public chat_entry {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatRequest)
    QML_UNCREATABLE("made by the chat")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString level READ level CONSTANT)
    Q_PROPERTY(bool waiting READ anim_spinner NOTIFY changed)
    Q_PROPERTY(kestrelo::ui::Image* spinner READ spinner CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_accept READ btn_accept CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_reject READ btn_reject CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ban READ btn_ban CONSTANT)
public:
    request_Join(mysocket* manager, chat_Pnls* chat_pnl, std::int64_t table_counter, const QString& user,
                 const QString& level, const QString& name, const QString& table_num, bool timer,
                 QObject* parent = nullptr);

    // The buttons.
    void accept();
    void reject();
    void ban();
    // Waiting for the answer to the other copy's touch.
    void set_waiting(std::int64_t request_cc);
    void set_accepted();
    void set_blocked();
    // The request's answer was a refusal (by its part) or the request was lost.
    void req_lose_cancel(const std::string& part);
    // Buttons touchable again (a lost answer).
    void touchable();

    QString name() const { return name_; }
    QString level() const { return level_; }
    bool anim_spinner() const { return spinner_.on(); }
    ui::Image* spinner() { return &spinner_.image(); }
    ui::Button* btn_accept() { return &btn_accept_; }
    ui::Button* btn_reject() { return &btn_reject_; }
    ui::Button* btn_ban() { return &btn_ban_; }

    const QString user;
    const QString table_num;
    const std::int64_t table_counter;
    std::int64_t cc = 0;

private:
    void buttons(bool on);
    void spin(bool on);

    mysocket* manager_;
    chat_Pnls* chat_;
    QString name_, level_;
    chat_spinner spinner_;
    ui::Button btn_accept_, btn_reject_, btn_ban_;
};

}  // namespace kestrelo

#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "core/game_mother.h"
#include "core/panel.h"

namespace kestrelo {

// The table controller of a Hokm table. For now it keeps what the core hands it and shows the
// table's empty cloth; the card table replaces it.
class hokm__main : public QObject, public game_mother {
    Q_OBJECT
public:
    explicit hokm__main(QObject* parent = nullptr);
    ~hokm__main() override;

    void recive_data(const net::receive_Base& json) override;
    void init_main(mysocket* manager, QObject* Pnl_AD_GO) override;
    void req_lose(const std::string& part, std::int64_t counter, std::int64_t cc) override;
    void set_spinner_msg_box(spinner_* spinner, message_Box* message_box, Panel* pnl_level, Panel* pnl_coin,
                             Panel* pnl_account, Panel* audio, Panel* help_in_game, Panel* zarib_help,
                             Panel* ranking) override;
    void receive_data(const net::receive_Base& json, const QString& rules, bool real) override;
    void profile(const std::string& data) override;
    int hakem() const override { return hakem_; }

    // What it was handed, in order (parts of the messages).
    const std::vector<std::string>& received() const { return received_; }

private:
    mysocket* manager_ = nullptr;
    Panel view_;
    std::vector<std::string> received_;
    int hakem_ = -1;
};

}  // namespace kestrelo

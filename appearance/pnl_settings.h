#pragma once

#include <QObject>
#include <functional>

#include "core/panel.h"

namespace kestrelo {

class mysocket;

// The settings panel: the interface language, chosen from a list laid out in the language it
// shows (a preview), and made the client's on OK.
class Pnl_Settings : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PnlSettings)
    QML_UNCREATABLE("owned by the appearance")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ txt_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Dropdown* drp_language READ drp_language CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ btn_ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_cancel READ btn_cancel CONSTANT)
    Q_PROPERTY(bool rtl READ rtl NOTIFY laidOut)
public:
    explicit Pnl_Settings(QObject* parent = nullptr);
    void init(mysocket* manager);
    // Shows the panel; a client language other than the panel's is taken and laid out first.
    void show();
    Q_INVOKABLE void btn_ok_OnClick();
    Q_INVOKABLE void btn_cancel_OnClick();
    void drp_language_changed(int entry);

    int app_language = -1;  // the language the list shows; -1 until first shown
    // Redraws what stays on screen after a change of language (coin balance, games list).
    std::function<void()> refresh_after_language;

    ui::Text* txt_title() { return &txt_title_; }
    ui::Dropdown* drp_language() { return &drp_language_; }
    ui::Button* btn_ok() { return &btn_ok_; }
    ui::Button* btn_cancel() { return &btn_cancel_; }
    bool rtl() const { return rtl_; }

signals:
    void laidOut();

private:
    void fill();

    mysocket* manager_ = nullptr;
    bool self_change = false;
    bool rtl_ = false;
    ui::Text txt_title_;
    ui::Dropdown drp_language_;
    ui::Button btn_ok_, btn_cancel_;
};

}  // namespace kestrelo

#pragma once

#include "ad_manager.h"
#include "core/panel.h"

namespace kestrelo {

class mysocket;

// The free-coin panel, reached from the chips on the level bar: it hosts the video button.
class Store_pnl_free_coin : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(FreeCoinPanel)
    QML_UNCREATABLE("owned by the rewards")
    Q_PROPERTY(kestrelo::ui::Text* txt_title READ txt_title CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_back READ btn_back CONSTANT)
    Q_PROPERTY(kestrelo::ADmanager* ad_manager READ ad_manager CONSTANT)
    Q_PROPERTY(int scrollResets READ scroll_resets NOTIFY scrollReset)
public:
    explicit Store_pnl_free_coin(QObject* parent = nullptr);
    void init(mysocket* manager);
    void show();
    Q_INVOKABLE void btn_back_onclick();

    ADmanager* ad_manager() { return &ad_manager_; }
    ui::Text* txt_title() { return &txt_title_; }
    ui::Button* btn_back() { return &btn_back_; }
    int scroll_resets() const { return scroll_resets_; }

signals:
    void scrollReset();  // the view scrolls its content to the top

private:
    mysocket* manager_ = nullptr;
    ADmanager ad_manager_;
    ui::Text txt_title_;
    ui::Button btn_back_;
    int scroll_resets_ = 0;
};

}  // namespace kestrelo

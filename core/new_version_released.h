#pragma once

#include "panel.h"

namespace kestrelo {

class mysocket;

// The banner that says a newer client has been released, with a button to the store.
class New_Version_Released : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(NewVersionBanner)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(kestrelo::ui::Button* btn_update READ update CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_desc READ desc CONSTANT)
public:
    explicit New_Version_Released(QObject* parent = nullptr);
    void setup(mysocket* manager) { manager_ = manager; }
    void init(int version);
    void set_rtl();
    Q_INVOKABLE void btn_update_OnClick();
    bool destroyed = false;

    ui::Button* update() { return &btn_update_; }
    ui::Text* desc() { return &txt_desc_; }

private:
    mysocket* manager_ = nullptr;
    ui::Button btn_update_;
    ui::Text txt_desc_;
};

}  // namespace kestrelo

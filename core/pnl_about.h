/*
 * Declares the about panel, which needs init once before its first show.
 */
#pragma once

#include "panel.h"

namespace kestrelo {

class mysocket;

class Pnl_About : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(AboutPanel)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(kestrelo::ui::Button* btn_ok READ ok CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_version READ version CONSTANT)
public:
    explicit Pnl_About(QObject* parent = nullptr);
    void init(mysocket* manager);
    // Refreshes the texts, then shows the panel; calling Panel::show directly would leave them as
    // they were.
    void show();
    Q_INVOKABLE void btn_ok_OnClick() { hide(); }
    ui::Button* ok() { return &btn_ok_; }
    ui::Text* version() { return &txt_version_; }

private:
    // Null until init, and show uses it without a check.
    mysocket* manager_ = nullptr;
    ui::Button btn_ok_;
    ui::Text txt_version_;
};

}  // namespace kestrelo

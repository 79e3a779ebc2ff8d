#pragma once

#include <functional>

#include "engine/routine.h"
#include "enums.h"
#include "panel.h"

namespace kestrelo {

class mysocket;

// Stands between a failed HTTPS exchange and a dead network: probes a public address, and once the
// network answers runs what it was given (for the bootstrap: a new attempt).
class net_Check : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(NetCheck)
    QML_UNCREATABLE("owned by the core")
    Q_PROPERTY(kestrelo::ui::Node* pnl_ui_GO READ ui_part CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_try_again READ try_again CONSTANT)
    Q_PROPERTY(kestrelo::ui::Button* btn_quit READ quit_button CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_msg READ msg CONSTANT)
public:
    using Next = std::function<engine::Routine(bool)>;
    explicit net_Check(QObject* parent = nullptr);

    void init(mysocket* manager);
    void check(Next function_next);
    void set_rtl();
    Q_INVOKABLE void btn_try_again_onclick();
    Q_INVOKABLE void btn_quit_onclick();

    ui::Node* ui_part() { return &pnl_ui_GO_; }
    ui::Button* try_again() { return &btn_try_again_; }
    ui::Button* quit_button() { return &btn_quit_; }
    ui::Text* msg() { return &txt_msg_; }
    bool result = false;

private:
    engine::Routine ccc();

    mysocket* manager_ = nullptr;
    ui::Node pnl_ui_GO_;
    ui::Button btn_try_again_, btn_quit_;
    ui::Text txt_msg_;
    Next func_next;
    App_Language app_language = App_Language::none;
    engine::Routine probe_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

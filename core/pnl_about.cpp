/*
 * Fills the about panel's button and version texts each time it is shown, so both follow the
 * current language.
 */
#include "pnl_about.h"

#include "messages.h"
#include "mysocket.h"
#include "version.h"

namespace kestrelo {

Pnl_About::Pnl_About(QObject* parent) : Panel("pnl_about", QUrl("qrc:/Kestrelo/Core/AboutView.qml"), parent) {}

void Pnl_About::init(mysocket* manager) {
    manager_ = manager;
    // Connected here rather than in show, which would add a connection at every opening.
    connect(&btn_ok_, &ui::Button::clicked, this, &Pnl_About::btn_ok_OnClick);
}

void Pnl_About::show() {
    btn_ok_.caption()->set_text(manager_->tr_(messages::basheh));
    txt_version_.set_text(manager_->num2lang(QStringLiteral(KESTRELO_VERSION_STRING)));
    Panel::show();
}

}  // namespace kestrelo

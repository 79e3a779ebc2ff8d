/*
 * Lets the user preview an interface language inside the settings panel and makes it the client's
 * on OK. The panel's app_language holds the previewed language, and fill() lays everything out
 * from it. A choice in the list changes that value alone; OK copies it to the manager and the
 * preferences. init() must come before show(), which uses the manager unchecked.
 */
#include "pnl_settings.h"

#include "core/layout.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/new_version_released.h"
#include "core/preference_keys.h"

namespace kestrelo {

Pnl_Settings::Pnl_Settings(QObject* parent)
    : Panel("pnl_settings", QUrl("qrc:/Kestrelo/Appearance/SettingsView.qml"), parent) {
    // Opened from anywhere (the main menu shows it by name), it is laid out for the language first.
    connect(this, &ui::Node::activeChanged, this, [this] {
        // The signal may come before init(), hence the test of manager_. After show() has filled
        // the panel the languages match, so it is not laid out twice.
        if (active() && manager_ && app_language != static_cast<int>(manager_->app_language)) {
            app_language = static_cast<int>(manager_->app_language);
            fill();
        }
    });
}

void Pnl_Settings::init(mysocket* manager) {
    manager_ = manager;
    connect(&drp_language_, &ui::Dropdown::chosen, this, &Pnl_Settings::drp_language_changed);
    connect(&btn_ok_, &ui::Button::clicked, this, &Pnl_Settings::btn_ok_OnClick);
    connect(&btn_cancel_, &ui::Button::clicked, this, &Pnl_Settings::btn_cancel_OnClick);
}

void Pnl_Settings::show() {
    if (app_language != static_cast<int>(manager_->app_language)) {
        app_language = static_cast<int>(manager_->app_language);
        fill();
    }
    Panel::show();
}

void Pnl_Settings::fill() {
    const auto lang = static_cast<App_Language>(app_language);
    const QStringList names(mysocket::laguage_string.begin(), mysocket::laguage_string.end());
    // While the list is refilled, drp_language_changed() returns at once, so a choice signalled by
    // the refill cannot call fill() again.
    self_change = true;
    // Languages count from 1 and entries from 0: language 3 selects entry 2.
    drpdown_rtl_set(&drp_language_, names, lang, app_language - 1);
    self_change = false;
    rtl_ = get_rtl_of_language(lang);
    txt_title_.set_text(messages::language[lang]);
    btn_ok_.caption()->set_text(messages::bezan_bere[lang]);
    btn_cancel_.caption()->set_text(messages::bikhial[lang]);
    for (ui::Text* t : {&txt_title_, btn_ok_.caption(), btn_cancel_.caption(), drp_language_.caption()}) t->set_rtl(rtl_);
    rtl_tmp_set_offset({btn_ok_.caption(), btn_cancel_.caption()}, lang);
    emit laidOut();
}

void Pnl_Settings::drp_language_changed(int entry) {
    if (self_change || entry < 0 || entry > 2) return;
    // A preview in the chosen language; nothing outside the panel changes yet.
    app_language = entry + 1;
    fill();
}

void Pnl_Settings::btn_ok_OnClick() {
    mysocket& m = *manager_;
    // The manager gets the language before the refresh callback runs, so what is redrawn can use
    // the new one.
    m.set_App_Language(static_cast<App_Language>(app_language));
    m.prefs().set_int(pref::language, app_language);
    m.prefs().flush();
    if (refresh_after_language) refresh_after_language();
    hide();
    if (auto* notice = qobject_cast<New_Version_Released*>(m.panels().find("new_version_released")); notice && notice->shown())
        notice->set_rtl();
}

// The preview stays in app_language; its difference from the client's language is what makes the
// next opening refill.
void Pnl_Settings::btn_cancel_OnClick() {
    // The next opening shows the client's language again.
    hide();
}

}  // namespace kestrelo

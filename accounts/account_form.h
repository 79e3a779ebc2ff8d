#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/enums.h"
#include "core/messages.h"
#include "core/panel.h"
#include "engine/http_client.h"
#include "engine/routine.h"
#include "net/http_res.h"

namespace kestrelo {

class mysocket;

namespace accounts {

// Number of characters as the user sees them (a character outside the basic plane counts once).
int char_count(const QString& s);

// The first refusal of an e-mail field, or nullptr when it is acceptable.
const Text* email_refusal(const QString& email);

// What one account form post came back as.
struct PostReply {
    enum class Kind { network_error, empty, bad_json, record };
    Kind kind = Kind::network_error;
    net::http_res res;
};
PostReply read_reply(const engine::HttpReply& reply, const char* path);

// The form fields every account post shares.
std::string version_field(const mysocket& m);

}  // namespace accounts

// What the account panels share: the core, the language they last laid out, the error line and
// the full-screen spinner, exclusive focus among their own inputs, and "destroyed" (taken off the
// screen for the rest of the run).
class AccountForm : public Panel {
    Q_OBJECT
public:
    AccountForm(QString name, QUrl view, QObject* parent = nullptr);

    bool destroyed = false;
    void destroy();
    void revive();  // back on the screen's list after destroy()
    App_Language app_language = App_Language::none;  // the language the texts were last laid out in

protected:
    void init_form(mysocket* manager);
    bool language_changed() const;
    // Gives `field` the focus and takes it from the panel's other inputs.
    void focus(ui::InputField* field, std::initializer_list<ui::InputField*> all);
    void refuse(ui::Text& error_line, const Text& text, ui::InputField* field, std::initializer_list<ui::InputField*> all);
    void notice(const Text& text, double seconds);                   // no buttons, closes itself
    void locked_ok(const QString& text, double seconds);             // OK, screen locked
    void spinner(bool on);
    void lay_out_error_line(ui::Text& error_line);
    engine::HttpPending post(const char* path, const engine::FormFields& fields);

    // The picture challenge of a form: asked from `path` with the fields `form` makes until it comes
    // (after a failed network check, the check asks again), shown in `picture`; a refusal closes the
    // form with a notice of `notice_seconds`. A new fetch replaces the one under way.
    void fetch_captcha(const char* path, std::function<engine::FormFields()> form, ui::Image* picture,
                       double notice_seconds);
    void stop_captcha_fetch() { captcha_fetch_.stop(); }
    void show_captcha(ui::Image& picture, const std::string& cap);

    mysocket* manager = nullptr;
    engine::RoutineGroup routines_;

private:
    engine::Routine captcha_fetch(const char* path, std::function<engine::FormFields()> form, ui::Image* picture,
                                  double notice_seconds);
    engine::Routine captcha_fetch_;
};

}  // namespace kestrelo

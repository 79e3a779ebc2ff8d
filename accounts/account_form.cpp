/*
 * Gives the account panels their common ways to post a form, sort the reply, show a message, move
 * the focus and load a picture challenge. A reply is sorted twice: read_reply() tells whether a
 * record came at all, and the caller then acts on the number inside it. Panels are bound to the
 * core by init_form(), and their coroutines run in routines_, so destroy() can stop them together.
 */
#include "account_form.h"

#include "core/formats.h"
#include "core/layout.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/net_check.h"
#include "core/spinner.h"
#include "engine/log.h"

namespace kestrelo {

namespace accounts {

int char_count(const QString& s) { return static_cast<int>(s.toUcs4().size()); }

// Emptiness is tested first, so a blank field is asked to be filled in rather than called
// malformed. The result points at a shared message and is not to be freed.
const Text* email_refusal(const QString& email) {
    if (email.isEmpty()) return &messages::enter_email_address_star;
    if (!IsEmail(email)) return &messages::invalid_email_address;
    return nullptr;
}

// The tests run from the outside in: transport, then an empty body, then the JSON. Kind::record
// means just that the body was readable; whether the server agreed is still in res.res.
PostReply read_reply(const engine::HttpReply& reply, const char* path) {
    PostReply out;
    if (reply.network_error) {
        engine::log_line(std::string(path) + ": " + reply.error);
        return out;
    }
    if (reply.body.empty()) {
        out.kind = PostReply::Kind::empty;
        return out;
    }
    auto res = net::parse_record<net::http_res>(reply.body);
    if (!res) {
        engine::log_line(std::string(messages::receive_bad_json) + " (" + path + ")");
        out.kind = PostReply::Kind::bad_json;
        return out;
    }
    out.kind = PostReply::Kind::record;
    out.res = std::move(*res);
    return out;
}

std::string version_field(const mysocket& m) { return std::to_string(m.app_version); }

}  // namespace accounts

AccountForm::AccountForm(QString name, QUrl view, QObject* parent) : Panel(std::move(name), std::move(view), parent) {}

void AccountForm::init_form(mysocket* m) { manager = m; }

// The object itself stays alive, so revive() can bring it back. Routines are stopped before the
// panel is hidden and taken off the list, because one still waiting for a reply could otherwise
// resume and act on a panel that is gone from the screen.
void AccountForm::destroy() {
    destroyed = true;
    routines_.stop_all();
    hide();
    if (manager) manager->panels().remove(this);
}

void AccountForm::revive() {
    // Without the test of destroyed, a second call would add the panel to the list again. Reviving
    // neither shows the panel nor restarts its stopped routines.
    if (!destroyed || !manager) return;
    destroyed = false;
    manager->panels().add(this);
}

bool AccountForm::language_changed() const { return app_language != manager->app_language; }

void AccountForm::focus(ui::InputField* field, std::initializer_list<ui::InputField*> all) {
    // The other inputs let go before the chosen one takes the focus, so two of them are not
    // focused at once.
    for (auto* f : all)
        if (f != field) f->set_focused(false);
    field->focus();
}

void AccountForm::refuse(ui::Text& error_line, const Text& text, ui::InputField* field,
                         std::initializer_list<ui::InputField*> all) {
    error_line.set_text(manager->tr_(text));
    focus(field, all);
}

void AccountForm::notice(const Text& text, double seconds) {
    manager->message->show(manager->tr_(text), message_box_buttons::none, false, false, seconds, message_Box::Callback{});
}

void AccountForm::locked_ok(const QString& text, double seconds) {
    manager->message->show(text, message_box_buttons::ok, true, false, seconds, message_Box::Callback{});
}

void AccountForm::spinner(bool on) {
    if (on)
        manager->spinner_full_screen->show();
    else
        manager->spinner_full_screen->hide();
}

void AccountForm::lay_out_error_line(ui::Text& error_line) {
    error_line.set_rtl(manager->App_RightToLeft);
    error_line.set_align(ui::Align::center);
}

engine::HttpPending AccountForm::post(const char* path, const engine::FormFields& fields) {
    return manager->http().post_form((manager->https_server_address + QLatin1String(path)).toStdString(), fields);
}

void AccountForm::fetch_captcha(const char* path, std::function<engine::FormFields()> form, ui::Image* picture,
                                double notice_seconds) {
    // The old fetch is stopped before the new one starts, so its late answer cannot replace the
    // newer picture.
    captcha_fetch_.stop();
    captcha_fetch_ = routines_.start(captcha_fetch(path, std::move(form), picture, notice_seconds));
}

void AccountForm::show_captcha(ui::Image& picture, const std::string& cap) {
    picture.set_source(manager->text2sprite(QString::fromStdString(cap)));
    picture.set_active(true);
}

// The arguments are taken by value because the coroutine outlives the call that started it. For
// path and picture that copies just the pointer, so the text and the image must last as long as
// the fetch. form() is called again for each post, so the fields are made afresh.
engine::Routine AccountForm::captcha_fetch(const char* path, std::function<engine::FormFields()> form,
                                           ui::Image* picture, double notice_seconds) {
    for (;;) {
        const accounts::PostReply r = accounts::read_reply(co_await post(path, form()), path);
        switch (r.kind) {
            case accounts::PostReply::Kind::network_error:
                // The check's callback starts a new routine and this one ends. Storing the new one
                // in captcha_fetch_ keeps it within reach of stop_captcha_fetch() and of the next
                // fetch_captcha().
                manager->net_check->check([this, path, form, picture, notice_seconds](bool) {
                    return captcha_fetch_ = routines_.start(captcha_fetch(path, form, picture, notice_seconds));
                });
                co_return;
            // An empty reply is the one case that goes round the loop; it asks again at once.
            case accounts::PostReply::Kind::empty: continue;
            case accounts::PostReply::Kind::bad_json:
                hide();
                spinner(false);
                notice(messages::network_error_try_again, notice_seconds);
                co_return;
            case accounts::PostReply::Kind::record: break;
        }
        switch (r.res.res) {
            case 0:
                show_captcha(*picture, r.res.cap);
                spinner(false);
                break;
            case 1:
                hide();
                spinner(false);
                notice(messages::server_error_try_later, notice_seconds);
                break;
            case 10:
                hide();
                manager->server_message(r.res.server_msg);
                break;
            default:
                // Nothing to act on, but a spinner nobody hides would lock the screen.
                spinner(false);
                break;
        }
        co_return;
    }
}

}  // namespace kestrelo

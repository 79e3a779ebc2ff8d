/*
 * Builds the account panels for a scene and ties them to the core through hooks, message parts and
 * back-key rules. install_accounts runs first and fills the hooks; sign_in_when_asked may then
 * replace the welcome hook to sign in by itself. Handlers for an accepted bootstrap are chained,
 * each keeping the one before it and calling it first. The demo method fills the guest form with a
 * locally drawn picture.
 */
#include "accounts.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "core/main_scene.h"
#include "core/message_box.h"
#include "core/mysocket.h"
#include "core/net_check.h"
#include "core/pnl_mother.h"
#include "engine/log.h"

namespace kestrelo {

// The empty name matches any object name, so the type alone decides. Gives null when the scene has
// no Accounts as a direct child.
Accounts* Accounts::of(MainScene& scene) { return scene.findChild<Accounts*>(QString(), Qt::FindDirectChildrenOnly); }

Accounts* install_accounts(MainScene& scene) {
    // A second call returns the first object, so panels aren't registered twice and the bootstrap
    // hook isn't wrapped again.
    if (Accounts* existing = Accounts::of(scene)) return existing;
    auto* a = new Accounts(&scene);
    mysocket& m = scene.core();

    // Drawn above the lobby; the core's dialogs (network check, message box, spinner) stay on top.
    for (Panel* p : std::initializer_list<Panel*>{&a->pnl_account, &a->pnl_new_user, &a->pnl_i_am_a_new_user, &a->pnl_signin,
                                                  &a->pnl_forgot_pass, &a->pnl_signup, &a->pnl_signup_alarm}) {
        // pnl_account is registered in this loop, which is why install_account_panels skips it in
        // its own.
        m.panels().add(p);
    }
    // Rank 7 falls between the name form (6) and the menu (8), which install_account_panels sets.
    a->pnl_signup.front_rank = 7;
    a->pnl_signup.close_for_all = [p = &a->pnl_signup] { p->hide(); };
    a->pnl_signup_alarm.close_for_all = [p = &a->pnl_signup_alarm] { p->hide(); };

    a->pnl_new_user.init(&m, &a->pnl_signin, &a->pnl_i_am_a_new_user, &a->pnl_forgot_pass);
    a->pnl_forgot_pass.init(&m);
    a->pnl_signup.init(&m);
    a->pnl_signup_alarm.init(&m, &a->pnl_signup);

    m.hooks.new_user_call = [a](const QString& email) { a->pnl_new_user.show(email); };
    m.hooks.signup_reminder_show = [a] { a->pnl_signup_alarm.show(); };
    // The earlier handler is moved into the lambda before the hook is overwritten. Calling the
    // hook by name from inside would call this lambda again without end.
    m.hooks.bootstrap_accepted = [a, &m, before = std::move(m.hooks.bootstrap_accepted)](const net::http_res& res) {
        if (before) before(res);
        a->pnl_new_user.destroy_4_pnl();
        if (m.i_am_guest == 0) a->pnl_signup.destroy();
    };
    // The answer goes to the account panel, not to the sign-up form.
    m.on_part("signup_reply", [a](const net::receive_Base& r) { a->pnl_account.pnl_sign_up_data(r); });
    install_account_panels(*a, m);

    Pnl_Mother& mother = *m.pnl_mother_GO;
    // Each rule pairs a test for the panel being open with the handler of that panel's own button,
    // so the key and the button do the same.
    mother.add_back_rule(Pnl_Mother::signup_reminder, [a] { return a->pnl_signup_alarm.shown(); },
                         [a] { a->pnl_signup_alarm.btn_later_onclick(); });
    mother.add_back_rule(Pnl_Mother::account_forms, [a] { return a->pnl_signup.shown(); },
                         [a] { a->pnl_signup.btn_cancel_onclick(); });
    mother.add_back_rule(Pnl_Mother::account_forms, [a] { return a->pnl_forgot_pass.shown(); },
                         [a] { a->pnl_forgot_pass.btn_back_onclick(); });
    mother.add_back_rule(Pnl_Mother::account_forms, [a] { return a->pnl_i_am_a_new_user.shown(); },
                         [a] { a->pnl_i_am_a_new_user.btn_back_onclick(); });
    // A forced sign-in has no back button, so the back key leaves it open.
    mother.add_back_rule(Pnl_Mother::account_forms, [a] { return a->pnl_signin.shown(); },
                         [a] { a->pnl_signin.btn_back_onclick(); });
    return a;
}

void Accounts::sign_in_when_asked(const QString& email, const QString& password) {
    // Both strings are copied into the lambda because the hook runs long after this call returns.
    sign_in_when_asked([email, password]() -> Credentials { return std::pair{email, password}; });
}

void Accounts::sign_in_when_asked(std::function<Credentials()> credentials) {
    auto* core = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!core) return;
    mysocket& m = core->core();
    // Clearing the error also signals a change, so empty text is not logged.
    connect(pnl_signin.error(), &ui::Text::changed, this, [this] {
        if (!pnl_signin.error()->text().isEmpty()) engine::log_line("sign-in: " + pnl_signin.error()->text().toStdString());
    });
    // What the message box says while the sign-in is under way (a new text may replace one on screen).
    auto say = [this, &m] {
        if (!pnl_signin.destroyed && m.message->shown()) engine::log_line("sign-in: " + m.message->text()->text().toStdString());
    };
    // A message can come as new text in an open box or by the box opening, so both signals are
    // watched.
    connect(m.message->text(), &ui::Text::changed, this, say);
    connect(m.message, &ui::Node::activeChanged, this, say);
    // This takes the place of the hook set by install_accounts, so it has to be set after it. The
    // credentials are asked for on each call of the hook, not now.
    m.hooks.new_user_call = [this, credentials = std::move(credentials)](const QString&) {
        const Credentials c = credentials();
        if (!c) return;
        const auto& [email, password] = *c;
        auto_sign_in_started_ = true;
        engine::log_line("sign-in: signing in as " + email.toStdString());
        pnl_signin.show();
        pnl_signin.email()->set_text(email);
        pnl_signin.password()->set_text(password);
        pnl_signin.btn_signin_onclick();
    };
    m.hooks.bootstrap_accepted = [this, before = std::move(m.hooks.bootstrap_accepted)](const net::http_res& res) {
        if (before) before(res);
        // The flag is set when the hook above starts a sign-in and is not cleared again. Still
        // false here, it means the bootstrap was accepted without one.
        if (!auto_sign_in_started_) engine::log_line("sign-in: this device resumed its stored account; nothing to sign in");
    };
}

namespace {
// A captcha-like picture: four characters over a few noise strokes.
QString sample_captcha() {
    QImage img(400, 140, QImage::Format_RGB32);
    img.fill(QColor("#f4efe2"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#9aa7a0"), 3));
    // The strokes cross: the first runs from y 20 to 120, the last from y 120 to 48.
    for (int i = 0; i < 5; ++i) p.drawLine(10, 20 + i * 25, 390, 120 - i * 18);
    QFont f("Noto Sans", 64, QFont::Bold);
    p.setFont(f);
    const QString text = QStringLiteral("7K4Q");
    for (int i = 0; i < text.size(); ++i) {
        p.save();
        // Moving the origin first makes each character turn about its own baseline point, at x 60,
        // 140, 220 and 300. The save and restore around it keep the moves from adding up.
        p.translate(60 + i * 80, 105);
        p.rotate(i % 2 ? 8 : -10);
        p.setPen(QColor(i % 2 ? "#274b5a" : "#6b3d1f"));
        p.drawText(0, 0, text.mid(i, 1));
        p.restore();
    }
    // Painting is ended before the image is read for encoding.
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QString::fromLatin1(png.toBase64());
}
}  // namespace

void Accounts::demo_guest() {
    pnl_new_user.show();
    // The form takes the captcha as base64 PNG text, so no request is needed for it.
    pnl_i_am_a_new_user.show_with_captcha(sample_captcha());
}

}  // namespace kestrelo

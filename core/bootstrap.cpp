// The HTTPS bootstrap: register a fresh session key, learn the game server's address.
#include <QSysInfo>
#include <QUuid>
#include <random>

#include "engine/log.h"
#include "formats.h"
#include "message_box.h"
#include "mysocket.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "net/http_res.h"
#include "net/request.h"
#include "net_check.h"
#include "preference_keys.h"
#include "spinner.h"

namespace kestrelo {

namespace {
// Both the key sent in the form and the key kept in the secret store go through this, so the two
// texts are identical.
QString b64(const net::Bytes& b) { return QString::fromStdString(net::base64_encode(b)); }
}  // namespace

// The id is made on the first call and stored at once, so later calls return the same one. After
// the secrets are wiped in case 3 of app_up, the next call makes a new id.
QString mysocket::get_d() {
    QString id = secrets().get(pref::device_id);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        secrets().set(pref::device_id, id);
    }
    return id;
}

QString mysocket::get_d_m() { return QSysInfo::prettyProductName() + " " + QSysInfo::currentCpuArchitecture(); }

// Each pass of the loop is one complete registration attempt with newly made keys. A continue
// starts another attempt, while co_return ends the routine. Only reply code 0 replaces the key
// members, so a failed attempt leaves the last accepted pair in place and the next attempt still
// offers it as the old pair.
engine::Routine mysocket::app_up(int) {
    for (;;) {
        // 1-2
        spinner_full_screen->show();
        sid = QString::fromStdString(net::Aes256gcm::NewKey(18));
        const net::Bytes new_key = net::Aes256gcm::NewKey_(32);
        static thread_local std::mt19937 rng{std::random_device{}()};
        // Both ends of the distribution are included, so the argument runs from 201 to 257; a draw
        // of 10 gives 211.
        const QString new_key2 =
            QString::fromStdString(net::Aes256gcm::NewKey(201 + std::uniform_int_distribution<int>(0, 56)(rng)));
        // Registered with the log before the request goes out, because the failure branches below
        // write reply text to it. The base64 form is the one given, as that is how the key appears
        // in the form.
        engine::log_add_secret(net::base64_encode(new_key));
        engine::log_add_secret(new_key2.toStdString());

        // 3
        engine::FormFields form;
        form.emplace_back("sid", sid.toStdString());
        if (!my_id.isEmpty()) form.emplace_back("u_id", my_id.toStdString());
        form.emplace_back("key", b64(new_key).toStdString());
        // The old keys are sent only when held, so a first start sends neither field.
        if (!key.isEmpty()) form.emplace_back("key_old", QString::fromLatin1(key.toBase64()).toStdString());
        form.emplace_back("key2", new_key2.toStdString());
        if (!key2.isEmpty()) form.emplace_back("key2_old", key2.toStdString());
        form.emplace_back("_v", std::to_string(app_version));
        form.emplace_back("d", get_d().toStdString());
        form.emplace_back("dm", get_d_m().toStdString());
        const auto reply = co_await http().post_form((https_server_address + "appup").toStdString(), form);

        // 4
        if (reply.network_error) {
            engine::log_line("appup: " + reply.error);
            // This routine ends here; the next attempt is a separate app_up routine, created by
            // the callback handed to check.
            net_check->check([this](bool) { return app_up(0); });
            co_return;
        }
        // 5
        if (reply.body.empty()) continue;
        // 6
        auto res = net::parse_record<net::http_res>(reply.body);
        if (!res) {
            engine::log_line(std::string(messages::receive_bad_json) + " " + reply.body);
            message->show(tr_(messages::network_error_try_again), message_box_buttons::none, false, false, 5,
                          message_Box::Callback{});
            continue;
        }
        // 7
        switch (res->res) {
            case 0: {
                // This constructor copies the bytes, which is needed because new_key dies with the
                // routine. The member holds raw bytes, while the stored copy is base64.
                key = QByteArray(reinterpret_cast<const char*>(new_key.data()), static_cast<qsizetype>(new_key.size()));
                // The secrets are durable before anything relies on them.
                secrets().set(pref::key, b64(new_key));
                secrets().set(pref::key2, new_key2);
                key2 = new_key2;
                // An empty id in the reply keeps the id already held, in memory and in the
                // preferences.
                if (!res->id.empty()) {
                    my_id = QString::fromStdString(res->id);
                    prefs().set_string(pref::u_id, my_id);
                }
                // The new id is flushed before the hooks run and before the game connection is
                // started with the address from the reply.
                prefs().flush();
                if (hooks.bootstrap_accepted) hooks.bootstrap_accepted(*res);
                if (hooks.new_version_init) hooks.new_version_init(res->_v);
                reques_start(res->port, QString::fromStdString(res->ip));
                co_return;
            }
            case 1:
                spinner_full_screen->hide();
                message->show(tr_(messages::server_error_try_later), message_box_buttons::quit_retry, true, false, 0,
                              message_Box::Callback([this](bool r) { return app_up_error(r); }));
                co_return;
            case 3:
                // The service disowns this device: its keys and installation id go with the
                // preferences, or the next start would offer them again for an account that is gone.
                my_id.clear();
                key.clear();
                key2.clear();
                secrets().remove_all();
                prefs().delete_all();
                prefs().flush();
                if (hooks.new_user_call) hooks.new_user_call(QString());
                spinner_full_screen->hide();
                co_return;
            // Inside the switch, continue applies to the surrounding loop, so this code leads to a
            // new attempt with a new sid and new keys.
            case 4: continue;
            case 5:
            case 6: {
                spinner_full_screen->hide();
                QString text = tr_(messages::account_ban);
                // Only code 5 with a ttl other than -1 names an end date. Code 6, or code 5 with
                // ttl -1, keeps the general ban text.
                if (res->res == 5 && res->ttl != -1)
                    text = tr_(messages::ban_to).replace("{0}", utc_to_date(res->ttl, App_Language::none, app_language));
                message->show(text, message_box_buttons::quit, true, false, 0,
                              message_Box::Callback([this](bool r) { return quit(r || true); }));
                co_return;
            }
            case 7:
                spinner_full_screen->hide();
                // The same hook as in case 3, but given the email from the reply, and the stored
                // keys and id stay as they are.
                if (hooks.new_user_call) hooks.new_user_call(QString::fromStdString(res->email));
                co_return;
            case 10: server_message(res->server_msg); co_return;
            default: co_return;
        }
    }
}

// The pending lists are emptied and the input state is reset before the code is examined, so this
// happens for every value of msg. Case 4 depends on it: req_sync then starts with no earlier
// requests queued.
void mysocket::server_message(int msg) {
    order->zarfZakhireh.clear();
    transport->requestList.clear();
    transport->requestListDel.clear();
    input = input_enum::none;
    spinner_full_screen->hide();
    auto updating = [this](bool) { return app_in_updating(true); };
    auto update = [this](bool r) { return app_update(r); };
    switch (msg) {
        case 0:
            message->show(tr_(messages::manager_25), message_box_buttons::quit, true, false, 0, message_Box::Callback(updating));
            break;
        case 2:
            message->show(tr_(messages::manager_26), message_box_buttons::update, true, false, 0, message_Box::Callback(update));
            break;
        case 3:
            message->show(tr_(messages::manager_27), message_box_buttons::update, true, false, 0, message_Box::Callback(update));
            break;
        case 4:
            data_in_use = false;
            game_play_in_use = false;
            spinner_full_screen->show();
            req_sync();
            break;
        default: break;
    }
}

bool mysocket::app_update(bool) {
    emit openUrlRequested(market_link);
    quit(true);
    return true;
}

bool mysocket::game_update_back(bool res) {
    if (res) {
        emit openUrlRequested(market_link);
        quit(true);
    } else {
        btn_tables_back_on_click();
    }
    return true;
}

// The answer is ignored: whichever way the box reports back, the program quits.
bool mysocket::app_in_updating(bool) {
    quit(true);
    return true;
}

void mysocket::update_soon() {
    spinner_full_screen->hide();
    message->show(tr_(messages::update_soon), message_box_buttons::none, false, false, 5, message_Box::Callback{});
}

// The wait comes first, so nothing is sent right after the start, and a skipped turn goes back to
// the wait instead of spinning. The loop has no exit of its own.
engine::Routine mysocket::i_am_be() {
    for (;;) {
        co_await engine::wait(45);
        if (hooks.help_shown && hooks.help_shown()) continue;  // the rhythm goes on; only the request is skipped
        const std::int64_t cc = get_cc();
        send_message(net::Request().num("cc", cc).str("part", "i_am_be").open(), cc);
    }
}

// Nothing happens for a non-guest or until the game count reaches 3. State 2 asks the server about
// membership while the two days since the stored date last; after that it drops to state 1 and
// goes on to the reminder. State 1 is reminded only once the two days have passed. A missing date
// reads as 0, which counts as long past.
void mysocket::signup_check() {
    if (i_am_guest == 0 || prefs().get_int(pref::g_count, 0) <= 2) return;
    const qint64 s = prefs().get_string(pref::signup_date, "0").toLongLong();
    if (i_am_guest == 2) {
        if (time_get() < s + two_days) {
            spinner_full_screen->show();
            const std::int64_t cc = get_cc();
            send_message(net::Request().num("cc", cc).str("part", "am_i_a_member").open(), cc);
            return;
        }
        i_am_guest = 1;
        prefs().set_int(pref::guest, 1);
    } else if (s + two_days >= time_get()) {
        return;
    }
    routines_.start(signup_alarm());
}

engine::Routine mysocket::signup_alarm() {
    co_await engine::wait(2);
    // Storing the current time restarts the two-day period, so signup_check holds back the next
    // reminder until it has run out.
    prefs().set_string(pref::signup_date, QString::number(time_get()));
    if (hooks.signup_reminder_show) hooks.signup_reminder_show();
}

void mysocket::signup_complete_keys_set() {
    prefs().set_int(pref::guest, 0);
    prefs().set_int(pref::g_count, 0);
    prefs().delete_key(pref::signup_date);
    i_am_guest = 0;
}

void mysocket::comment_end_game() {
    const int n = prefs().get_int(pref::g_count, 0);
    // The value -1 means the rating question has been answered, and it must not be counted up, or
    // the question would return after a few games. Otherwise three finished games take the count
    // 0, 1, 2, 3, and 3 is the first value that passes the checks.
    if (n != -1) prefs().set_int(pref::g_count, n + 1);
}

void mysocket::comment_check() {
    if (prefs().get_int(pref::g_count, 0) <= 2 || i_am_guest != 0) return;
    // The pointer is a parameter rather than a capture because a coroutine copies its parameters
    // into its frame, while captures live in the lambda object, which is gone before the wait
    // ends.
    routines_.start([](mysocket* self) -> engine::Routine {
        co_await engine::wait(3);
        self->message->show(self->tr_(messages::comment_1), message_box_buttons::yes_no, true, false, 0,
                            message_Box::Callback([self](bool r) { return self->comment_question(r); }));
    }(this));
}

bool mysocket::comment_question(bool res) {
    if (res)
        message->show(tr_(messages::comment_2), message_box_buttons::yes_no, true, false, 0,
                      message_Box::Callback([this](bool r) { return comment_market(r); }));
    // Set for yes and no alike, so comment_check stays quiet until signup_complete_keys_set puts
    // the count back to 0.
    prefs().set_int(pref::g_count, -1);
    prefs().flush();
    return true;
}

bool mysocket::comment_market(bool res) {
    if (res) emit openUrlRequested(settings().rate_url);
    return true;
}

// The app_up that showed the box has already ended, so a retry has to start a new routine.
bool mysocket::app_up_error(bool res) {
    if (res)
        routines_.start(app_up(0));
    else
        quit(true);
    return true;
}

}  // namespace kestrelo

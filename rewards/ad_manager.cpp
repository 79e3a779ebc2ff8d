/*
 * Runs the free-coin video from click to reward. A click asks the service with "ad_req"; a yes
 * brings a zone and a grant, the video layer plays an ad for that zone, and a video watched to its
 * end is claimed with "ad_reward" and the same grant. Answers carrying a wait go through
 * store_ttl, which saves the deadline in the preferences and restarts the countdown that locks the
 * button. init must come before show, a click or an answer, since these use the manager it stores.
 */
#include "ad_manager.h"

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/mysocket.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "engine/log.h"
#include "net/request.h"

namespace kestrelo {

namespace {
template <class T>
T data_of(const net::receive_Base& m) {
    // The defaults of T stand when the data is missing or is no object; for ad_params that means
    // res 0 and coin -1.
    T r;
    if (auto j = net::parse_object(m.data.value_or(""))) net::Codec<T>::read(*j, r);
    return r;
}
QString two(std::int64_t v) { return QString::number(v).rightJustified(2, '0'); }
}  // namespace

ADmanager::ADmanager(QObject* parent) : QObject(parent) {}

// The countdown writes to this object's button and texts, so it must not outlive them.
ADmanager::~ADmanager() { routines_.stop_all(); }

void ADmanager::init(mysocket* manager, rewarded_Video* video, const QString& application_key, int rv_amount) {
    reward_video_amonut_coin = rv_amount;
    // A second connect would send two requests for one click, so later calls change only the
    // amount.
    if (manager_) return;
    manager_ = manager;
    video_ = video;
    connect(&btn_video_, &ui::Button::clicked, this, &ADmanager::btn_video_onclick);
    video_->initialise(application_key);
    video_->finished = [this](bool completed) { on_finished(completed); };
}

void ADmanager::show() {
    mysocket& m = *manager_;
    txt_desc_.set_text(m.tr_(messages::watch_video_to_end).replace("{0}", m.num2lang(reward_video_amonut_coin)));
    txt_desc_.set_rtl(m.App_RightToLeft);
    if (language_laid_out_ != static_cast<int>(m.app_language)) {
        language_laid_out_ = static_cast<int>(m.app_language);
        btn_video_.caption()->set_text(m.tr_(messages::video));
        rtl_tmp_set_offset({btn_video_.caption()}, m.app_language);
    }
    start_countdown();
}

void ADmanager::hide() { countdown_.stop(); }

std::int64_t ADmanager::remaining_seconds() const {
    mysocket& m = *manager_;
    if (m.time_diff == 0) return 0;  // no time synchronisation yet: the device's clock says nothing
    bool ok = false;
    const qint64 at = m.prefs().get_string(pref::ad_ttl, "0").toLongLong(&ok);
    if (!ok || at <= 0) return -1;
    const qint64 left_ms = at - m.time_get();
    if (left_ms < 0) return -1;
    return std::min<qint64>(left_ms / 1000, longest_wait_s);
}

void ADmanager::start_countdown() {
    countdown_.stop();
    countdown_ = routines_.start(countdown());
}

engine::Routine ADmanager::countdown() {
    // Read from the stored time and the server's clock every second, so a time synchronisation
    // that moves the clock moves the countdown with it.
    for (;;) {
        const std::int64_t left = remaining_seconds();
        if (left < 0) {
            btn_video_.set_interactable(true);
            txt_timer_.set_text(QString());
            co_return;
        }
        btn_video_.set_interactable(false);
        // Zero has two meanings here: without time synchronisation the text stays empty, in the
        // last second it reads 00:00:00. A wait of 3725 seconds reads 01:02:05.
        txt_timer_.set_text(left == 0 && manager_->time_diff == 0
                                ? QString()
                                : manager_->num2lang(two(left / 3600) + ":" + two(left % 3600 / 60) + ":" + two(left % 60)));
        co_await engine::wait(1);
    }
}

void ADmanager::store_ttl(std::int64_t ttl_s) {
    const std::int64_t capped = std::clamp<std::int64_t>(ttl_s, 0, longest_wait_s);
    // The deadline is stored as a point in time, not as a length, so the wait carries on across a
    // restart of the program: 600 seconds become now + 600,000 ms.
    manager_->prefs().set_string(pref::ad_ttl, QString::number(manager_->time_get() + capped * 1000));
    manager_->prefs().flush();
    start_countdown();
}

void ADmanager::btn_video_onclick() {
    mysocket& m = *manager_;
    if (!btn_video_.interactable()) return;
    m.spinner_full_screen->show();
    cc = m.get_cc();
    m.send_message(net::Request().num("cc", cc).str("part", "ad_req").open(), cc);
}

void ADmanager::fail(const Text& text) {
    manager_->spinner_full_screen->hide();
    manager_->message->show(manager_->tr_(text), message_box_buttons::none, false, false, 5, message_Box::Callback{});
}

void ADmanager::ad_req_response(const net::receive_Base& data) {
    mysocket& m = *manager_;
    const ad_params p = data_of<ad_params>(data);
    // 1 grants a video, 2 and 4 only show a notice, and 3 brings a wait that locks the button.
    switch (p.res) {
        case 1: {
            grant_ = QString::fromStdString(p.grant);
            rewarded_Video::RequestHandlers h;
            h.available = [this](const rewarded_Video::Ad& ad) {
                // Raised before the video covers the program and lowered in on_finished, whether
                // it was watched or skipped.
                manager_->rewarded_video_showing = true;
                video_->show(ad, rewarded_Video::ShowOptions{});
            };
            h.no_ad = [this] { fail(messages::NoAdAvailable); };
            h.error = [this] { fail(messages::error_on_ad); };
            h.no_network = [this] { fail(messages::network_not_available); };
            h.expiring = [this] { fail(messages::error_on_ad); };
            video_->request(QString::fromStdString(p.zone_id), true, std::move(h));
            break;
        }
        case 2:
        case 4:
            m.spinner_full_screen->hide();
            m.message->show(m.tr_(p.res == 2 ? messages::ad_off : messages::ad_must_update), message_box_buttons::ok, true,
                            true, 0, message_Box::Callback{});
            break;
        case 3:
            m.spinner_full_screen->hide();
            store_ttl(p.ttl);
            break;
        default: break;
    }
}

void ADmanager::on_finished(bool completed) {
    mysocket& m = *manager_;
    // Our video plays inside the program: its end is no return from a pause.
    m.rewarded_video_showing = false;
    if (!completed) {
        m.spinner_full_screen->hide();
        return;
    }
    m.spinner_full_screen->show();
    cc = m.get_cc();
    m.send_message(net::Request().num("cc", cc).str("part", "ad_reward").str("service", "t").str("grant", grant_.toStdString()).open(), cc);
    // One grant serves one claim; emptying it keeps it out of a later one.
    grant_.clear();
}

void ADmanager::ad_reward_response(const net::receive_Base& data) {
    mysocket& m = *manager_;
    const ad_params p = data_of<ad_params>(data);
    // Stored before `res` is looked at, so a refused claim starts the wait it carries too.
    store_ttl(p.ttl);
    m.spinner_full_screen->hide();
    // Only a credited claim is thanked, and the balance is the service's.
    if (p.res != 1) return;
    const QString amount = m.num2lang(reward_video_amonut_coin);
    const QString text = m.App_RightToLeft
                             ? amount + " " + m.tr_(messages::coin) + " " + m.tr_(messages::darayaft_kardid)
                             : m.tr_(messages::you) + " " + m.tr_(messages::darayaft_kardid) + " " + amount + " " + m.tr_(messages::coins);
    m.message->show(text, message_box_buttons::ok, true, true, 25, message_Box::Callback{});
    // coin_set is given the change, not the balance: with 120 held and 150 reported it gets 30.
    // The default of -1 marks an answer without a balance.
    if (p.coin >= 0)
        m.coin_set(p.coin - m.coin);
    else
        engine::log_line("rewards: a credited claim without the balance");
}

// May be called before init, when there is no spinner to hide.
void ADmanager::req_lose() {
    if (manager_) manager_->spinner_full_screen->hide();
}

}  // namespace kestrelo

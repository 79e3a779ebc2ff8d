#pragma once

#include <QObject>
#include <QString>

#include "core/messages.h"
#include "core/ui/widgets.h"
#include "engine/routine.h"
#include "net/receive_base.h"
#include "net/record.h"
#include "rewarded_video.h"

namespace kestrelo {

class mysocket;

// The data of both video answers.
struct ad_params {
    int res = 0;
    std::string zone_id;
    std::int64_t ttl = 0;
    std::string grant;      // the one-time grant an "ad_req" 1 gives, handed back with the claim
    std::int64_t coin = -1;  // the balance after a credited claim
};
NET_RECORD(ad_params, res, zone_id, ttl, grant, coin)

// The video button of the free-coin panel, its description and its countdown: asks the service
// whether a video may be shown, plays it through the video layer, claims a video watched to the
// end and shows the reward and the wait until the next one.
class ADmanager : public QObject {
    Q_OBJECT
    Q_PROPERTY(kestrelo::ui::Button* btn_video READ btn_video CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_desc READ txt_desc CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_timer READ txt_timer CONSTANT)
public:
    // The longest wait the service ever asks for: a stored time further ahead is damaged.
    static constexpr std::int64_t longest_wait_s = 24 * 3600;

    explicit ADmanager(QObject* parent = nullptr);
    ~ADmanager() override;

    // Every call stores the amount; the first of a run also wires the button and the video layer.
    void init(mysocket* manager, rewarded_Video* video, const QString& application_key, int rv_amount);
    void show();
    void hide();
    void btn_video_onclick();
    void ad_req_response(const net::receive_Base& data);
    void ad_reward_response(const net::receive_Base& data);
    // A request of ours was given up (the reconnect follows): the spinner goes.
    void req_lose();

    int reward_video_amonut_coin = 0;
    std::int64_t cc = 0;
    // Seconds until the next video, from the stored time and the server's clock (capped); -1 when
    // none is due or the clock is not synchronised yet (then 0: nothing known).
    std::int64_t remaining_seconds() const;
    bool countdown_running() const { return !countdown_.done(); }

    ui::Button* btn_video() { return &btn_video_; }
    ui::Text* txt_desc() { return &txt_desc_; }
    ui::Text* txt_timer() { return &txt_timer_; }

private:
    void start_countdown();
    engine::Routine countdown();
    void store_ttl(std::int64_t ttl_s);
    void on_finished(bool completed);
    void fail(const Text& text);

    mysocket* manager_ = nullptr;
    rewarded_Video* video_ = nullptr;
    QString grant_;
    int language_laid_out_ = -1;
    ui::Button btn_video_;
    ui::Text txt_desc_, txt_timer_;
    engine::Routine countdown_;
    engine::RoutineGroup routines_;
};

}  // namespace kestrelo

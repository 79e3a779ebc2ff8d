#include "hud_timer.h"

#include "core/mysocket.h"

namespace kestrelo {

void timer_Img::init(mysocket* manager) {
    manager_ = manager;
    frame_ = manager->loop().on_frame(engine::Loop::Phase::panels, [this](double dt) {
        // Frames of a paused application do not count: resuming takes the whole span off at once.
        if (!work || paused_) return;
        dt_ = dt;
        time_core(true);
    });
    set_position({25, -25});
}

int timer_Img::font_size() const { return manager_ && manager_->App_RightToLeft ? 28 : 26; }

void timer_Img::set(double time_of_game, std::int64_t msg_current_time) {
    time_ = time_of_game;
    const double now = manager_ ? static_cast<double>(manager_->time_get()) : 0;
    current_value = time_of_game - (now - static_cast<double>(msg_current_time)) / 1000.0;
    need_req = current_value > 0 || (time_ <= 0 && manager_ && manager_->list_game_play.empty());
    // A clock standing still (an animation runs first) shows the time it will count from, not the
    // last turn's: the hakem whose trump the service named saw 00.00 through the whole deal.
    if (!work) time_core(false);
}

void timer_Img::start() {
    if (work) return;
    fill_ = time_ > 0 ? current_value / time_ : 0;
    if (manager_) manager_->time = current_value > 0;
    red_ = current_value <= 5;
    work = true;
    emit changed();
}

void timer_Img::pause() {
    work = false;
    time_core(false);
}

void timer_Img::time_core(bool from_update) {
    if (from_update) current_value -= dt_;
    if (current_value < 5) red_ = true;
    fill_ = time_ > 0 ? std::max(0.0, current_value / time_) : 0;
    const auto digits = [this](const QString& t) {
        QString out = manager_ ? manager_->num2lang(t) : t;
        return out.replace('/', '.');
    };
    if (current_value <= 0) {
        if (from_update && need_req && manager_) manager_->my_table_counter_req();
        work = false;
        text_ = digits(QStringLiteral("00.00"));
        if (manager_) manager_->time = false;
    } else {
        text_ = digits(QString::asprintf("%05.2f", current_value));
    }
    emit changed();
}

void timer_Img::hide() {
    work = false;
    red_ = false;
    fill_ = 0;
    current_value = 0;
    text_.clear();
    emit changed();
    set_active(false);
}

void timer_Img::application_paused(bool paused) {
    if (!manager_) return;
    if (paused) {
        if (!paused_) time_ad_pause = manager_->real_time();
        paused_ = true;
        return;
    }
    if (!paused_) return;
    paused_ = false;
    current_value -= manager_->real_time() - time_ad_pause;
    time_ad_pause = 0;
}

}  // namespace kestrelo

#pragma once

#include <QObject>

#include "admin.h"
#include "rewarded_video.h"
#include "store_pnl_free_coin.h"

namespace kestrelo {

class MainScene;

// The rewards of a run, owned by the main scene: the free-coin panel with its video button, the
// video layer, and the administrators' panels.
class Rewards : public QObject {
    Q_OBJECT
public:
    explicit Rewards(QObject* parent = nullptr) : QObject(parent) {}

    rewarded_Video video;
    Store_pnl_free_coin pnl_coin;
    Admin admin;
    Ad table_names;

    ADmanager& ad_manager() { return *pnl_coin.ad_manager(); }
    // The free-coin panel with a countdown running (no service).
    void demo_countdown(std::int64_t seconds);

    static Rewards* of(MainScene& scene);
};

// Makes the reward panels, registers them with their back-key rules, takes the core's calls for
// the start-up answer's video keys and the "ad_req", "ad_reward", "admin" and "448" answers, and
// opens the free-coin panel from the chips on the level bar.
Rewards* install_rewards(MainScene& scene);

}  // namespace kestrelo

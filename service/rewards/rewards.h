#pragma once

#include "service/config.h"
#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class Hub;

// Rewarded videos: "ad_req" says whether a video may be shown now (res 1 with a one-time grant and
// the zone, 2 switched off, 3 with the seconds still to wait, 4 a client too old), "ad_reward"
// claims a watched one (res 1 with the new balance in `coin` and the wait in `ttl`, else 3 with the
// wait). Every figure comes from the stored grants, never from the request.
class Rewards {
public:
    Rewards(Storage& storage, const GameSettings& settings, LogFn log);
    void install(Hub& hub);

    AdPolicy policy() const;

private:
    Storage& storage_;
    const GameSettings& settings_;
    LogFn log_;
};

}  // namespace service

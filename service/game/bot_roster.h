#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hokm/bot_policy.h"
#include "service/config.h"
#include "service/storage/storage.h"

namespace service {

// How well the bots at a table of stake row `stake_row` play: as the setting says when it names a
// strength; else the beginners' row gets easy bots, the next two rows normal ones, the rest strong.
hokm::Strength bot_strength_for(const GameSettings& settings, int stake_row);

// The bot players: accounts of their own kind, made on demand with everyday Persian and English
// names, levels spread over 1 to 15 and chips enough to play, and never at two tables at once.
class BotRoster {
public:
    BotRoster(Storage& storage, std::int64_t chips) : storage_(storage), chips_(chips) {}

    // An idle bot, picked at random (made when none is free), now busy. Throws StorageError.
    User take(std::int64_t now_ms);
    void release(UserId bot) { busy_.erase(bot); }
    bool busy(UserId bot) const { return busy_.count(bot) != 0; }
    std::size_t busy_count() const { return busy_.size(); }

    // The names bots are given, in the order they are tried.
    static const std::vector<std::string>& names();

private:
    User make(std::int64_t now_ms);

    Storage& storage_;
    std::int64_t chips_;
    std::set<UserId> busy_;
};

}  // namespace service

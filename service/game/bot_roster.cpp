/*
 * Hands out bot players and chooses how strongly they play. take asks storage for idle bots,
 * passing it the ids in busy_, and make creates a new account when none comes back. A bot stays
 * busy until release, so each take needs a release once the bot is done with. busy_ lives in
 * memory, while the accounts are in storage.
 */
#include "service/game/bot_roster.h"

#include <algorithm>
#include <random>

#include "service/secure_random.h"

namespace service {

hokm::Strength bot_strength_for(const GameSettings& settings, int stake_row) {
    if (settings.bot_strength) return *settings.bot_strength;
    return stake_row <= 0 ? hokm::Strength::easy : stake_row <= 2 ? hokm::Strength::normal : hokm::Strength::strong;
}

namespace {

constexpr std::size_t kPickAmong = 64;  // idle bots looked at for a pick
constexpr int kTopLevel = 15;

}  // namespace

const std::vector<std::string>& BotRoster::names() {
    static const std::vector<std::string> kNames = {
        "آرش", "Sara", "نیلوفر", "Kian", "بهرام", "Mina", "شیرین", "Dariush", "رضا", "Laleh", "مریم", "Omid",
        "کاوه", "Roya", "سپیده", "Babak", "فرهاد", "Nazanin", "پرستو", "Reza", "مهدی", "Emma", "ساناز", "Arman",
        "بیژن", "Yasmin", "الهام", "Navid", "کامران", "Shadi", "پویا", "Leila", "هستی", "Kourosh", "نرگس", "Ali",
        "سیاوش", "Parisa", "ژاله", "Hamid", "مهسا", "Daniel", "آناهیتا", "Farid", "تینا", "Sohrab", "بهار", "Ava",
    };
    return kNames;
}

User BotRoster::take(std::int64_t now_ms) {
    const std::vector<UserId> busy(busy_.begin(), busy_.end());
    std::vector<User> idle = storage_.idle_bots(busy, kPickAmong);
    User bot = idle.empty() ? make(now_ms) : idle[random_u64() % idle.size()];
    busy_.insert(bot.id);
    return bot;
}

User BotRoster::make(std::int64_t now_ms) {
    const std::vector<std::string> taken = storage_.bot_names();
    const auto& all = names();
    // The first name not given yet; past the list, names come round again with a number.
    std::string name;
    // With all 48 names taken, round 2 tries names such as "Sara 2"; the taken list is finite, so
    // some round finds a free one.
    for (std::size_t round = 1; name.empty(); ++round)
        for (const auto& n : all) {
            const std::string candidate = round == 1 ? n : n + " " + std::to_string(round);
            if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) {
                name = candidate;
                break;
            }
        }
    // Levels go round 1..15 in a scattered order, so a few bots already cover the range.
    const int level = static_cast<int>((taken.size() * 7) % kTopLevel) + 1;
    // With 0, 1, 2 and 3 names taken the levels are 1, 8, 15 and 7; since 7 and 15 share no
    // factor, 15 bots in a row get 15 different levels.
    User u;
    u.id = storage_.create_bot(name, level, chips_, now_ms);
    u.name = name;
    u.level = level;
    u.chips = chips_;
    u.bot = true;
    return u;
}

}  // namespace service

/*
 * Builds the list of free games as titles and a flat run of numbers, from the settings' kinds and
 * the first stake row.
 */
#include "service/game/free_games.h"

namespace service {

net::OrderedJson free_game_list(const GameSettings& g, int lang) {
    net::OrderedJson titles = net::OrderedJson::array();
    net::OrderedJson items = net::OrderedJson::array();
    const StakeRow row = g.stake_table.empty() ? StakeRow{} : g.stake_table.front();
    for (const auto& k : g.free_games) {
        titles.push_back(lang == 2 ? k.title_fa : lang == 3 ? k.title_far : k.title_en);
        // The numbers of title 2, counting from 0, are items 10 to 14.
        for (int n : {k.hands, row.win_score, row.lose_score, row.win_chips, row.entry_fee}) items.push_back(n);
    }
    return net::OrderedJson{{"part", "fglist"}, {"titles", std::move(titles)}, {"items", std::move(items)}};
}

}  // namespace service

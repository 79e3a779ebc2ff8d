/*
 * Makes the two ranking panels once per main scene and connects them to the core. After
 * installation the core's ranking call and the three answer parts go straight to the Ranking
 * panel, while closing and the back key run the same handlers as the panels' own buttons. The demo
 * builds a list text and sends it through the ordinary list reader, so it takes the same route as
 * a downloaded one.
 */
#include "ranking_panels.h"

#include "core/main_scene.h"
#include "core/mysocket.h"
#include "core/pnl_mother.h"

namespace kestrelo {

RankingPanels* RankingPanels::of(MainScene& scene) {
    // Finds the panels by their parent, so it relies on install_ranking() making them a direct
    // child of the scene; null before that.
    return scene.findChild<RankingPanels*>(QString(), Qt::FindDirectChildrenOnly);
}

RankingPanels* install_ranking(MainScene& scene) {
    // A second call must stop here, or the panels and their back rules would be registered twice.
    if (RankingPanels* existing = RankingPanels::of(scene)) return existing;
    // The scene owns the panels as their parent. The callbacks below capture plain pointers to
    // members of `p`, so they must not be called once it is gone.
    auto* p = new RankingPanels(&scene);
    mysocket& m = scene.core();
    Ranking* r = &p->ranking;
    ranking_Help* h = &p->ranking_help;

    // Both go with the user to a table; after a table they come back in front of the account panels.
    for (Panel* panel : std::initializer_list<Panel*>{r, h}) {
        m.panels().add(panel);
        panel->travels_with_table = true;
        panel->front_rank = 13;
    }
    r->close_for_all = [r] { r->btn_back_onclick(); };
    h->close_for_all = [h] { h->btn_ok_onclick(); };
    h->init(&m);
    r->init_main(&m, h);

    m.hooks.ranking_call = [r] { r->ranking_call(); };
    m.on_part("rank_1", [r](const net::receive_Base& d) { r->rank_1(d); });
    m.on_part("rank_3", [r](const net::receive_Base& d) { r->rank_3(d); });
    m.on_part("get_award", [r](const net::receive_Base& d) { r->award_res(d); });

    Pnl_Mother& mother = *m.pnl_mother_GO;
    mother.add_back_rule(Pnl_Mother::ranking, [h] { return h->shown(); }, [h] { h->btn_ok_onclick(); });
    mother.add_back_rule(Pnl_Mother::ranking, [r] { return r->shown(); }, [r] { r->btn_back_onclick(); });
    return p;
}

void RankingPanels::demo() {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    mysocket& m = scene->core();
    // Thirty players in each running league, the user twelfth today.
    const char* names[] = {"Shirin",  "Kaveh",   "Nasrin.k", "Arash_7",  "Leila",  "Dariush", "Mina",    "Babak",
                           "Parisa",  "Omid",    "Roya",     "ava.home", "Farhad", "Sima",    "Kian",    "Neda",
                           "Saman",   "Golnar",  "Payam",    "Ladan",    "Hooman", "Taraneh", "Navid",   "Yasmin",
                           "Behzad",  "Shadi",   "Ramin",    "Azadeh",   "Keyvan", "Mahsa"};
    std::string scores, pairs;
    for (int section = 0; section < 4; ++section) {
        // The first three leagues start at 360, 1440 and 3240, the overall one at 21440.
        std::int64_t score = section == 3 ? 21440 : 360 * (section + 1) * (section + 1);
        for (int i = 0; i < 30; ++i) {
            scores += std::to_string(score) + ",";
            score -= (section == 3 ? 310 : 12 * (section + 1)) + (i % 3) * 4;
            // Shifting the names by 7 per section gives each league another leader: Shirin first,
            // then Babak. Levels fall by one every three players, from 14 to 5.
            pairs += std::string(names[(i + section * 7) % 30]) + "," + std::to_string(14 - i / 3) + ",";
        }
    }
    // `scores` and `pairs` both end in a comma, so the parts join without one: 120 + 240 + 4 = 364
    // items.
    auto list = ranking::current_list(scores + pairs + "30,30,30,30");
    if (!list) return;
    // Already in shown form, as current_ranks() is not run here: the 12 means twelfth.
    ranking.array_my_rank_score_current = {12, 228, 9, 1012, 14, 3104, 37};
    // In milliseconds: 5 h 23 min 41 s from the core's present time.
    ranking.day_time = m.time_get() + 5 * 3'600'000 + 23 * 60'000 + 41'000;
    ranking.week_time = 3;
    ranking.month_time = 17;
    ranking.current_arrived(std::move(*list));
}

}  // namespace kestrelo

#include "lobby.h"

#include "core/main_scene.h"
#include "core/mysocket.h"
#include "core/pnl_games.h"
#include "core/pnl_mother.h"

namespace kestrelo {

Lobby* Lobby::of(MainScene& scene) { return scene.findChild<Lobby*>(QString(), Qt::FindDirectChildrenOnly); }

Lobby* install_lobby(MainScene& scene) {
    if (Lobby* existing = Lobby::of(scene)) return existing;
    auto* l = new Lobby(&scene);
    mysocket& m = scene.core();

    // The level bar is always on screen in the lobby and goes with the user to a table.
    m.panels().add(&l->pnl_level);
    l->pnl_level.travels_with_table = true;
    m.panels().add(&l->zarib_help);
    l->zarib_help.travels_with_table = true;
    l->zarib_help.front_rank = 11;
    l->zarib_help.close_for_all = [z = &l->zarib_help] { z->btn_ok_onclick(); };
    m.panels().add(&l->free_games);
    l->free_games.front_rank = 14;
    l->free_games.close_for_all = [f = &l->free_games] { f->hide(); };
    m.panels().add(&l->pnl_qplay);
    l->pnl_qplay.front_rank = 15;
    l->pnl_qplay.close_for_all = [q = &l->pnl_qplay] { q->hide(); };

    l->pnl_level.init(&m);
    l->zarib_help.init(&m);
    l->pnl_qplay.init(&m, m.pnl_games ? m.pnl_games->btn_qplay() : nullptr,
                      m.pnl_games ? m.pnl_games->btn_free_games() : nullptr, &l->free_games);

    // Standing: the core's updates reach the bar.
    pnl_Level* level = &l->pnl_level;
    auto show_standing = [level, &m] {
        if (m.game_current == game_Current::hokm) level->level_score_set(m.hokm_level_int, m.hokm_score);
    };
    m.hooks.level_panel_show = [level, show_standing] {
        show_standing();
        level->level_score_show(true);
    };
    m.hooks.level_panel_hide_score = [level] { level->level_score_show(false); };
    // Shown from the first session sync on (before it there is no standing to show).
    QObject::connect(&m, &mysocket::standingChanged, level, [level, show_standing, &m] {
        level->coin_set(m.coin);
        show_standing();
        level->show();
    });
    level->level_score_show(false);

    QPlay* q = &l->pnl_qplay;
    m.on_part("qplay", [q](const net::receive_Base& r) { q->receive_data(r); });
    m.on_part("fglist", [q](const net::receive_Base& r) { q->freegamelist(r); });
    m.on_request_lost("qplay", [q](int, std::int64_t, std::int64_t) { q->req_lose(); });
    m.hooks.qplay_resume = [q] { q->call_in_sync(); };

    Pnl_Mother& mother = *m.pnl_mother_GO;
    mother.add_back_rule(Pnl_Mother::stake_help, [l] { return l->zarib_help.shown(); }, [l] { l->zarib_help.btn_ok_onclick(); });
    mother.add_back_rule(Pnl_Mother::quick_play, [l] { return l->free_games.shown(); }, [l] { l->free_games.btn_cancel_onclick(); });
    // While waiting for players the back key is Cancel; once cancelling it does nothing more.
    mother.add_back_rule(Pnl_Mother::quick_play, [q] { return q->shown(); }, [q] { q->btn_cancel_OnClick(); });
    return l;
}

void Lobby::demo_standing() {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    mysocket& m = scene->core();
    m.hokm_zarib_set(QStringLiteral("Beginners,مبتدی,مبتدی,10,5,90,50,"
                                    "Silver,سیمین,نقره‌ای,20,10,450,250,"
                                    "Gold,زرین,طلایی,40,20,1800,1000"));
    m.hokm_level_int = 6;
    m.hokm_level = mysocket::card_level(6);
    m.hokm_score = 3120;
    m.coin = 12500;
    emit m.standingChanged();
}

}  // namespace kestrelo

namespace kestrelo {

void Lobby::demo_quick_play() {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    demo_standing();
    scene->core().gameIconTouch(game_Current::hokm);
    pnl_qplay.demo(3);
}

}  // namespace kestrelo

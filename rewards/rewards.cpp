/*
 * Creates the reward objects of a scene and wires them into the core. A start-up answer
 * initialises the ad manager, service answers and lost requests go by part name to the ad manager
 * or to an administrators' panel, and the open hooks and back-key rules show and hide the panels.
 * The callbacks hold raw pointers into the Rewards object, a child of the scene, so it has to
 * outlive their last call.
 */
#include "rewards.h"

#include "core/main_scene.h"
#include "core/mysocket.h"
#include "core/pnl_mother.h"
#include "core/preference_keys.h"

namespace kestrelo {

Rewards* Rewards::of(MainScene& scene) { return scene.findChild<Rewards*>(QString(), Qt::FindDirectChildrenOnly); }

Rewards* install_rewards(MainScene& scene) {
    // A second call must stop here: going on would chain the start-up hook again and add a second
    // set of panels and back rules.
    if (Rewards* existing = Rewards::of(scene)) return existing;
    auto* r = new Rewards(&scene);
    mysocket& m = scene.core();

    m.panels().add(&r->pnl_coin);
    r->pnl_coin.travels_with_table = true;
    r->pnl_coin.front_rank = 12;
    // Closing goes through the back handler because that hides the ad manager as well as the
    // panel; the two panels below need a plain hide().
    r->pnl_coin.close_for_all = [p = &r->pnl_coin] { p->btn_back_onclick(); };
    for (Panel* p : std::initializer_list<Panel*>{&r->admin, &r->table_names}) {
        m.panels().add(p);
        p->close_for_all = [p] { p->hide(); };
    }
    // The video plays above everything, the spinner included.
    m.panels().add(&r->video);
    r->video.dialog = true;
    r->video.travels_with_table = true;

    r->pnl_coin.init(&m);
    r->admin.init(&m);
    r->table_names.init(&m);
    m.ad_manager = &r->pnl_coin;

    // Every accepted start-up answer carries the amount; the first one also the video network's key.
    m.hooks.bootstrap_accepted = [r, &m, before = std::move(m.hooks.bootstrap_accepted)](const net::http_res& res) {
        // The hook installed earlier was moved into this one, so it would be lost if it were not
        // called here.
        if (before) before(res);
        r->ad_manager().init(&m, &r->video, QString::fromStdString(res.t_app_id), res.rv_amount);
    };
    ADmanager* ad = &r->ad_manager();
    m.on_part("ad_req", [ad](const net::receive_Base& d) { ad->ad_req_response(d); });
    m.on_part("ad_reward", [ad](const net::receive_Base& d) { ad->ad_reward_response(d); });
    m.on_request_lost("ad_req", [ad](int, std::int64_t, std::int64_t) { ad->req_lose(); });
    m.on_request_lost("ad_reward", [ad](int, std::int64_t, std::int64_t) { ad->req_lose(); });
    m.on_part("admin", [r](const net::receive_Base& d) { r->admin.receive_data(d); });
    m.on_part("448", [r](const net::receive_Base& d) { r->table_names.receive_data("448", d); });
    m.on_request_lost("856", [r](int, std::int64_t, std::int64_t) { r->table_names.req_lose(); });
    m.hooks.free_coin_open = [r] { r->pnl_coin.show(); };
    m.hooks.admin_open = [r] { r->admin.open(); };
    m.hooks.table_names_open = [r, &m] {
        if (m.admin == 1) r->table_names.show();
    };

    Pnl_Mother& mother = *m.pnl_mother_GO;
    // A video cannot be left with the back key: its skip button is the way out.
    mother.add_back_rule(Pnl_Mother::message_box - 1, [r] { return r->video.shown(); }, [] {});
    mother.add_back_rule(Pnl_Mother::coin_panel, [r] { return r->pnl_coin.shown(); }, [r] { r->pnl_coin.btn_back_onclick(); });
    mother.add_back_rule(Pnl_Mother::account_panel, [r] { return r->table_names.shown(); }, [r] { r->table_names.hide(); });
    mother.add_back_rule(Pnl_Mother::account_panel, [r] { return r->admin.shown(); }, [r] { r->admin.hide(); });
    return r;
}

void Rewards::demo_countdown(std::int64_t seconds) {
    auto* scene = parent() ? qobject_cast<MainScene*>(parent()) : nullptr;
    if (!scene) return;
    mysocket& m = scene->core();
    m.time_diff = 1;  // a synchronised clock, for the demonstration
    ad_manager().init(&m, &video, QStringLiteral("demo"), 50);
    // The end of the wait is stored as an absolute time in milliseconds: 3725 seconds become
    // time_get() + 3725000. It is written before show() so that the panel opens with it.
    m.prefs().set_string(pref::ad_ttl, QString::number(m.time_get() + seconds * 1000));
    pnl_coin.show();
}

}  // namespace kestrelo

#pragma once

// The lobby's scenario, shared by the end-to-end test (virtual time, in-process relays) and the soak
// run (real time, real sockets, the relay as its own process). A host creates a private table with
// rules of her own through the creation form; a seeker finds it on the second page of a list longer
// than a page (the service's pages hold two tables), and his touch sends a join request the host
// hears of, which he cannot repeat meanwhile. The host opens the table to all through its
// information panel; the seeker joins from a fresh list; both tables play by the same rules; the
// host's rule change empties both ready lists. `Net` is as for the room's scenario, with `svc()`.
#include "core/join_requests.h"
#include "core/spinner.h"
#include "lobby/lobby.h"
#include "room_scenario.h"

namespace e2e::room {

inline kestrelo::Lobby& lobby_of(Person& p) { return *kestrelo::Lobby::of(*p.client->scene); }

// The table ids the person's list shows, in order.
inline std::vector<std::string> list_ids(Person& p) {
    std::vector<std::string> out;
    for (kestrelo::TablesRow* r : lobby_of(p).pnl_tables.row_list())
        if (auto* t = qobject_cast<kestrelo::pnl_Tables_Hokm_Item*>(r)) out.push_back(t->table_id.toStdString());
    return out;
}
inline kestrelo::pnl_Tables_Hokm_Item* row_of(Person& p, const std::string& id) {
    for (kestrelo::TablesRow* r : lobby_of(p).pnl_tables.row_list())
        if (auto* t = qobject_cast<kestrelo::pnl_Tables_Hokm_Item*>(r); t && t->table_id.toStdString() == id) return t;
    return nullptr;
}
inline bool list_ready(Person& p) { return lobby_of(p).pnl_tables.can_search && !lobby_of(p).pnl_tables.spinner_shown(); }

inline hokm::hokm_Rules_Info rules_shown(Person& p) {
    kestrelo::hokm_Rules_pnl& r = p.room()->rules_panel();
    kestrelo::hokm_info_Pnl& i = p.room()->info_panel();
    hokm::hokm_Rules_Info out;
    out.level = r.drp_level()->value();
    out.dast_count = r.drp_dast_count()->value() + 1;
    out.timeg = r.drp_time()->value() + 10;
    out.sna = r.tgl_sna()->is_on();
    out.koot_d6 = r.tgl_koot_d6()->is_on();
    out._6655 = r.tgl_6655()->is_on();
    out.r = r.tgl_ace()->is_on();
    out.title = i.inp_title()->text().toStdString();
    out.desc = i.inp_desc()->text().toStdString();
    out.min_level = i.drp_min_level()->value() + 1;
    out.join_state = i.drp_join_state()->value();
    return out;
}

template <class Net>
void lobby_scenario(Net& net) {
    Person& ava = net.add("Ava");
    Person& bahram = net.add("Bahram");
    std::vector<Person*> fillers{&net.add("Cyrus"), &net.add("Dara"), &net.add("Elham")};

    // Ava's private table through the creation form, every rule away from its default.
    ava.core().set_App_Language(kestrelo::App_Language::English);
    ava.core().gameIconTouch(kestrelo::game_Current::hokm);
    ava.core().i_am_guest = 0;
    kestrelo::hokm_rules_Pnl_get_table& form = lobby_of(ava).hokm_get_table;
    lobby_of(ava).pnl_tables.btn_create()->click();
    ASSERT_TRUE(form.shown());
    form.inp_title()->edit("Ava's \"place\" \\ by invitation");
    form.inp_desc()->edit("Line one\nline two");
    form.drp_level()->choose(1);
    form.drp_dast_count()->choose(6);
    form.drp_time()->choose(20);
    form.drp_min_level()->choose(2);
    form.drp_join_state()->choose(1);
    form.tgl_custom()->flip();
    form.tgl_sna()->flip();
    form.tgl_koot_d6()->flip();
    form.tgl_6655()->flip();
    const hokm::hokm_Rules_Info chosen = form.selected();
    form.btn_create()->click();
    ASSERT_TRUE(net.until([&] { return ava.room() != nullptr && !ava.core().table_id.isEmpty(); }));
    const std::string t1 = ava.core().table_id.toStdString();
    EXPECT_FALSE(form.shown());
    EXPECT_EQ(rules_shown(ava), chosen) << "the creator's panels show what she chose";
    EXPECT_EQ(chosen.title, "Ava's \"place\" \\ by invitation");
    EXPECT_EQ(chosen.desc, "Line oneline two");
    net.svc().with_rooms([&](service::Rooms& rooms) {
        EXPECT_EQ(rooms.table(t1)->rules, chosen) << "kept as chosen";
        return 0;
    });
    // Three newer tables: Ava's is on the second page of two.
    for (Person* f : fillers) {
        hokm::hokm_Rules_Info r;
        r.title = f->name + "'s";
        create_table(*f, r);
        ASSERT_TRUE(net.until([&] { return f->room() != nullptr && !f->core().table_id.isEmpty(); }));
        net.settle(1);  // each a second younger
    }

    // Bahram's list: page 1, then pulled up past its end for page 2.
    std::vector<std::string> heard;
    bahram.core().set_App_Language(kestrelo::App_Language::English);
    bahram.core().gameIconTouch(kestrelo::game_Current::hokm);
    ASSERT_TRUE(net.until([&] { return list_ready(bahram); }));
    const std::vector<std::string> page1 = list_ids(bahram);
    EXPECT_EQ(page1, (std::vector<std::string>{fillers[2]->core().table_id.toStdString(),
                                               fillers[1]->core().table_id.toStdString()}));
    lobby_of(bahram).pnl_tables.drag_ended(200, 0);
    ASSERT_TRUE(net.until([&] { return list_ready(bahram) && list_ids(bahram).size() == 4; }));
    EXPECT_EQ(list_ids(bahram).back(), t1);
    const std::vector<std::string> both_pages = list_ids(bahram);
    const std::set<std::string> distinct(both_pages.begin(), both_pages.end());
    EXPECT_EQ(distinct.size(), 4u);
    kestrelo::pnl_Tables_Hokm_Item* row = row_of(bahram, t1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title()->text().toStdString(), chosen.title);
    EXPECT_EQ(row->join_state_text()->text(), "Join status: Private");
    EXPECT_EQ(row->dast()->text(), "7 dast");

    // His touch asks the host.
    ava.table()->on_table_part("table_join_req", [&](const net::receive_Base& m) { heard.push_back(m.sender.value_or("")); });
    row->OnPointerClick();
    EXPECT_EQ(bahram.core().message->text()->text(), "Do you want to send join request to selected table?");
    say_yes(bahram);
    ASSERT_TRUE(net.until([&] { return !heard.empty() && !bahram.core().spinner_full_screen->shown(); }));
    EXPECT_EQ(heard, std::vector<std::string>{std::to_string(bahram.user)});
    EXPECT_EQ(bahram.core().message->text()->text(), "Join request sent..");
    EXPECT_TRUE(kestrelo::join_requests::sent_at(bahram.core().prefs(), QString::fromStdString(t1)).has_value());
    // Meanwhile the request stands: the row says how long to wait, the service is not asked.
    net.settle(2);
    row->OnPointerClick();
    EXPECT_TRUE(bahram.core().message->text()->text().startsWith("You already sent join request to this table"));
    net.settle(1);
    EXPECT_EQ(heard.size(), 1u);

    // Ava opens the table to all; Bahram refreshes and joins.
    ASSERT_TRUE(settled(net, ava));
    own_menu(ava).btn_table_specification()->click();
    ASSERT_TRUE(ava.room()->info_panel().shown());
    ava.room()->info_panel().drp_join_state()->choose(0);
    ava.room()->info_panel().btn_set_info_onclick();
    ASSERT_TRUE(net.until([&] { return rules_shown(ava).join_state == 0 && !ava.core().spinner_full_screen->shown(); }));
    bahram.core().message->hide();
    lobby_of(bahram).pnl_tables.drag_ended(-100, 0);
    ASSERT_TRUE(net.until([&] { return list_ready(bahram) && list_ids(bahram).size() == 2; }));
    lobby_of(bahram).pnl_tables.drag_ended(200, 0);
    ASSERT_TRUE(net.until([&] { return list_ready(bahram) && list_ids(bahram).size() == 4; }));
    row = row_of(bahram, t1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->join_state_text()->text(), "Join status: All");
    row->OnPointerClick();
    EXPECT_EQ(bahram.core().message->text()->text(), "Do you want to join the selected table?");
    say_yes(bahram);
    ASSERT_TRUE(net.until([&] { return bahram.at(t1) && settled(net, bahram); }));
    hokm::hokm_Rules_Info now = chosen;
    now.join_state = 0;
    EXPECT_EQ(bahram.table()->rules, now);
    EXPECT_EQ(ava.table()->rules, now);
    EXPECT_EQ(rules_shown(bahram), now);
    EXPECT_EQ(rules_shown(ava), now);

    // Both ready; Ava's rule change sends them back to not ready, on both sides.
    std::vector<Person*> both{&ava, &bahram};
    ASSERT_TRUE(net.until([&] {
        for (Person* p : both) ready_up(*p);
        return net.room(t1).ready.size() == 2 && agree(net, t1, both);
    })) << describe(net, t1, both);
    ASSERT_TRUE(settled(net, ava));
    own_menu(ava).btn_rule()->click();
    kestrelo::hokm_Rules_pnl& panel = ava.room()->rules_panel();
    ASSERT_TRUE(panel.editable());
    panel.drp_dast_count()->choose(0);
    panel.tgl_ace()->flip();
    panel.btn_ok_onclick();
    ASSERT_TRUE(net.until([&] {
        return bahram.table()->rules.dast_count == 1 && ava.table()->rules.dast_count == 1 &&
               !ava.core().spinner_full_screen->shown();
    }));
    EXPECT_TRUE(net.room(t1).ready.empty());
    ASSERT_TRUE(net.until([&] { return agree(net, t1, both); })) << describe(net, t1, both);
    for (Person* p : both) {
        EXPECT_FALSE(p->room()->ready().get_me_status()) << p->name;
        EXPECT_TRUE(p->table()->rules.r) << p->name;
        EXPECT_EQ(rules_shown(*p).dast_count, 1) << p->name;
    }
    EXPECT_TRUE(net.abandoned.empty()) << net.abandoned.front();
}

}  // namespace e2e::room

#pragma once

// The themes at a room table with three real clients, shared by the end-to-end test (virtual time,
// straight or through in-process relays) and the soak run (real time, the relay as its own
// process). Ava hosts; Bahram and Cyrus follow the host's theme. Cyrus saves a theme: it is his
// alone, and from then on his table shows his own (his menu's Host switch turns off). Ava saves one through her table menu: the table wears it, Bahram's table shows
// it, Cyrus's keeps his own until he turns the menu's Host switch on. Bahram leaves and joins again,
// Cyrus reconnects: both still show what the service holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "appearance/appearance.h"
#include "core/preference_keys.h"
#include "core/theme_code.h"
#include "net/receive_base.h"
#include "room_scenario.h"

namespace e2e::theme {

using e2e::room::Person;
namespace theme_code = kestrelo::theme_code;

inline kestrelo::Appearance& appearance(Person& p) { return *kestrelo::Appearance::of(*p.client->scene); }

// The pictures a table shows: cloth, centre cloth (0 when off) and card back.
struct Shown {
    int cloth = 0, runner = 0, back = 0;
    bool operator==(const Shown&) const = default;
};
inline Shown shown(Person& p) {
    using Slot = kestrelo::Theme_textures::Slot;
    const kestrelo::Theme_textures& t = appearance(p).textures;
    return {t.shown(Slot::cloth), t.shown(Slot::runner), t.shown(Slot::back)};
}
inline Shown pictures_of(const std::string& text) {
    const auto t = theme_code::parse(text).value_or(*theme_code::parse(theme_code::default_theme));
    return {theme_code::tables_main()[static_cast<std::size_t>(t.main)],
            t.runner_on ? theme_code::tables_runner()[static_cast<std::size_t>(t.runner)] : 0,
            theme_code::cards_back()[static_cast<std::size_t>(t.back)]};
}
inline std::string describe(const Shown& s) {
    return std::to_string(s.cloth) + "/" + std::to_string(s.runner) + "/" + std::to_string(s.back);
}

// The text the panel shows now (what Ok sends).
inline std::string chosen_text(Person& p) {
    kestrelo::Theme* panel = appearance(p).theme();
    theme_code::Theme t;
    t.main = panel->theme_table()->main_index;
    t.runner_on = panel->theme_table()->runner_enable;
    t.runner = panel->theme_table()->runner_index;
    t.back = panel->theme_back_card()->b_card_index;
    return theme_code::text(t);
}

// Saves through the panel until the service holds `want` for `p` (a link that lost the request
// frees the button, and the player presses again). `open` opens the panel.
template <class Net, class Open>
bool save(Net& net, Person& p, Open open, int steps, int runner_steps, int back_steps, std::string& want) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!e2e::room::settled(net, p)) return false;
        open();
        kestrelo::Theme* panel = appearance(p).theme();
        if (!panel || !panel->shown()) {
            net.settle(1);
            continue;
        }
        kestrelo::Theme_table& t = *panel->theme_table();
        if (attempt == 0) {
            for (int i = 0; i < steps; ++i) t.btn_main_next()->click();
            if (!t.tgl_runner()->is_on()) t.tgl_runner()->flip();
            for (int i = 0; i < runner_steps; ++i) t.btn_runner_next()->click();
            panel->btn_back_card()->click();
            for (int i = 0; i < back_steps; ++i) panel->theme_back_card()->btn_previous()->click();
            want = chosen_text(p);
        } else {
            // The link lost it and the table came back with the theme the service holds: the
            // same choice again.
            const theme_code::Theme w = *theme_code::parse(want);
            t.sldr_main()->set_value(w.main);
            if (!t.tgl_runner()->is_on()) t.tgl_runner()->flip();
            t.sldr_runner()->set_value(w.runner);
            panel->theme_back_card()->sldr()->set_value(w.back);
            if (chosen_text(p) != want) return false;
        }
        panel->btn_ok()->click();
        if (!net.until([&] { return !appearance(p).theme_btn()->spinning(); })) return false;
        if (net.storage().find_user(p.user)->theme == want) return true;
    }
    return false;
}

template <class Net>
void scenario(Net& net) {
    using namespace e2e::room;
    Person& ava = net.add("Ava");
    Person& bahram = net.add("Bahram");
    Person& cyrus = net.add("Cyrus");
    std::vector<Person*> all{&ava, &bahram, &cyrus};

    create_table(ava, table_rules(true));
    ASSERT_TRUE(net.until([&] { return ava.room() != nullptr && !ava.core().table_id.isEmpty(); }));
    const std::string t1 = ava.core().table_id.toStdString();
    for (Person* p : {&bahram, &cyrus}) join_table(*p, t1);
    ASSERT_TRUE(net.until([&] { return agree(net, t1, all) && net.room(t1).members.size() == 3; }))
        << describe(net, t1, all);
    const std::string start = net.room(t1).theme;
    for (Person* p : all) EXPECT_EQ(shown(*p), pictures_of(start)) << p->name;

    // Cyrus's own theme: his table shows it, the service keeps it as his, the table keeps its own.
    std::string mine;
    ASSERT_TRUE(save(net, cyrus, [&] { appearance(cyrus).theme_btn()->btn_OnClick(); }, 3, 7, 2, mine));
    EXPECT_EQ(cyrus.core().theme.toStdString(), mine);
    EXPECT_EQ(shown(cyrus), pictures_of(mine));
    EXPECT_TRUE(cyrus.core().use_theme_me) << "a member's save makes it the theme his table shows";
    EXPECT_EQ(cyrus.core().prefs().get_int(kestrelo::pref::thume, -1), 1);
    EXPECT_FALSE(cyrus.room()->menu().tgl_host()->background()->is_on());
    EXPECT_EQ(net.room(t1).theme, start);
    net.settle(2);
    for (Person* p : {&ava, &bahram}) EXPECT_EQ(shown(*p), pictures_of(start)) << p->name;

    // Ava's, from the Theme button of her table menu: the table's theme for everyone who follows it.
    std::string hosts;
    ASSERT_TRUE(save(net, ava, [&] { own_menu(ava).btn_theme()->click(); }, 11, 20, 5, hosts));
    ASSERT_NE(hosts, mine);
    ASSERT_TRUE(net.until([&] {
        return net.room(t1).theme == hosts && shown(bahram) == pictures_of(hosts) && shown(ava) == pictures_of(hosts) &&
               cyrus.core().theme_tbl.toStdString() == hosts;
    })) << "Ava " << describe(shown(ava)) << " Bahram " << describe(shown(bahram)) << " want " << describe(pictures_of(hosts));
    EXPECT_EQ(ava.core().theme.toStdString(), hosts);
    EXPECT_EQ(bahram.core().theme_tbl.toStdString(), hosts);
    EXPECT_EQ(shown(cyrus), pictures_of(mine)) << "his own theme stays";
    EXPECT_FALSE(own_menu(cyrus).tgl_host()->background()->is_on()) << "his menu says he shows his own";
    cyrus.room()->menu().menu_hidden();

    // Bahram leaves and joins again; Cyrus's link goes and comes back (his sync puts him back at
    // the table): both still show what the service holds.
    ASSERT_TRUE(settled(net, bahram));
    own_menu(bahram).btn_leave()->click();
    say_yes(bahram);
    ASSERT_TRUE(net.until([&] { return bahram.in_lobby() && net.room(t1).members.size() == 2; }));
    join_table(bahram, t1);
    const std::string text = R"({"cc":1,"part":"tables","t":0})";
    net::msg lost(0, "0", std::int64_t{1}, net::Bytes(text.begin(), text.end()), 0, text);
    cyrus.core().routines().start(cyrus.core().req_time_lose_handel(lost));
    ASSERT_TRUE(net.until([&] { return !cyrus.core().connected; }));
    ASSERT_TRUE(net.until([&] {
        return agree(net, t1, all) && net.room(t1).members.size() == 3 && settled(net, cyrus) && settled(net, bahram) &&
               shown(bahram) == pictures_of(hosts) && shown(cyrus) == pictures_of(mine);
    })) << describe(net, t1, all) << " Bahram " << describe(shown(bahram)) << " Cyrus " << describe(shown(cyrus));
    EXPECT_EQ(cyrus.core().theme_tbl.toStdString(), net.room(t1).theme);
    EXPECT_EQ(cyrus.core().theme.toStdString(), net.storage().find_user(cyrus.user)->theme);
    EXPECT_EQ(bahram.core().theme_tbl.toStdString(), net.room(t1).theme);

    // Cyrus turns the Host switch on: the host's theme, at once and without a request.
    ASSERT_TRUE(settled(net, cyrus));
    own_menu(cyrus).tgl_host()->background()->flip();
    cyrus.room()->menu().menu_hidden();
    EXPECT_FALSE(cyrus.core().use_theme_me);
    EXPECT_EQ(cyrus.core().prefs().get_int(kestrelo::pref::thume, -1), 0);
    EXPECT_EQ(shown(cyrus), pictures_of(hosts));

    net.settle(5);
    for (Person* p : all) EXPECT_EQ(shown(*p), pictures_of(hosts)) << p->name;
    // Nothing given up but the request the test made the link lose.
    std::vector<std::string> given_up = net.abandoned;
    std::erase_if(given_up, [](const std::string& l) { return l.rfind(R"(request abandoned: part "tables" cc 1 )", 0) == 0; });
    EXPECT_TRUE(given_up.empty()) << given_up.front();
}

}  // namespace e2e::theme

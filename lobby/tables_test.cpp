// The table list, the join flow and the creation form against a scripted peer: pages applied only
// to the search they answer, rows updated in place, the pull gestures, every join answer's words,
// the remembered join requests, and the creation request's members and texts.
#include <gtest/gtest.h>

#include "core/join_requests.h"
#include "core/pnl_games.h"
#include "core/preference_keys.h"
#include "lobby_fixture.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// Shared setup for the list, join and creation tests: the peer is connected and the language is
// fixed to English before a test body runs, because notices and labels are compared word for word.
// A constructor can't use the ASSERT macros, so a failed connection is recorded and the body still
// runs.
struct TablesFixture : LobbyFixture {
    TablesFixture() {
        EXPECT_TRUE(connect());
        core().set_App_Language(App_Language::English);
    }
    pnl_Tables& list() { return lobby->pnl_tables; }
    hokm_rules_Pnl_get_table& form() { return lobby->hokm_get_table; }
    // Hokm's tables opened from the games list; the first page's request.
    net::Json open() {
        core().gameIconTouch(game_Current::hokm);
        loop().tick(0.02);
        // A call to sent() hands over what went out since the previous call for that part, so
        // reading the first request here keeps it out of later counts.
        const auto asked = sent("tables");
        return asked.empty() ? net::Json() : asked.back();
    }
    // The number of the list's latest search. An answer has to echo it, so read it again after a
    // refresh or a further page.
    std::int64_t last_cc() { return list().cc; }
    // Answers a search with one page; next is the page number the list should ask for afterwards.
    // The data member is a string holding JSON, not a nested object, so the object is dumped to
    // text, then wrapped and dumped again to quote and escape it.
    void page(std::int64_t cc, const std::string& items, int reset = 1, std::int64_t next = 2) {
        net::Json d = {{"Items", net::Json::parse(items)}};
        answer(R"("part":"tables","game":"hokm","cc":)" + std::to_string(cc) + R"(,"set_number":)" +
               std::to_string(next) + R"(,"reset":)" + std::to_string(reset) + R"(,"_v":0,"data":)" +
               net::Json(d.dump()).dump());
    }
    // Reduces the rows to strings, a table's id or another row's kind, so that a single comparison
    // covers order, count and the presence of a notice or the empty row.
    std::vector<std::string> kinds() {
        std::vector<std::string> out;
        for (TablesRow* r : list().row_list()) {
            auto* t = qobject_cast<pnl_Tables_Hokm_Item*>(r);
            out.push_back((t ? t->table_id : r->kind()).toStdString());
        }
        return out;
    }
    // The index counts all rows, so with a notice on top the first table is row 1. Gives null for
    // a row that is not a Hokm table.
    pnl_Tables_Hokm_Item* row(int i) { return qobject_cast<pnl_Tables_Hokm_Item*>(list().row_list()[static_cast<std::size_t>(i)]); }
};

// One table row as the service writes it. In join_s 0 is open, 1 private and 2 closed. The title
// is pasted in unescaped, so a quote or backslash in it would break the JSON that page() parses.
std::string table(const std::string& id, int join_s = 0, int min_l = 1, int playing = 0, const std::string& title = "T") {
    return R"({"table_id":")" + id + R"(","sna":1,"dast_count":3,"isplaying":)" + std::to_string(playing) +
           R"(,"title":")" + title + R"(","desc":"d","min_l":)" + std::to_string(min_l) + R"(,"join_s":)" +
           std::to_string(join_s) + R"(,"level":1,"r":0})";
}
const std::string A = "AAAAAAAAAAAAAAAAAAAAAAAA", B = "BBBBBBBBBBBBBBBBBBBBBBBB", C = "CCCCCCCCCCCCCCCCCCCCCCCC";

}  // namespace

TEST(TableList, TheFirstRequestCarriesTheVersionAndPagesApplyOnlyToTheirOwnSearch) {
    TablesFixture t;
    const net::Json first = t.open();
    EXPECT_EQ(first.value("_v", 0), 20);
    EXPECT_EQ(first.value("set_number", 0), 1);
    EXPECT_EQ(first.value("game", ""), "hokm");
    EXPECT_TRUE(t.list().spinner_shown());
    // Saved before the refresh, which gives the list a new number.
    const std::int64_t stale = t.last_cc();

    // The user refreshes before the first page arrives: the old page is for a list that is gone.
    t.list().data_not_load();
    t.list().btn_search_onclick();
    t.loop().tick(0.02);
    const auto again = t.sent("tables");
    ASSERT_EQ(again.size(), 1u);
    // The version goes with the opening request; a refresh does not repeat it.
    EXPECT_FALSE(again[0].contains("_v"));
    // The late page names 9 as its next page. Had it been applied, table A would be listed, the
    // spinner would stop while the new search is still out, and the next request would skip ahead.
    t.page(stale, "[" + table(A) + "]", 1, 9);
    EXPECT_TRUE(t.kinds().empty());
    EXPECT_TRUE(t.list().spinner_shown());
    EXPECT_FALSE(t.list().can_search);

    t.page(t.last_cc(), "[" + table(B) + "," + table(C, 1, 1, 1) + "]");
    EXPECT_EQ(t.kinds(), (std::vector<std::string>{B, C}));
    // Comes from the accepted page; the 9 of the stale one left no trace.
    EXPECT_EQ(t.list().set_number, 2);
    EXPECT_FALSE(t.list().spinner_shown());
    EXPECT_TRUE(t.list().can_search);
    EXPECT_EQ(t.row(1)->state()->text(), "Playing...");
    EXPECT_EQ(t.row(1)->state_color(), t.core().color_red220);
    EXPECT_EQ(t.row(0)->state_color(), t.core().color_green_220);
    EXPECT_EQ(t.row(1)->join_state_text()->text(), "Join status: Private");
}

TEST(TableList, MorePagesUpdateListedTablesInPlaceAndOneNoticeStaysOnTop) {
    TablesFixture t;
    t.open();
    t.page(t.last_cc(), R"([{"title":"News","desc":"one"},)" + table(A) + "," + table(B) + "]");
    EXPECT_EQ(t.kinds(), (std::vector<std::string>{"notice", A, B}));

    // Pulled up past the end: the next page, rows kept.
    t.list().drag_ended(200, 50);
    t.loop().tick(0.02);
    const auto more = t.sent("tables");
    ASSERT_EQ(more.size(), 1u);
    // The 2 is the set_number the first page delivered, not a count kept by the test.
    EXPECT_EQ(more[0].value("set_number", 0), 2);
    // With reset 0 the rows stay. B is already listed, so its row takes the new title and entry
    // state without moving, C is appended, and the second notice replaces the text of the first
    // instead of adding a row.
    t.page(t.last_cc(), R"([{"title":"News","desc":"two"},)" + table(B, 2, 1, 0, "B again") + "," + table(C) + "]", 0, 3);
    EXPECT_EQ(t.kinds(), (std::vector<std::string>{"notice", A, B, C}));
    EXPECT_EQ(t.row(2)->title()->text(), "B again");
    EXPECT_EQ(t.row(2)->join_state_text()->text(), "Join status: Closed");
    // row(0) would be null here, since a notice is not a Hokm table row; hence the cast to the
    // item type.
    EXPECT_EQ(static_cast<Tables_item*>(t.list().row_list()[0])->desc()->text(), "two");

    // Not pulled far enough, or a request still out: nothing.
    t.list().drag_ended(120, 50);
    t.list().drag_ended(-60, 50);
    t.loop().tick(0.02);
    EXPECT_TRUE(t.sent("tables").empty());
    // Pulled down past the top: a new search from page 1, the list emptied.
    t.list().drag_ended(-80, 50);
    t.loop().tick(0.02);
    const auto fresh = t.sent("tables");
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].value("set_number", 0), 1);
    // The rows go when the request is sent, before any answer arrives.
    EXPECT_TRUE(t.kinds().empty());
    t.list().drag_ended(-80, 50);  // while it waits
    t.loop().tick(0.02);
    EXPECT_TRUE(t.sent("tables").empty());
    t.page(t.last_cc(), "[]");
    EXPECT_EQ(t.kinds(), (std::vector<std::string>{"empty"}));
    auto* empty = static_cast<Empty_Item*>(t.list().row_list()[0]);
    EXPECT_EQ(empty->text()->text(), "No table found");
}

TEST(TableList, TouchingARowRefusesLocallyOrAsksThenSendsTheJoin) {
    TablesFixture t;
    t.core().hokm_level_int = 4;
    t.open();
    // For a level 4 user: A is closed but has a low enough minimum, so its refusal can come from
    // the entry state alone; B is open but needs 5; C needs exactly 4 and must pass.
    t.page(t.last_cc(), "[" + table(A, 2) + "," + table(B, 0, 5) + "," + table(C, 0, 4) + "]");
    t.row(0)->OnPointerClick();
    EXPECT_EQ(t.message(), "Table is closed, create new table or choose another table...");
    t.row(1)->OnPointerClick();
    EXPECT_EQ(t.message(), "Limitation of table minimum level to join, create new table or choose another table...");
    t.row(2)->OnPointerClick();  // exactly at the minimum level
    EXPECT_EQ(t.message(), "Do you want to join the selected table?");
    t.core().message->btn_ok_onclick();
    t.loop().tick(0.02);
    const auto join = t.sent("table_join");
    ASSERT_EQ(join.size(), 1u);
    EXPECT_EQ(join[0].value("table_id", ""), C);
    // The flag stays false when joining an open table; a request to a private one sets it.
    EXPECT_FALSE(t.core().table_join_state);
}

TEST(TableList, APrivateTableRemembersItsRequestAndCountsDownTheWait) {
    TablesFixture t;
    t.open();
    t.page(t.last_cc(), "[" + table(A, 1) + "]");
    t.row(0)->OnPointerClick();
    EXPECT_EQ(t.message(), "Do you want to send join request to selected table?");
    t.core().message->btn_ok_onclick();
    t.loop().tick(0.02);
    const auto asked = t.sent("table_join");
    ASSERT_EQ(asked.size(), 1u);
    // This flag picks the words for table_join6: true means the user knowingly sent a request,
    // false that the table turned private in the meantime.
    EXPECT_TRUE(t.core().table_join_state);
    const qint64 sent = t.core().time_get();
    t.answer(R"("part":"table_join6","table_id":")" + A + R"(","cc":)" + std::to_string(asked[0].value("cc", 0)));
    EXPECT_EQ(t.message(), "Join request sent..");
    EXPECT_NEAR(join_requests::sent_at(t.core().prefs(), QString::fromStdString(A)).value_or(0), sent, 50);
    EXPECT_EQ(t.core().prefs().get_string(pref::table_reqs_join), QString::fromStdString(A));

    struct Case {
        double after;
        QString expected;
    };
    const std::vector<Case> cases = {
        {298.0, "You already sent join request to this table, to resend request wait 2 seconds"},
        {298.5, "You already sent join request to this table, to resend request wait 1 second"},
        {299.0, "Do you want to send join request to selected table?"},
    };
    for (const Case& c : cases) {
        // Moves the stored time back instead of waiting. Times are in milliseconds, so 298.5
        // seconds becomes 298500. At 298 the notice says 2 seconds, at 298.5 it says 1 with the
        // singular word, and at 299 asking is allowed again.
        t.core().prefs().set_string(join_requests::time_key(QString::fromStdString(A)),
                                    QString::number(t.core().time_get() - static_cast<qint64>(c.after * 1000)));
        t.row(0)->OnPointerClick();
        EXPECT_EQ(t.message(), c.expected) << c.after;
        t.core().message->hide();
    }
    // The service still counts the old one.
    t.answer(R"("part":"table_join7","table_id":")" + A + R"(","ttl":1,"cc":)" + std::to_string(t.core().get_cc()));
    // The stored time is already old enough to allow a new request, so the 1 comes from the
    // answer's ttl.
    EXPECT_EQ(t.message(), "You already sent join request to this table, to resend request wait 1 second");
}

TEST(TableList, EveryJoinRefusalShowsItsNoticeAndHidesTheBusyMark) {
    TablesFixture t;
    struct Case {
        const char* part;
        QString text;
    };
    // table_join7 is absent because its words depend on a ttl; the private table test covers it.
    const std::vector<Case> cases = {
        {"table_join1", "The table is removed, create a new table or choose another table..."},
        {"table_join2", "Join status changed to closed, you can't join it, create new table or choose another table..."},
        {"table_join3", "Minimum level changed, you can't join it, create new table or choose another table..."},
        {"table_join4", "This table is not accessible, create new table or choose another table..."},
        {"table_join5", "Wait a moment!"},
        {"table_join6", "Table join status changed to private, join request sent"},
        {"table_join8", "Table is full, create new table or choose another table..."},
    };
    for (const Case& c : cases) {
        // No row is touched here, so the busy mark and the flag a touch would leave are set by
        // hand for each case.
        t.core().spinner_full_screen->show();
        t.core().table_join_state = false;
        t.answer(std::string(R"("part":")") + c.part + R"(","table_id":"u_id","cc":)" + std::to_string(t.core().get_cc()));
        EXPECT_EQ(t.message(), c.text) << c.part;
        EXPECT_FALSE(t.core().spinner_full_screen->shown()) << c.part;
    }
    // A table_join6 naming "u_id" stored nothing under the user's own key.
    EXPECT_EQ(t.core().prefs().get_string(pref::table_reqs_join), "");
    // Still the user's own id: a table id used as a bare preference key could have overwritten it.
    EXPECT_EQ(t.core().prefs().get_string(pref::u_id), "u1");
}

TEST(TableCreation, TheRequestCarriesTheFormsValuesWithUserTextEscapedAndTheRulesTheRealLevel) {
    TablesFixture t;
    t.open();
    t.core().i_am_guest = 0;
    t.list().btn_create()->click();
    hokm_rules_Pnl_get_table& f = t.form();
    ASSERT_TRUE(f.shown());
    // The defaults: level row 0, three hands, minimum level 2, 15 seconds, open to all.
    EXPECT_EQ(f.selected(), hokm::hokm_Rules_Info{});
    // Quotes and the backslash must survive, while the line feed vanishes and the carriage return
    // with tab leaves one space: "namewith breaks".
    f.inp_title()->edit("A \"quoted\" \\ name\nwith\r\tbreaks");
    f.inp_desc()->edit(QString(400, QChar(0x0645)));  // two bytes each
    f.drp_level()->choose(2);
    // Row indexes differ from the values sent: hands are index + 1, so 6 gives 7; time is index +
    // 10, so 20 gives 30; minimum level is index + 1, so 13 gives 14. The stake level is sent as
    // the index itself.
    f.drp_dast_count()->choose(6);
    f.drp_time()->choose(20);
    f.drp_min_level()->choose(13);
    f.drp_join_state()->choose(1);
    f.tgl_custom()->flip();
    f.tgl_sna()->flip();
    f.tgl_koot_d6()->flip();
    f.tgl_6655()->flip();
    EXPECT_FALSE(f.tgl_ace()->is_on());
    // 400 letters of two bytes make 800 bytes; the cap of 300 leaves 150 whole letters.
    EXPECT_EQ(f.inp_desc()->text().toUtf8().size(), 300) << "capped at what the service keeps";
    f.btn_create()->click();
    t.loop().tick(0.02);
    EXPECT_TRUE(t.core().spinner_full_screen->shown());
    const std::string desc = f.inp_desc()->text().toStdString();
    // Compared as raw text, so the order of the members counts as well as their values.
    EXPECT_EQ(f.message.toStdString(),
              "{\"cc\":" + std::to_string(f.cc) +
                  R"(,"level":2,"dast_count":7,"time":30,"title":"A \"quoted\" \\ namewith breaks","desc":")" + desc +
                  R"(","min_l":14,"join_s":1,"sna":1,"koot_d6":1,"_6655":1,"game":"hokm","r":0,"part":"table_get")");
    const auto sent = t.sent("table_get");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("title", ""), "A \"quoted\" \\ namewith breaks");
    const auto rules = hokm::parse_rules(f.get_rules().toStdString());
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->min_level, 14) << "the level itself, as the table's panels read it";
    EXPECT_EQ(rules->title, "A \"quoted\" \\ namewith breaks");

    // Refused: the form closes with the notice.
    t.answer(R"("part":"table_get5","cc":)" + std::to_string(f.cc));
    ASSERT_TRUE(t.sent("table_get").empty());
    EXPECT_FALSE(f.shown());
    EXPECT_EQ(t.message(), "Wait a moment!");
    // The same language again keeps the selections; another language resets them.
    t.list().btn_create()->click();
    EXPECT_EQ(f.drp_dast_count()->value(), 6);
    // The language changes while the form is open; closing and reopening it must then show the
    // defaults, with hands back at index 2, which is three.
    t.core().set_App_Language(App_Language::Farsi);
    f.btn_Cancel_OnClick();
    t.list().btn_create()->click();
    EXPECT_EQ(f.drp_dast_count()->value(), 2);
    EXPECT_TRUE(f.rtl());
}

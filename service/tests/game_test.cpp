// A quick-play game over real loopback UDP in virtual time: one scripted person and three bots play
// it to the end; wrong requests are refused; the service plays for a silent person when his time
// is up; a returning player gets the table back; the end is written once and the table closes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "hokm/ace_deal.h"
#include "hokm/bot_policy.h"
#include "hokm/card_text.h"
#include "hokm/follow_suit.h"
#include "hokm/hand.h"
#include "hokm/seats.h"
#include "hokm/shuffle.h"
#include "hokm/trick.h"
#include "net/aes256gcm.h"
#include "net/base64.h"
#include "scripted_client.h"
#include "service/game/quick_play.h"
#include "service/service.h"
#include "temp_dir.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using testing::appup;
using testing::Bootstrap;
using testing::ScriptedClient;
using testing::TempDir;

// What the scripted person's client knows of the game, worked out from the messages as the
// table does.
struct Mirror {
    std::string me_id;
    std::string table_id;
    std::array<std::string, 4> players;  // game positions, after the ace deal's exchange
    // Seats run from 0 to 3; -1 means not known yet.
    int me = -1;
    int hakem = -1;
    // Trump suit, 0 to 3; -1 until it is named and again between hands, which is how act_once
    // knows that a trump is still due.
    int hokm = -1;
    int turn = -1;
    // Running number of the next card in this hand, from 1. Four cards make a trick, so (counter -
    // 1) % 4 of them lie on the table.
    int counter = 1;
    bool cut = false;
    hokm::TrickState trick;
    // Holds natural codes, while card messages carry ordering codes.
    hokm::Hand hand;
    bool have_hand = false;
    hokm::TeamCounts tricks{};
    std::vector<net::Json> cards;  // every card message, in order
    // Set by the card message that has "levels"; the test loops stop on it.
    std::optional<net::Json> last;  // the game's last card

    int position(const std::string& id) const {
        for (int i = 0; i < 4; ++i)
            if (players[static_cast<std::size_t>(i)] == id) return i;
        return -1;
    }
};

// Runs the service in the test's own process on a clock that the test moves. seat starts a game,
// act makes the person's moves, advance_to brings the table to its next due moment, and take feeds
// whatever arrives into the mirror, from which act picks the next move.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.data_dir = dir.path();
        // Virtual time stands still until a test moves this clock, so a turn runs out when
        // advance_to says so and not on a slow machine.
        config.clock = clock;
        config.manual_io = true;
        // Kept because the tests read the strength of the bots from the log.
        config.log = [this](std::string_view line) { log.emplace_back(line); };
        config.game.qplay_bot_wait_ms = 0;  // bots at once
        // bots and hands are read here, so a derived fixture must set them before it calls this
        // SetUp.
        config.game.bot_strength = bots;
        config.game.qplay_bot_step_ms = 0;
        config.game.qplay_hands = hands;
        svc = std::make_unique<Service>(config);
        started = svc->start();
    }

    std::unique_ptr<ScriptedClient> connect(UserId user) {
        const std::string secret = net::Aes256gcm::NewKey(220);
        // The service must know the secret before appup uses it; the reply then gives the client
        // what it needs for the handshake.
        svc->provision_device(user, secret);
        const Bootstrap b;
        auto reply = appup(started, std::to_string(user), b, secret);
        EXPECT_TRUE(reply && reply->res == 0);
        auto c = std::make_unique<ScriptedClient>(*svc, *clock, b, *reply);
        c->set_my_id(std::to_string(user));
        c->handshake();
        return c;
    }

    // Quick play with three bots: the entry, and the mirror set up from it.
    void seat() {
        // The checks on the standing count from these 1000 chips.
        me = svc->provision_user({.name = "Ava", .level = 1, .chips = 1000});
        client = connect(me);
        m.me_id = std::to_string(me);
        client->send_built([](std::int64_t cc) {
            return net::Request().num("cc", cc).str("game", "hokm").str("part", "qplay");
        });
        // Other qplay answers may come first; the one with res 7 seats the player and carries the
        // table.
        const auto got = client->exchange_until([](const net::receive_Base& r) {
            return r.part == "qplay" && net::parse_object(*r.data)->value("res", 0) == 7;
        });
        ASSERT_FALSE(got.empty());
        const net::Json e = *net::parse_object(*got.back().data);
        ASSERT_EQ(e["res"], 7);
        m.table_id = e["table_id"];
        const auto cards = hokm::parse_deck_text(e["cards"].get<std::string>());
        ASSERT_TRUE(cards);
        // The entry gives the cards of the ace deal, and running the same deal on them tells the
        // mirror who is hakem and who sits with whom.
        const hokm::AceDeal deal = hokm::ace_deal(*cards, 0, true);
        ASSERT_TRUE(deal.decided);
        for (std::size_t i = 0; i < 4; ++i) m.players[i] = e["players"][i];
        // Must come before the position lookup below, since the person himself may be one of the
        // two who change places.
        if (const auto x = hokm::partner_exchange(deal)) std::swap(m.players[x->first], m.players[x->second]);
        m.hakem = deal.hakem;  // the exchange moves his partner, never him
        m.me = m.position(m.me_id);
        ASSERT_GE(m.me, 0);
        client->enter_table(m.table_id, *net::base64_decode(e["key"].get<std::string>()), e["counter_t"]);
    }

    GameTable* table() {
        return svc->with_quick_play([&](QuickPlay& q) { return q.runner().table(m.table_id); });
    }
    // The virtual time of the table's next step; the loops jump from one such moment to the next
    // instead of waiting.
    std::int64_t due() { return svc->with_quick_play([&](QuickPlay& q) { return q.runner().table(m.table_id)->due_ms; }); }

    // The table's messages and answers through the mirror.
    void take(const std::vector<net::receive_Base>& got) {
        for (const auto& r : got) {
            if (!r.part) continue;
            const net::Json j = *net::parse_object(*r.data);
            const std::string part = *r.part;
            if (part == "cope") {
                m.cut = true;
                // A message without a sender still adds an entry, so the length counts the cuts
                // made so far, which act_once relies on.
                cope_senders.push_back(r.sender.value_or(""));
            } else if (part == "hokm") {
                m.hokm = j["suit"];
                // The hakem leads the first trick of the hand.
                m.turn = m.hakem;
                trump_senders.push_back(r.sender.value_or(""));
            } else if (part == "_5ta") {
                five = j["cards"].get<std::vector<int>>();
            } else if (part == "get_cards") {
                m.hand = hokm::Hand::sorted(j["cards"].get<std::vector<int>>(), m.hokm);
                m.have_hand = true;
            } else if (part == "card") {
                // Without the trump the card's code cannot be turned into a natural one.
                ASSERT_GE(m.hokm, 0) << "a card before the trump";
                // Kept in order of arrival, so the cards of an unfinished trick are the last ones
                // in this list.
                m.cards.push_back(j);
                card_senders.push_back(r.sender);
                // Codes on the wire depend on the trump, while the rule functions take natural
                // codes; card_request converts the other way.
                const int natural = hokm::natural_code(j["card"], m.hokm);
                // The mirror's turn tells whose card this is, even when the service played it and
                // no sender is given. The checks therefore cover cards played for the person as
                // well as his own.
                if (m.turn == m.me) {
                    EXPECT_TRUE(m.hand.contains(natural)) << "my card is one I hold";
                    EXPECT_TRUE(hokm::is_legal_play(m.hand, natural, hokm::led_suit_for(m.counter, m.trick)));
                    m.hand.remove(natural);
                    mine.push_back(r.sender);
                }
                // Uses the counter and the turn as they were before this card; both move on
                // afterwards.
                m.trick = hokm::play_card(m.trick, hokm::leads_trick(m.counter), m.turn, natural, m.hokm);
                // True for each fourth card: counter 4 ends the first trick, and its winner leads
                // at counter 5.
                if (hokm::completes_trick(m.counter)) {
                    ++m.tricks[static_cast<std::size_t>(hokm::team_of(m.trick.win_player))];
                    m.turn = m.trick.win_player;
                    m.trick = {};
                    // Seven tricks decide a hand. If the same card carries "levels" the game is
                    // over too, and the mirror keeps its tricks for the closing checks.
                    if ((m.tricks[0] == 7 || m.tricks[1] == 7) && !j.contains("levels")) {
                        // The hand is over and the next one starts with a cut, a new deal and trump.
                        ++hands_played;
                        // The mirror takes the next hakem from the engine and does not work it
                        // out.
                        m.hakem = table()->engine().hakem();
                        m.hokm = -1;
                        m.have_hand = false;
                        m.cut = false;
                        m.tricks = {};
                        m.counter = 0;  // counted up to 1 below
                        five.clear();
                    }
                } else {
                    m.turn = hokm::next_seat(m.turn);
                }
                ++m.counter;
                if (j.contains("levels")) m.last = j;
            }
        }
    }
    // The predicate never matches, so this takes in whatever arrives until the 40 ms are over.
    void collect() { take(client->exchange_until([](const net::receive_Base&) { return false; }, 40ms, false)); }
    // Sends a request and takes what comes back up to its answer.
    void request(const std::function<net::Request(std::int64_t)>& build, const std::string& answer = "") {
        // The cc returned here marks the answer to this very request among the table's other
        // messages.
        const std::int64_t cc = client->send_built(build);
        // With `answer` given, a message that has the same cc but another part does not end the
        // wait. Everything received on the way goes through the mirror as well.
        take(client->exchange_until(
            [&](const net::receive_Base& r) { return r.cc == cc && (answer.empty() || r.part == answer); }, 2000ms));
    }
    void advance_to(std::int64_t t) {
        // The clock is never set back: for a moment already past, the table just gets a tick.
        if (t > clock->now_ms()) clock->set(t);
        svc->tick();
        collect();
    }

    // `status` is the running number the client believes the game has reached. Normal play passes
    // m.counter, and the refusal test passes a number beside it.
    net::Request card_request(std::int64_t cc, int natural, int status) const {
        return net::Request()
            .num("cc", cc)
            .str("table_id", m.table_id)
            .num("play_counter", 1)
            .str("part", "card")
            .num("status", status)
            .num("card", hokm::ordering_code(natural, m.hokm));
    }

    // Plays the person's part, as a client whose user plays legal cards at once, until it is
    // someone else's move.
    void act() {
        // One move may lead to another: a person who wins a trick with its fourth card also leads
        // the next. A pass that adds nothing to raw means he has no more to do, and eight passes
        // are the limit if it keeps growing.
        for (int i = 0; i < 8; ++i) {
            const std::size_t before = client->raw.size();
            act_once();
            if (client->raw.size() == before) return;
        }
    }
    // Goes through his duties in the order of a hand: cut, trump, cards, play. Each condition
    // looks at the mirror afresh, so a step can follow from the answer to the one before it in the
    // same pass.
    void act_once() {
        // The cut belongs to the hakem's partner, so a person seated elsewhere skips this.
        if (!m.cut && m.me == hokm::partner_of(m.hakem)) {
            m.cut = true;  // once
            request([&](std::int64_t cc) {
                return net::Request().num("cc", cc).num("num", 17).num("play_counter", 1).str("table_id", m.table_id).str("part", "cope");
            });
        }
        // One cut belongs to each hand, so in the second hand (hands_played 1) two must have
        // arrived before the five cards are asked for. five is cleared between hands, and once
        // filled it stops a second request.
        if (static_cast<int>(cope_senders.size()) == hands_played + 1 && m.hokm < 0 && m.me == m.hakem && five.empty()) {
            request([&](std::int64_t cc) { return net::Request().num("cc", cc).str("t_id", m.table_id).str("part", "_5ta"); },
                    "_5ta");
            ASSERT_EQ(five.size(), 5u);
            // The bots' own chooser names the suit from the five cards.
            const int suit = hokm::bot_trump(five, false);
            request([&](std::int64_t cc) {
                return net::Request().num("cc", cc).str("table_id", m.table_id).num("play_counter", 1).num("suit", suit).str("part", "hokm");
            });
        }
        // Asked for after the trump is known, because the mirror sorts the hand by it.
        if (m.hokm >= 0 && !m.have_hand)
            request([&](std::int64_t cc) { return net::Request().num("cc", cc).str("t_id", m.table_id).str("part", "get_cards"); },
                    "get_cards");
        // After the final trick the turn still points at its winner, so without the check on last
        // he would try to play on.
        if (m.have_hand && m.turn == m.me && !m.last) {
            const auto ok = hokm::legal_cards(m.hand, hokm::led_suit_for(m.counter, m.trick));
            ASSERT_FALSE(ok.empty());
            request([&](std::int64_t cc) { return card_request(cc, ok.front(), m.counter); });
        }
    }

    int hands = 1;  // hands to win the game
    std::optional<hokm::Strength> bots;  // unset: by the table's stake row
    std::vector<std::string> log;
    // Counts hands that were followed by another; the one that ends the game is not included, so a
    // one-hand game leaves 0.
    int hands_played = 0;
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Config config;
    // Declared after the directory, the log and the clock it uses, and before the client that
    // refers to it: members are destroyed in reverse order, so each outlives its users.
    std::unique_ptr<Service> svc;
    Started started;
    UserId me = 0;
    std::unique_ptr<ScriptedClient> client;
    Mirror m;
    std::vector<int> five;
    std::vector<std::string> cope_senders, trump_senders;
    // Senders of all cards, and of those played from the person's seat. An entry in mine is his id
    // when he moved himself and unset when the service moved for him.
    std::vector<std::optional<std::string>> card_senders, mine;
};

// One hand decides this game, so at most 52 cards are played; the limit of 400 steps ends the loop
// if the table stops making progress.
TEST_F(GameTest, APersonAndThreeBotsPlayAGameToItsEndAndTheStandingIsWrittenOnce) {
    seat();
    const StakeRow row = config.game.stake_table.front();
    bool resynced = false;
    for (int step = 0; step < 400 && !m.last; ++step) {
        act();
        if (m.last) break;
        // At the earliest this is counter 6: one trick is complete and one card of the second lies
        // on the table, so the snapshot has a finished trick behind it and an open one to show.
        if (!resynced && m.counter >= 6 && m.turn != m.me) {
            // Coming back mid-game: the snapshot shows the game as this seat sees it.
            resynced = true;
            client->send("sync");
            const auto back = client->exchange_until([](const net::receive_Base& r) { return r.part == "sync_tbl_p"; });
            ASSERT_EQ(back.back().part, "sync_tbl_p");
            const auto s = *net::parse_object(*back.back().data);
            EXPECT_EQ(s["status"], m.counter);
            EXPECT_EQ(s["hakem"], m.players[static_cast<std::size_t>(m.hakem)]);
            EXPECT_EQ(s["user_turn"], m.players[static_cast<std::size_t>(m.turn)]);
            std::vector<int> in_snapshot;
            // The hand comes as one text for each suit, c_0 to c_3. Both lists are sorted before
            // they are compared, as the order of the cards does not matter here.
            for (int suit = 0; suit < 4; ++suit) {
                const auto codes = hokm::parse_suit_ranks_text(s["c_" + std::to_string(suit)].get<std::string>(), suit, m.hokm);
                ASSERT_TRUE(codes);
                in_snapshot.insert(in_snapshot.end(), codes->begin(), codes->end());
            }
            std::sort(in_snapshot.begin(), in_snapshot.end());
            auto held = m.hand.cards();
            std::sort(held.begin(), held.end());
            EXPECT_EQ(in_snapshot, held);
            std::vector<int> zamin;
            // The open trick is the last (counter - 1) % 4 cards played. At counter 7 that is 2 of
            // 6 cards, those at indexes 4 and 5.
            for (std::size_t k = m.cards.size() - static_cast<std::size_t>((m.counter - 1) % 4); k < m.cards.size(); ++k)
                zamin.push_back(hokm::natural_code(m.cards[k]["card"], m.hokm));
            EXPECT_EQ(s["c_zamin"], hokm::zamin_text(zamin, m.hokm));
            // The table's counter moves by one for each card, on top of two from before the first
            // card: after 6 cards it is 8.
            EXPECT_EQ(s["counter_t"], static_cast<std::int64_t>(2 + m.cards.size()));
        }
        advance_to(due());
    }
    ASSERT_TRUE(m.last) << "the game reached its end";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find(", easy bots") != std::string::npos; }))
        << "a quick game sits at the beginners' stake: easy bots";
    EXPECT_TRUE(resynced);
    EXPECT_FALSE(mine.empty());
    // take leaves the tricks alone on a card with "levels", so they still show the deciding hand.
    const int winner = m.tricks[0] >= 7 ? 0 : 1;
    EXPECT_EQ(m.tricks[static_cast<std::size_t>(winner)], 7) << "the first to seven tricks takes the hand and the game";
    // Four cards for each trick and none after the deciding one: 7 to 4 makes 44.
    EXPECT_EQ(m.cards.size(), static_cast<std::size_t>(4 * (m.tricks[0] + m.tricks[1])));
    for (const auto& s : mine) EXPECT_EQ(s, m.me_id) << "the person played every card of his himself";
    for (std::size_t i = 0; i < card_senders.size(); ++i) EXPECT_TRUE(card_senders[i]) << "bots move in their own name";
    // A single hand has one cut and one trump.
    EXPECT_EQ(cope_senders.size(), 1u);
    EXPECT_EQ(trump_senders.size(), 1u);

    // The last card carries the end: levels of all four, kots, and team 0's players.
    const net::Json& last = *m.last;
    // Seats 0 and 2 form team 0, counted after the exchange of partners.
    EXPECT_EQ(last["players_02"], m.players[0] + "," + m.players[2]);
    const std::string levels = last["levels"];
    for (const auto& id : m.players) EXPECT_NE(levels.find(id + ","), std::string::npos) << levels;
    // A loser without a single trick is a kot. Exactly one of the four flags is then set,
    // whichever side and kind it is; otherwise all are 0.
    const bool kot = m.tricks[static_cast<std::size_t>(1 - winner)] == 0;
    EXPECT_EQ(last["team_0_kot"].get<int>() + last["team_1_kot"].get<int>() + last["team_0_h_kot"].get<int>() +
                  last["team_1_h_kot"].get<int>(),
              kot ? 1 : 0);

    // The standing: one entry fee, then the stake's score and chips for the person's side.
    const bool won = hokm::team_of(m.me) == winner;
    const auto u = svc->storage().find_user(me);
    // The loser pays no more than the entry fee, while the winner gets win_chips on top of what
    // the fee left him.
    EXPECT_EQ(u->chips, 1000 - row.entry_fee + (won ? row.win_chips : 0));
    EXPECT_EQ(u->score, won ? row.win_score : -row.lose_score);
    EXPECT_EQ(u->level, won ? 3 : 1);
    // The levels in the last card must be those after the game, the same as in storage.
    EXPECT_NE(levels.find(m.me_id + "," + std::to_string(u->level)), std::string::npos) << levels;
    // The data directory is new for each test, so the first game has number 1.
    const auto game = svc->storage().find_game(1);
    ASSERT_TRUE(game);
    EXPECT_GT(game->ended_ms, 0);
    EXPECT_NE(game->result.find("\"winner\":" + std::to_string(winner)), std::string::npos) << game->result;

    // He may play again at once, while the ended table still shows its end panel.
    client->send_built([](std::int64_t cc) { return net::Request().num("cc", cc).str("game", "hokm").str("part", "qplay"); });
    const auto again = client->exchange_until([](const net::receive_Base& r) {
        return r.part == "qplay" && net::parse_object(*r.data)->value("res", 0) == 7;
    });
    ASSERT_FALSE(again.empty());
    const std::string next_table = net::parse_object(*again.back().data)->value("table_id", "");
    EXPECT_NE(next_table, m.table_id);
    // The ended table and the new one stand side by side.
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.table_count(); }), 2u);
    const std::int64_t paid_again = svc->storage().find_user(me)->chips;
    EXPECT_EQ(paid_again, u->chips - row.entry_fee);

    // A minute after its end the table is gone, its bots are free, and nothing was written twice.
    clock->advance(59'000);
    svc->tick();
    // The clock has not moved since the last card, so this is one second short of the minute; the
    // next second completes it.
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.table_count(); }), 2u);
    clock->advance(1'000);
    svc->tick();
    EXPECT_EQ(svc->with_quick_play([](QuickPlay& q) { return q.table_count(); }), 1u);
    // The hub keeps its own list of tables, which must let go of the ended one as well.
    EXPECT_EQ(svc->with_hub([](Hub& h) { return h.table_count(); }), 1u);
    // Closing the old table must not take the player away from his new one.
    EXPECT_EQ(svc->with_quick_play([&](QuickPlay& q) { return q.table_of(me) ? q.table_of(me)->id() : std::string(); }),
              next_table);
    EXPECT_EQ(svc->storage().find_user(me)->chips, paid_again);
    // A second finish of the same game is turned down, which is what keeps the standing from being
    // written twice.
    EXPECT_FALSE(svc->storage().finish_game(1, {}, "again", clock->now_ms()));
}

class LongerGameTest : public GameTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which copies both into the config.
        hands = 2;
        bots = hokm::Strength::strong;  // the service's setting over the stake
        GameTest::SetUp();
    }
};

// Two won hands can take three to play, hence the higher limit on steps than in the one-hand game.
TEST_F(LongerGameTest, HandFollowsHandUntilAGoalOfTwoIsReached) {
    seat();
    for (int step = 0; step < 1500 && !m.last; ++step) {
        act();
        if (m.last) break;
        advance_to(due());
    }
    ASSERT_TRUE(m.last);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find(", strong bots") != std::string::npos; }));
    const net::Json& last = *m.last;
    const int kots = last["team_0_kot"].get<int>() + last["team_1_kot"].get<int>() + last["team_0_h_kot"].get<int>() +
                     last["team_1_h_kot"].get<int>();
    // A kot in the first hand can reach the goal of two at once, and then hands_played stays 0.
    EXPECT_TRUE(hands_played >= 1 || kots > 0) << "a second hand was dealt, unless the first was a kot and won both";
    // The last hand is missing from hands_played, hence the one added.
    EXPECT_EQ(static_cast<int>(cope_senders.size()), hands_played + 1);
    EXPECT_EQ(static_cast<int>(trump_senders.size()), hands_played + 1);
    for (const auto& s : mine) EXPECT_EQ(s, m.me_id);
    EXPECT_GT(svc->storage().find_game(1)->ended_ms, 0);
}

// act is never called here, so each move from the person's seat is made by the service when his
// time runs out.
TEST_F(GameTest, WrongRequestsAreRefusedAndTheServicePlaysForASilentPerson) {
    seat();
    // Someone who is not at the table cannot move there.
    const UserId other = svc->provision_user({.name = "Outsider", .chips = 1000});
    auto outsider = connect(other);
    // The table's counter, read before and after, shows whether the outsider's requests reached
    // the game.
    const std::int64_t before = svc->with_hub([&](Hub& h) { return h.table_last_counter(m.table_id); });
    // 17 is the number act_once cuts with, so that request differs from a proper one in who sends
    // it.
    for (int num : {0, 17}) {
        const std::int64_t cc = outsider->send_built([&](std::int64_t n) {
            return net::Request().num("cc", n).num("num", num).num("play_counter", 1).str("table_id", m.table_id).str("part", "cope");
        });
        outsider->exchange_until([cc](const net::receive_Base& r) { return r.cc == cc; });
    }
    EXPECT_EQ(svc->with_hub([&](Hub& h) { return h.table_last_counter(m.table_id); }), before);

    // Each kind of wrong request is tried once, at the first chance; the end of the test checks
    // that both chances came.
    bool tried_out_of_turn = false, tried_wrong = false;
    std::int64_t human_turns = 0;
    for (int step = 0; step < 600 && !m.last; ++step) {
        // The person's client asks for his cards, as the core does, and otherwise does nothing.
        if (m.hokm >= 0 && !m.have_hand)
            request([&](std::int64_t cc) { return net::Request().num("cc", cc).str("t_id", m.table_id).str("part", "get_cards"); },
                    "get_cards");
        const std::size_t seen = m.cards.size();
        // The card is one he holds and the number is right, so the turn alone speaks against it.
        if (m.have_hand && !tried_out_of_turn && m.turn != m.me && !m.hand.empty()) {
            tried_out_of_turn = true;
            const int held = m.hand.cards().front();
            request([&](std::int64_t cc) { return card_request(cc, held, m.counter); });
        }
        if (m.have_hand && !tried_wrong && m.turn == m.me) {
            // A card not held, a card that does not follow suit, a stale running number: no move.
            tried_wrong = true;
            // renege stays 0 when he leads, has none of the led suit or holds nothing else, and
            // that request is then left out. not_held is always found, as a hand is far smaller
            // than the deck.
            int not_held = 0, renege = 0;
            for (int c : hokm::ordered_deck())
                if (!m.hand.contains(c)) not_held = c;
            const int led = hokm::led_suit_for(m.counter, m.trick);
            for (int c : m.hand.cards())
                if (led != hokm::kNoSuit && m.hand.holds_suit(led) && hokm::suit_of(c) != led) renege = c;
            // Sent with a number one too high and one too low, so nothing but the number is wrong.
            const int legal = hokm::legal_cards(m.hand, led).front();
            request([&](std::int64_t cc) { return card_request(cc, not_held, m.counter); });
            if (renege != 0) request([&](std::int64_t cc) { return card_request(cc, renege, m.counter); });
            request([&](std::int64_t cc) { return card_request(cc, legal, m.counter + 1); });
            request([&](std::int64_t cc) { return card_request(cc, legal, m.counter - 1); });
        }
        // Gives a card sent after the refusals time to arrive, so that the comparison below would
        // notice it.
        collect();
        EXPECT_EQ(m.cards.size(), seen) << "none of those requests was a move";
        const GameTable* t = table();
        // The result may be negative, and then there is no seat to look up.
        const int mover = t->engine().whose_move();
        if (mover >= 0 && !t->at(mover).bot) {
            // His time runs the rules' time, after his client has finished animating.
            ++human_turns;
            // Read before the clock moves, because the table sets a new due time after each step.
            const std::int64_t d = due();
            EXPECT_EQ(d - t->opens_ms, config.game.qplay_turn_seconds * 1000 + hokm::choreography::kGraceMs);
            // Cuts and trumps count too, since the awaited move may be one of those instead of a
            // card.
            const std::size_t seen = m.cards.size() + cope_senders.size() + trump_senders.size();
            advance_to(d - 1);
            EXPECT_EQ(m.cards.size() + cope_senders.size() + trump_senders.size(), seen) << "not before his time is up";
        }
        // Now the time is up and the service makes the move; on a bot's turn this is simply its
        // next step.
        advance_to(due());
    }
    ASSERT_TRUE(m.last);
    EXPECT_TRUE(tried_out_of_turn && tried_wrong);
    EXPECT_GT(human_turns, 0);
    // Makes sure the loop below has cards to look at.
    EXPECT_FALSE(mine.empty());
    for (const auto& s : mine) EXPECT_FALSE(s) << "cards played for him go without a sender";
    // The game is a single hand, so m.hakem is still the one under whom the first cut and trump
    // were made.
    if (m.me == hokm::partner_of(m.hakem)) { EXPECT_EQ(cope_senders.front(), "") << "a timed-out cut has no sender"; }
    if (m.me == m.hakem) { EXPECT_EQ(trump_senders.front(), "") << "a timed-out trump has no sender"; }
    EXPECT_GT(svc->storage().find_game(1)->ended_ms, 0);
}

// The request comes right after seating, before a card is played. One person's consent is enough
// here because the other three seats are bots.
TEST_F(GameTest, EveryoneAskingToEndGetsTheEntryFeeBack) {
    seat();
    const std::int64_t cc = client->send_built([&](std::int64_t n) {
        return net::Request().num("cc", n).num("play_counter", 1).str("table_id", m.table_id).str("part", "req_end_g");
    });
    const auto got = client->exchange_until(
        [cc](const net::receive_Base& r) { return r.part == "req_end_g" && r.cc == cc; });
    ASSERT_FALSE(got.empty());
    const auto j = *net::parse_object(*got.back().data);
    EXPECT_EQ(j["end"], 1) << "the only person at the table agreed; the bots go along";
    EXPECT_EQ(j["user"], m.me_id);
    // Seating took the entry fee from the 1000 chips, so a full balance means it was paid back.
    EXPECT_EQ(svc->storage().find_user(me)->chips, 1000);
    EXPECT_NE(svc->storage().find_game(1)->result.find("\"by_request\":true"), std::string::npos);
}

// A player cannot leave a game under way; once it has ended (here by agreement) he leaves the table.
TEST_F(GameTest, APlayerLeavesOnlyAnEndedGame) {
    seat();
    // Sends the same request before and after the end and returns the part of the answer: left_t1
    // while the game runs, left_t once he may go. An answer with part "none" under the same cc is
    // passed over.
    const auto leave = [&] {
        const std::int64_t cc = client->send_built(
            [&](std::int64_t n) { return net::Request().num("cc", n).str("table_id", m.table_id).str("part", "left_t"); });
        const auto got = client->exchange_until([cc](const net::receive_Base& r) { return r.cc == cc && r.part != "none"; });
        return got.empty() ? std::string() : got.back().part;
    };
    EXPECT_EQ(leave(), "left_t1");
    // The refused request left the table in place.
    EXPECT_TRUE(svc->with_hub([&](Hub& h) { return h.table_count(); }) == 1u);
    client->send_built([&](std::int64_t n) {
        return net::Request().num("cc", n).num("play_counter", 1).str("table_id", m.table_id).str("part", "req_end_g");
    });
    // Waits until the agreed end has arrived, so that the second attempt meets an ended game.
    client->exchange_until([](const net::receive_Base& r) { return r.part == "req_end_g"; });
    EXPECT_EQ(leave(), "left_t");
    // He is free of the table at once, without the clock having moved.
    EXPECT_EQ(svc->with_quick_play([&](QuickPlay& q) { return q.table_of(me) != nullptr; }), false);
}

}  // namespace
}  // namespace service

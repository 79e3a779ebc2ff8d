/*
 * Checks the ace deal and the seat exchange that follows from it against a table of small decks.
 * One parameterized body runs ace_deal on each case, splits the throws into seats and codes, and
 * passes the same deal on to partner_exchange. A separate test puts the aces under all the other
 * cards to fix the longest deals.
 */
#include "hokm/ace_deal.h"

#include <gtest/gtest.h>

#include <vector>

#include "hokm/cards.h"

namespace hokm {
namespace {

constexpr int A0 = card_code(0, kAce), A1 = card_code(1, kAce), A2 = card_code(2, kAce), A3 = card_code(3, kAce);
// None of these is an ace, so they only move the deal on; x7 is a king, so even the next highest
// card must decide nothing.
constexpr int x2 = card_code(0, 2), x3 = card_code(1, 3), x4 = card_code(2, 4), x5 = card_code(3, 5),
              x6 = card_code(0, 6), x7 = card_code(1, kKing);

struct AceCase {
    const char* name;
    std::vector<int> deck;
    int dealer;
    bool partners_by_ace;
    // expected
    bool decided;
    int hakem;
    int partner;
    std::vector<int> seats;  // receiver of each throw
    std::optional<std::pair<int, int>> exchange;
};

class AceDealTest : public testing::TestWithParam<AceCase> {};

TEST_P(AceDealTest, Deals) {
    const auto& t = GetParam();
    const AceDeal d = ace_deal(t.deck, t.dealer, t.partners_by_ace);
    EXPECT_EQ(d.decided, t.decided);
    EXPECT_EQ(d.hakem, t.hakem);
    EXPECT_EQ(d.partner, t.partner);
    std::vector<int> seats, codes;
    for (const auto& th : d.throws) {
        seats.push_back(th.seat);
        codes.push_back(th.code);
    }
    EXPECT_EQ(seats, t.seats);
    // The throws must be an unbroken prefix of the deck: skipping the hakem's seat uses up no
    // card.
    EXPECT_EQ(codes, std::vector<int>(t.deck.begin(), t.deck.begin() + static_cast<long>(codes.size())));
    EXPECT_EQ(partner_exchange(d), t.exchange);
}

// In PartnerBesideMoves the dealer is 3, so throwing starts at seat 0; A1 makes seat 1 hakem and
// A2 falls to seat 0. Seat 3 is opposite seat 1, hence the exchange {0, 3}. RunsOut still reports
// its hakem, seat 3, though decided is false.
INSTANTIATE_TEST_SUITE_P(
    Cases, AceDealTest,
    testing::Values(
        AceCase{"FirstCardAce", {A2, x3, x4}, 3, false, true, 0, kNoSeat, {0}, std::nullopt},
        AceCase{"FirstAceOnly", {x2, x3, A0, A1}, 0, false, true, 3, kNoSeat, {1, 2, 3}, std::nullopt},
        AceCase{"WrapsPastDealer", {x2, x3, x4, x5, A3}, 1, false, true, 2, kNoSeat, {2, 3, 0, 1, 2}, std::nullopt},
        // Rule r: the hakem's seat is skipped until the second ace.
        AceCase{"PartnerOpposite", {A1, x2, x3, x4, x5, A0}, 0, true, true, 1, 3, {1, 2, 3, 0, 2, 3}, std::nullopt},
        AceCase{"PartnerBesideMoves", {x2, A1, x3, x4, A2}, 3, true, true, 1, 0, {0, 1, 2, 3, 0},
                std::pair{0, 3}},
        AceCase{"PartnerAfterHakem", {A0, A3}, 3, true, true, 0, 1, {0, 1}, std::pair{1, 2}},
        AceCase{"RunsOut", {x2, x3, A1, x6, x7}, 0, true, false, 3, kNoSeat, {1, 2, 3, 0, 1}, std::nullopt},
        AceCase{"Empty", {}, 0, false, false, kNoSeat, kNoSeat, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AceDeal, AServerSendsTheDeckUpToTheDecidingAce) {
    // Four aces can lie as deep as the 49th and 50th cards.
    std::vector<int> deck;
    for (int s = 0; s < 4; ++s)
        for (int r = 2; r <= 13; ++r) deck.push_back(card_code(s, r));
    deck.insert(deck.end(), {A0, A1, A2, A3});
    EXPECT_EQ(ace_deal(deck, 0, false).throws.size(), 49u);
    EXPECT_EQ(ace_deal(deck, 0, true).throws.size(), 50u);
}

}  // namespace
}  // namespace hokm

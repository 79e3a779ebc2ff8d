// The league list readers: what they accept, and that nothing else gets past them.
#include <gtest/gtest.h>

#include "ranking_lists.h"

namespace kestrelo::ranking {
namespace {

// The sizes 2, 1, 0, 1 make four players, so the text has 4 scores, 8 name and level entries and 4
// sizes. The empty third section takes nothing, and Dara, the last player, lands in the fourth.
TEST(RankingLists, ACurrentListSplitsIntoItsFourSections) {
    const auto l = current_list("90,40,10,7,Ava,3,Bo,4,Cy,1,Dara,12,2,1,0,1");
    ASSERT_TRUE(l);
    ASSERT_EQ((*l)[0].size(), 2u);
    EXPECT_EQ((*l)[0][0], (Entry{"Ava", 3, 90}));
    EXPECT_EQ((*l)[0][1], (Entry{"Bo", 4, 40}));
    EXPECT_EQ((*l)[1], (Section{Entry{"Cy", 1, 10}}));
    EXPECT_TRUE((*l)[2].empty());
    EXPECT_EQ((*l)[3], (Section{Entry{"Dara", 12, 7}}));
    // The shortest text that is accepted: no players, just the four sizes.
    const auto empty = current_list("0,0,0,0");
    ASSERT_TRUE(empty);
    for (const auto& s : *empty) EXPECT_TRUE(s.empty());
}

TEST(RankingLists, APreviousListHasNoScoresInTheOverallCupSections) {
    // One player in section 1 and in section 7 (the daily overall cups).
    std::string data = "80,Ava,2,Bo,5";
    // Two players but one score, as section 7 has none: 1 + 2 * 2 + 15 = 20 items.
    for (int s = 0; s < 15; ++s) data += s == 0 || s == 6 ? ",1" : ",0";
    const auto l = previous_list(data);
    ASSERT_TRUE(l);
    EXPECT_EQ((*l)[0], (Section{Entry{"Ava", 2, 80}}));
    EXPECT_EQ((*l)[6], (Section{Entry{"Bo", 5, std::nullopt}}));
}

TEST(RankingLists, BrokenTextsAreRefusedBeforeAnythingIsRead) {
    // Most cases vary the valid "90,Ava,3,1,0,0,0", so that one check at a time has to refuse
    // them. With the sizes -1 and 2 the total would still come to 7 items, which leaves the sign
    // check to catch it.
    const std::vector<std::pair<const char*, std::string>> current_cases = {
        {"empty", ""},
        {"fewer than the four sizes", "0,0,0"},
        {"a size past the list's length", "90,Ava,3,999999,0,0,0"},
        {"sizes that do not add up", "90,Ava,3,2,0,0,0"},
        {"one entry too many", "90,Ava,3,x,1,0,0,0"},
        {"a negative size", "90,Ava,3,-1,2,0,0"},
        {"a size that is not a number", "90,Ava,3,1,0,0,z"},
        {"a score that is not a number", "9x,Ava,3,1,0,0,0"},
        {"a level that is not a number", "90,Ava,lvl,1,0,0,0"},
        {"a size beyond 64 bits", "0,0,0,99999999999999999999"},
        {"an empty score", ",Ava,3,1,0,0,0"},
        {"a space after a score", "90 ,Ava,3,1,0,0,0"},
    };
    for (const auto& [what, text] : current_cases) EXPECT_FALSE(current_list(text)) << what;
    EXPECT_FALSE(previous_list("0,0,0,0")) << "a current list is no previous list";
    // 29 commas make 30 empty pieces, enough to pass the count of 15 sizes, so the refusal comes
    // from an empty size.
    EXPECT_FALSE(previous_list(std::string(29, ',')));

    const std::vector<std::pair<const char*, std::string>> rank_cases = {
        {"six of seven", "0,1,2,3,4,5"}, {"eight", "0,1,2,3,4,5,6,7"}, {"a word", "0,1,2,x,4,5,6"},
        {"an empty value", "0,1,,3,4,5,6"}, {"a decimal", "0,1,2,3.5,4,5,6"},
    };
    for (const auto& [what, text] : rank_cases) EXPECT_FALSE(current_ranks(text)) << what;
    EXPECT_FALSE(previous_ranks("0,1"));
    // 47 zeros without a comma are a single number, not 25 values.
    EXPECT_FALSE(profile_ranks(std::string(24 * 2 - 1, '0')));
    EXPECT_FALSE(next_ends("1767213000000,1")) << "r_t_next has three values";
    EXPECT_FALSE(prize_list("100,-5"));
    EXPECT_FALSE(prize_list("100,,5"));
    // The empty text is a valid list without prizes, unlike the empty piece in "100,,5" above.
    EXPECT_EQ(prize_list(""), std::vector<std::int64_t>{});
    EXPECT_EQ(prize_list("100,50"), (std::vector<std::int64_t>{100, 50}));
}

TEST(RankingLists, RanksShowCountedFromOneAndMinusOneShowsAsNothing) {
    // Ranks sit at the even places and go up by one, so 0 becomes 1 and -1 becomes 0. Scores at
    // the odd places stay as they are, except that -1 becomes 0.
    EXPECT_EQ(current_ranks("0,80,-1,-1,4,12,-1"), (std::vector<std::int64_t>{1, 80, 0, 0, 5, 12, 0}));
    std::string p;
    // Place 18 is the first count after the ranks, so its 3 must stay 3; the -1 everywhere else
    // shows as 0, whether it is a rank or a count.
    for (int i = 0; i < 27; ++i) p += (i ? "," : "") + std::string(i == 18 ? "3" : "-1");
    const auto prev = previous_ranks(p);
    ASSERT_TRUE(prev);
    for (int i = 0; i < 27; ++i) EXPECT_EQ((*prev)[static_cast<std::size_t>(i)], i == 18 ? 3 : 0) << i;
    // Places 12 to 15 are the last ranks and 16 to 24 the counts, so the checks below sit on both
    // sides of that border: 9 at place 15 becomes 10, while 1 at place 16 stays 1.
    const auto profile = profile_ranks("0,5,1,6,2,7,3,8,4,9,5,10,6,7,8,9,1,2,3,4,5,6,7,8,-1");
    ASSERT_TRUE(profile);
    EXPECT_EQ((*profile)[0], 1);
    EXPECT_EQ((*profile)[1], 5);
    EXPECT_EQ((*profile)[12], 7) << "overall rank";
    EXPECT_EQ((*profile)[15], 10) << "monthly overall-cups rank";
    EXPECT_EQ((*profile)[16], 1) << "a count is not a rank";
    EXPECT_EQ((*profile)[24], 0);
    const auto ends = next_ends("1767213000000,1,30");
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->day_ms, 1767213000000);
    EXPECT_EQ(ends->month_days, 30);
}

}  // namespace
}  // namespace kestrelo::ranking

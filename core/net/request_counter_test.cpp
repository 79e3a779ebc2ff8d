/*
 * Tables of cases for the counter rules, set on both sides of each limit.
 */
#include "net/request_counter.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(RequestCounter, NextWrapsToOneAndNeverZero) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {{1, 2}, {99998, 99999}, {99999, 1}, {0, 1}, {-7, 1}};
    for (auto [cc, next] : cases) EXPECT_EQ(next_cc(cc), next) << cc;
}

TEST(RequestCounter, OrderAcrossTheWrap) {
    struct Case {
        std::int64_t a, b;
        bool before;
    };
    // Half the cycle is 99999 / 2 = 49999. From 1 to 50000 is 49999 steps and still counts as
    // before; 50001 is one step too far.
    const Case cases[] = {
        {1, 2, true},      {2, 1, false},      {5, 5, false},        {99999, 1, true},
        {99990, 3, true},  {3, 99990, false},  {1, 50000, true},     {1, 50001, false},
    };
    for (const auto& c : cases) EXPECT_EQ(cc_before(c.a, c.b), c.before) << c.a << " before " << c.b;
}

TEST(RequestCounter, StartsAThousandPastTheStoredCounter) {
    struct Case {
        std::string_view stored;
        std::int64_t start;
    };
    // 98000 + 1000 lands exactly on 99000 and is kept, while 98001 goes over and gives 1. "abc"
    // counts as 1, but "-5" is a readable number and is refused as negative.
    const Case cases[] = {
        {"5", 1005}, {"1", 1001}, {"98000", 99000}, {"98001", 1}, {"99999", 1}, {"", 1001}, {"abc", 1001}, {"-5", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(start_cc(c.stored), c.start) << c.stored;
    // The first request after a start carries the value after it: 2 when the start was 1.
    EXPECT_EQ(next_cc(start_cc("98500")), 2);
    EXPECT_EQ(next_cc(start_cc("5")), 1006);
}

}  // namespace
}  // namespace net

// Small building blocks: replay window, rate limits, stream history, sealing and splitting.
#include <gtest/gtest.h>

#include <random>

#include "net/aes256gcm.h"
#include "net/chunk_header.h"
#include "net/envelope.h"
#include "service/wire/replay_window.h"
#include "service/wire/seal.h"
#include "service/wire/source_limiter.h"
#include "service/wire/stream_history.h"
#include "service/wire/token_bucket.h"

namespace service {
namespace {

using V = ReplayWindow::Verdict;

// With a window of 8 and a high of 12, 5 is the oldest counter still told apart and 4 is stale;
// after 20 the oldest is 13. 99990 counts as behind, while 50000 is 49980 ahead, just under half
// the cycle of 99999.
TEST(ReplayWindow, TakesEachCounterOnceAndForgetsNothingInsideTheWindow) {
    struct Step {
        std::int64_t cc;
        V expect;
    };
    // Window of 8: counters arrive out of order, repeat, wrap from 99999 to 1, and fall behind.
    const std::vector<Step> steps = {
        {10, V::fresh}, {10, V::seen},  {12, V::fresh}, {11, V::fresh}, {11, V::seen},  {12, V::seen},
        {5, V::fresh},  {4, V::stale},  {20, V::fresh}, {12, V::stale}, {13, V::fresh}, {13, V::seen},
        {99990, V::stale},  // far behind (more than half a cycle ahead is behind)
        {50000, V::fresh},  // just under half a cycle ahead
    };
    ReplayWindow w(8);
    for (const auto& s : steps) {
        EXPECT_EQ(w.check(s.cc), s.expect) << "cc " << s.cc;
        // check() must leave the window unchanged: had the first call recorded the counter, this
        // one would not say fresh and take() would be skipped.
        if (w.check(s.cc) == V::fresh) w.take(s.cc);
    }
}

TEST(ReplayWindow, WrapsFrom99999To1) {
    ReplayWindow w(16);
    for (std::int64_t cc : {99997, 99998, 99999, 1, 2}) {
        ASSERT_EQ(w.check(cc), V::fresh) << cc;
        w.take(cc);
    }
    // 99997 lies four steps behind the high of 2 across the wrap, well inside the window of 16.
    for (std::int64_t cc : {99997, 99999, 1, 2}) EXPECT_EQ(w.check(cc), V::seen) << cc;
    EXPECT_EQ(w.check(3), V::fresh);
    EXPECT_EQ(w.high(), 2);
}

TEST(ReplayWindow, ARestoredWindowTakesOnlyWhatComesAfterTheSavedCounter) {
    ReplayWindow w(64);
    w.restore(500);
    // After a restore the window cannot tell which earlier counters came, so 480 counts as seen;
    // 400 lies more than 64 back and is stale.
    EXPECT_EQ(w.check(500), V::seen);
    EXPECT_EQ(w.check(480), V::seen);
    EXPECT_EQ(w.check(400), V::stale);
    EXPECT_EQ(w.check(501), V::fresh);
}

TEST(ReplayWindow, MatchesASetOfTakenCountersOverALongRandomRun) {
    std::mt19937 rng(7);
    ReplayWindow w(32);
    std::vector<std::int64_t> taken;  // unwrapped
    std::int64_t high = 0;
    // The high grows by about 1.1 a step on average (9 of 40 draws move it, by 1 to 9), so 200000
    // steps take it round the cycle about twice.
    for (int i = 0; i < 200000; ++i) {
        // Mostly forward, sometimes a little back, like resends and reordering.
        const std::int64_t u = high == 0 ? 1 : std::max<std::int64_t>(1, high + static_cast<int>(rng() % 40) - 30);
        // Maps the growing number onto 1..kCycle, so 0 never occurs: kCycle stays kCycle and
        // kCycle + 1 becomes 1.
        const std::int64_t cc = (u - 1) % ReplayWindow::kCycle + 1;
        const bool was_taken = std::find(taken.begin(), taken.end(), u) != taken.end();
        const V v = w.check(cc);
        if (u <= high - 32) {
            ASSERT_EQ(v, V::stale);
        } else {
            ASSERT_EQ(v, was_taken ? V::seen : V::fresh) << "step " << i;
        }
        if (v == V::fresh) {
            w.take(cc);
            taken.push_back(u);
            high = std::max(high, u);
        }
        // The 129 entries left are enough. They are distinct and each was at most 30 below the
        // high of its time, so they put the high at least 98 beyond any erased counter, outside
        // the window of 32.
        if (taken.size() > 256) taken.erase(taken.begin(), taken.begin() + 128);
    }
}

TEST(RateLimits, TokenBucketRefillsWithTheClock) {
    TokenBucket b(10, 0);
    int passed = 0;
    for (int i = 0; i < 25; ++i) passed += b.take(0);
    EXPECT_EQ(passed, 10);
    // 99 ms give 990 thousandths, not yet a token; the refused call keeps them, so one more ms
    // makes 1000.
    EXPECT_FALSE(b.take(99));
    EXPECT_TRUE(b.take(100));  // one token per 100 ms
    EXPECT_FALSE(b.take(100));
    // 9900 ms would earn 99 tokens, but the bucket holds 10. The token taken at 100 ms is not in
    // `passed`, hence 10 + 10.
    for (int i = 0; i < 20; ++i) passed += b.take(10'000);
    EXPECT_EQ(passed, 20);  // never more than a burst of 10
}

TEST(RateLimits, SourceLimiterCountsAddressesNotPortsAndForgetsTheLeastRecent) {
    SourceLimiter lim(2, 2);
    const Endpoint a1 = Endpoint::v4(0x7f000001, 1000), a2 = Endpoint::v4(0x7f000001, 2000);
    const Endpoint b = Endpoint::v4(0x7f000002, 1000), c = Endpoint::v4(0x7f000003, 1000);
    EXPECT_EQ(lim.admit(a1, 0), SourceLimiter::Verdict::pass);
    EXPECT_EQ(lim.admit(a2, 0), SourceLimiter::Verdict::pass);
    EXPECT_EQ(lim.admit(a1, 0), SourceLimiter::Verdict::limited);
    EXPECT_EQ(lim.admit(b, 0), SourceLimiter::Verdict::pass);
    EXPECT_EQ(lim.admit(c, 0), SourceLimiter::Verdict::pass_evicted);  // a was least recent
    EXPECT_EQ(lim.tracked(), 2u);
    // b's first pass still counts after the eviction: this is its second, and the next is refused.
    EXPECT_EQ(lim.admit(b, 0), SourceLimiter::Verdict::pass);
    EXPECT_EQ(lim.admit(b, 0), SourceLimiter::Verdict::limited);
}

SentPtr message(std::int64_t counter, std::size_t datagrams, std::size_t size) {
    auto m = std::make_shared<SentMessage>();
    m->counter = counter;
    m->datagrams.assign(datagrams, std::string(size, 'x'));
    return m;
}

TEST(StreamHistory, KeepsTheNewestWithinEveryCap) {
    struct Case {
        const char* name;
        HistoryCaps caps;
        std::size_t pieces_per_message;
        std::size_t expect_kept;
    };
    // Of ten messages, 350 bytes hold three of 100 each and 7 pieces hold two of three each; the
    // cap under test is the only one low enough to bind.
    const std::vector<Case> cases = {
        {"count", {4, 1 << 20, 1000}, 1, 4},
        {"bytes", {100, 350, 1000}, 1, 3},   // 100 bytes each
        {"pieces", {100, 1 << 20, 7}, 3, 2},  // split messages of three pieces
    };
    for (const auto& c : cases) {
        StreamHistory h(c.caps);
        for (int i = 1; i <= 10; ++i) h.add(message(i, c.pieces_per_message, 100));
        EXPECT_EQ(h.size(), c.expect_kept) << c.name;
        EXPECT_NE(h.find(10), nullptr) << c.name;
        EXPECT_EQ(h.find(static_cast<std::int64_t>(10 - c.expect_kept)), nullptr) << c.name;
        EXPECT_EQ(h.find(11), nullptr) << c.name;
    }
}

TEST(StreamHistory, AGapInCountersStartsAfresh) {
    StreamHistory h({10, 1 << 20, 100});
    h.add(message(1, 1, 10));
    h.add(message(2, 1, 10));
    // Counter 1 after 2 is no step of one, so the old 1 and 2 go and only the new message stays.
    h.add(message(1, 1, 10));  // the stream restarted (a sync)
    EXPECT_EQ(h.size(), 1u);
    EXPECT_EQ(h.find(2), nullptr);
}

class Seal : public ::testing::Test {
protected:
    net::Bytes key = net::Aes256gcm::NewKey1();
    std::string tag = net::Aes256gcm::NewKey(18);

    std::string open(const std::string& d) {
        auto r = net::open_with_key(d, key);
        EXPECT_TRUE(r);
        return r ? r.opened->text : std::string();
    }
};

TEST_F(Seal, ShortMessageIsOneDatagramWithTheStreamTag) {
    auto d = seal_message(R"({"part":"x"})", 1, 0, key, tag, 1200, true);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->size(), 1u);
    EXPECT_EQ(d->front().substr(0, 24), tag);
    EXPECT_EQ(d->front().size(), sealed_size(12));
    EXPECT_EQ(open(d->front()), R"({"part":"x"})");
}

TEST_F(Seal, LongMessageSplitsIntoPiecesThatReassembleAndFitTheLimit) {
    // Persian text, so some cuts would fall inside a character if the splitter were careless.
    std::string text = R"({"part":"chat","msg":")";
    for (int i = 0; i < 400; ++i) text += "سلام ";
    text += "\"}";
    // 0 stands for no cc: the piece header then leaves it out.
    for (std::int64_t cc : {0, 4321}) {
        auto d = seal_message(text, 77, cc, key, tag, 400, true);
        ASSERT_TRUE(d);
        ASSERT_GE(d->size(), 2u);
        std::string joined;
        for (std::size_t i = 0; i < d->size(); ++i) {
            EXPECT_LE((*d)[i].size(), 400u);
            const std::string plain = open((*d)[i]);
            auto p = net::parse_chunk_header(plain);
            ASSERT_EQ(p.kind, net::ChunkParse::Kind::piece) << plain.substr(0, 40);
            EXPECT_EQ(p.piece.counter, 77);
            EXPECT_EQ(p.piece.index, static_cast<int>(i + 1));
            EXPECT_EQ(p.piece.count, static_cast<int>(d->size()));
            EXPECT_EQ(p.piece.cc.has_value(), cc != 0);
            if (cc) {
                EXPECT_EQ(*p.piece.cc, cc);
            }
            // Every piece is whole UTF-8 on its own.
            ASSERT_FALSE(p.piece.payload.empty());
            // A UTF-8 continuation byte has 10 as its top bits (0xB3 & 0xC0 is 0x80), and no piece
            // may begin with one; so the cut before it did not fall inside a character.
            EXPECT_NE(static_cast<unsigned char>(p.piece.payload.front()) & 0xC0, 0x80);
            joined += p.piece.payload;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(Seal, RefusesWhatCannotBeSentWithinTheBounds) {
    const std::string big(300'000, 'a');
    // 256 pieces would have to carry 1172 bytes each. Of 1200, the stream tag takes 24, and
    // sealing and the chunk header take more than the 4 to spare.
    EXPECT_FALSE(seal_message(big, 1, 0, key, tag, 1200, true)) << "more than 256 pieces";
    EXPECT_FALSE(seal_message(std::string(2000, 'a'), 1, 0, key, tag, 1200, false)) << "table streams do not split";
    EXPECT_TRUE(seal_message(std::string(2000, 'a'), 1, 0, key, tag, kMaxUdpPayload, false));
}

}  // namespace
}  // namespace service

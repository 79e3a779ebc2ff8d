/*
 * Drives coroutine routines with hand-fed time and checks when they start, resume, end and get
 * destroyed. Calling a routine runs its body up to the first suspension, and after that tick or
 * run_for moves it on. The tests watch this through a shared log, a counter or a flag set by a
 * destructor. Each test declares its Loop first, so the handles, groups and logs declared after it
 * are destroyed before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop.h"

using namespace engine;

namespace {

// name is taken by value so the coroutine frame keeps its own copy across the wait; log is a
// reference and must outlive the routine.
Routine waits_then_logs(std::vector<std::string>& log, std::string name, double seconds) {
    log.push_back(name + " start");
    co_await wait(seconds);
    log.push_back(name + " end");
}

// Suspends before each push, so the call itself logs nothing and entry i appears on frame i + 1.
Routine frames(std::vector<std::string>& log, std::string name, int count) {
    for (int i = 0; i < count; ++i) {
        co_await next_frame();
        log.push_back(name + std::to_string(i));
    }
}

struct Guard {
    bool* flag;
    ~Guard() { *flag = true; }
};

Routine holds_guard(bool* destroyed) {
    // Lives in the coroutine frame across the wait, so the flag turns true when the frame is torn
    // down, even if the wait never finishes.
    Guard g{destroyed};
    co_await wait(100);
}

}  // namespace

TEST(Routine, RunsSynchronouslyToItsFirstSuspension) {
    Loop loop;
    std::vector<std::string> log;
    auto r = waits_then_logs(log, "a", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a start"}));
    EXPECT_TRUE(r.running());
}

TEST(Routine, WaitResumesOnTheFirstFrameAtOrAfterItsTimeInWakeOrder) {
    Loop loop;
    std::vector<std::string> log;
    waits_then_logs(log, "slow", 1.0);
    waits_then_logs(log, "fast", 0.5);
    waits_then_logs(log, "zero", 0.0);
    loop.tick(0.4);  // zero-second waits still yield one frame
    EXPECT_EQ(log.back(), "zero end");
    loop.tick(0.4);
    EXPECT_EQ(log.back(), "fast end");
    // Time is now 0.99, just short of 1.0, so the log still holds three starts and two ends.
    loop.tick(0.19);
    EXPECT_EQ(log.size(), 5u);
    loop.tick(0.01);
    EXPECT_EQ(log.back(), "slow end");

    // Both due in the same frame: the earlier wake time goes first.
    log.clear();
    // b starts first but is due later, so start order alone cannot produce the expected log.
    waits_then_logs(log, "b", 2);
    waits_then_logs(log, "a", 1);
    loop.tick(5);
    EXPECT_EQ(log, (std::vector<std::string>{"b start", "a start", "a end", "b end"}));
}

TEST(Routine, NextFrameAndUntil) {
    Loop loop;
    std::vector<std::string> log;
    frames(log, "x", 3);
    EXPECT_TRUE(log.empty());
    loop.tick(0.01);
    loop.tick(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"x0", "x1"}));

    bool go = false;
    int resumed = 0;
    auto waiter = [&]() -> Routine {
        co_await until([&] { return go; });
        ++resumed;
    };
    waiter();
    loop.tick(0.01);
    EXPECT_EQ(resumed, 0);
    go = true;
    loop.tick(0.01);
    EXPECT_EQ(resumed, 1);
    waiter();  // already true: no suspension at all
    EXPECT_EQ(resumed, 2);
}

TEST(Routine, StopByHandleDestroysLocalsAndNeverResumes) {
    Loop loop;
    bool destroyed = false;
    auto r = holds_guard(&destroyed);
    loop.tick(1);
    r.stop();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(r.done());
    // Time reaches 201, past the wake time of 100, so an entry left behind by stop would have come
    // due by now.
    loop.tick(200);
    EXPECT_EQ(loop.scheduler().waiting_count(), 0u);
}

TEST(Routine, OwnerStopsItsRoutinesWhenItGoesAway) {
    Loop loop;
    bool a = false, b = false;
    {
        // The inner scope ends the group before the check, while the flags outside it are still
        // there for the guards to write.
        RoutineGroup owner;
        owner.start(holds_guard(&a));
        owner.start(holds_guard(&b));
        EXPECT_EQ(owner.running_count(), 2u);
    }
    EXPECT_TRUE(a && b);
}

TEST(Routine, AwaitingAnotherRoutineResumesWhenItEndsOrIsStopped) {
    Loop loop;
    std::vector<std::string> log;
    auto parent = [&](double child_time) -> Routine {
        co_await waits_then_logs(log, "child", child_time);
        log.push_back("parent resumed");
    };
    parent(1);
    loop.tick(0.5);
    EXPECT_EQ(log.size(), 1u);
    // At 1.1 the child's wait is over, and the parent must resume within this same tick.
    loop.tick(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "parent resumed"}));

    // Stopping the parent stops the child it awaits.
    bool destroyed = false;
    auto outer = [&]() -> Routine { co_await holds_guard(&destroyed); };
    auto o = outer();
    o.stop();
    EXPECT_TRUE(destroyed);
}

TEST(Routine, ARoutineMayStopItselfAndAnother) {
    Loop loop;
    Routine self;
    int after = 0;
    auto body = [&]() -> Routine {
        // The first suspension lets body() return and self receive the handle; without it, stop
        // would act on the still empty self.
        co_await next_frame();
        self.stop();
        co_await next_frame();
        ++after;
    };
    self = body();
    loop.run_for(1);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(self.done());
}

TEST(Routine, TenVirtualMinutesOfOnceASecondWork) {
    Loop loop;
    int passes = 0;
    auto checker = [&]() -> Routine {
        for (;;) {
            co_await wait(1);
            ++passes;
        }
    };
    RoutineGroup owner;
    // checker never ends by itself; owner stops it at the end of the test, before checker and
    // passes are destroyed.
    owner.start(checker());
    loop.run_for(600, 1.0 / 30.0);
    EXPECT_NEAR(loop.clock().time(), 600, 1e-6);
    // One pass per second allows at most 600; the lower bound leaves ten passes of slack for waits
    // that end a frame late.
    EXPECT_GE(passes, 590);
    EXPECT_LE(passes, 600);
}

TEST(Loop, HooksRunInPhaseOrderAndMayRemoveThemselves) {
    Loop loop;
    std::vector<std::string> order;
    // Declared ahead of its assignment so the io callback can capture it and reset its own hook
    // while running.
    Loop::Hook once;
    // Hooks are registered in the reverse of phase order, so the expected order cannot come from
    // registration.
    auto late = loop.on_frame(Loop::Phase::panels, [&](double) { order.push_back("panels"); });
    auto first = loop.on_frame(Loop::Phase::dispatch, [&](double) { order.push_back("dispatch"); });
    once = loop.on_frame(Loop::Phase::io, [&](double) {
        order.push_back("io");
        once.reset();
    });
    auto body = [&]() -> Routine {  // named: a coroutine lambda must outlive its frame
        for (;;) {
            co_await next_frame();
            order.push_back("routine");
        }
    };
    auto r = body();
    loop.tick(0.1);
    loop.tick(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"io", "dispatch", "panels", "routine", "dispatch", "panels",
                                               "routine"}));
    r.stop();
}

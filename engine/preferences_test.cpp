#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <random>

#include "engine/preferences.h"

using engine::Preferences;

TEST(Preferences, IntsAndStringsWithDefaultsDeleteAndFlush) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs.json");
    {
        Preferences p(path);
        EXPECT_EQ(p.get_int("language", 3), 3);
        EXPECT_EQ(p.get_string("signup_date", "0"), "0");
        p.set_int("language", 1);
        p.set_string("u_id", "u42");
        p.set_string("gone", "x");
        p.delete_key("gone");
        // A key read with the other type answers the default.
        EXPECT_EQ(p.get_int("u_id", -7), -7);
        EXPECT_TRUE(p.flush());
    }
    {
        Preferences p(path);
        EXPECT_EQ(p.get_int("language"), 1);
        EXPECT_EQ(p.get_string("u_id"), "u42");
        EXPECT_FALSE(p.has_key("gone"));
        p.set_int("language", 2);  // not flushed: lost, as with any store
    }
    {
        Preferences p(path);
        EXPECT_EQ(p.get_int("language"), 1);
        p.delete_all();
        p.flush();
    }
    EXPECT_TRUE(Preferences(path).keys().isEmpty());
}

// A child process writes generation after generation, each generation setting every key to the same
// number; it is killed at random moments, many times. Whatever it was doing, the store must open with
// one whole generation: never torn, never empty once a first flush has completed.
TEST(Preferences, KilledInTheMiddleOfWritesLeavesAWholeState) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs.json");
    std::mt19937 rng(7);
    int last_seen = -1;
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            Preferences p(path);
            int gen = p.get_int("gen", 0);
            for (;;) {
                ++gen;
                p.set_int("gen", gen);
                for (int k = 0; k < 40; ++k) p.set_string(QString("k%1").arg(k), QString::number(gen).repeated(50));
                p.flush();
                char c = 1;
                if (write(ready[1], &c, 1) != 1) _exit(0);
            }
        }
        close(ready[1]);
        int flushes = 1 + static_cast<int>(rng() % 4);
        char c;
        for (int i = 0; i < flushes; ++i) ASSERT_EQ(read(ready[0], &c, 1), 1);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(ready[0]);

        Preferences p(path);
        int gen = p.get_int("gen", -1);
        ASSERT_GE(gen, last_seen) << "round " << round;
        ASSERT_GT(gen, 0);
        for (int k = 0; k < 40; ++k)
            ASSERT_EQ(p.get_string(QString("k%1").arg(k)), QString::number(gen).repeated(50)) << "round " << round;
        last_seen = gen;
    }
}

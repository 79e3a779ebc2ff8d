/*
 * Exercises the file-backed store in temporary directories, checking results through a reopened
 * store or the files on disk rather than through the instance that wrote them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "engine/preferences.h"
#include "engine/secret_store.h"

using namespace engine;

TEST(SecretStore, FileStoreIsOwnerOnlyAndSurvivesReopen) {
    QTemporaryDir dir;
    {
        auto s = open_secret_store(dir.path(), "file");
        ASSERT_EQ(s->kind(), "file");
        EXPECT_TRUE(s->get("key").isEmpty());
        EXPECT_TRUE(s->set("key", "c2Vzc2lvbi1rZXk="));
        EXPECT_TRUE(s->set("key2", "second"));
        // key2 was already saved, so its absence after reopening shows that remove rewrote the
        // file.
        EXPECT_TRUE(s->remove("key2"));
    }
    auto perms = QFile::permissions(dir.filePath("secrets.json"));
    EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
              QFileDevice::Permissions{});
    auto s = open_secret_store(dir.path(), "file");
    EXPECT_EQ(s->get("key"), "c2Vzc2lvbi1rZXk=");
    EXPECT_TRUE(s->get("key2").isEmpty());
    EXPECT_TRUE(s->remove_all());
    EXPECT_TRUE(open_secret_store(dir.path(), "file")->get("key").isEmpty());
}

TEST(SecretStore, SecretsNeverLandInThePreferenceFile) {
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.json"));
    // Shares the directory with prefs.json but writes its own secrets.json.
    auto secrets = open_secret_store(dir.path(), "file");
    secrets->set("key", "dGkrRWDog3Lsj44aj8N4VYIvbPAz");
    prefs.set_int("language", 2);
    // Flushed before the read because the check searches the file itself, not the values prefs
    // holds.
    prefs.flush();
    QFile f(dir.filePath("prefs.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("dGkrRWDog3Lsj44aj8N4VYIvbPAz"));
}

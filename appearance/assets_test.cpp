/*
 * Checks the generated theme pictures and sounds, and the WAV reader that loads them. The
 * generators are run again and their files compared by hash with those of the build, at paths the
 * build supplies as macros. The other tests read the copies in the program's resources: pictures
 * are measured for a visible seam, sounds for length and loudness. The last test damages a good
 * sound in several ways and expects each one to be refused.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/theme_code.h"
#include "wav_pcm.h"

namespace {

// An unreadable file gives an empty result, while an empty file still gives a 32-byte hash, so the
// two can be told apart.
QByteArray sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Runs a generator into a fresh folder and compares every file it writes with the build's.
void expect_same_output(const char* program, const QString& built, const QString& sub, int expected_files) {
    // The assertions here return from this helper only, so a failing generator does not keep the
    // next one from being checked.
    QTemporaryDir again;
    ASSERT_TRUE(again.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QString::fromLocal8Bit(program), {again.path()});
    ASSERT_TRUE(p.waitForFinished(120000)) << program;
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The names come from the build's folder. The count is checked as well, since an empty folder
    // would otherwise pass the loop without comparing anything.
    const QStringList files = QDir(built + "/" + sub).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), expected_files);
    for (const QString& name : files) {
        const QByteArray a = sha256(built + "/" + sub + "/" + name), b = sha256(again.path() + "/" + sub + "/" + name);
        // Two unreadable files would have equal, empty hashes; this keeps them from counting as a
        // match.
        EXPECT_FALSE(a.isEmpty()) << name.toStdString();
        EXPECT_EQ(a.toHex().toStdString(), b.toHex().toStdString()) << sub.toStdString() << "/" << name.toStdString();
    }
}

// Mean colour difference between two columns (or rows) of an image.
double line_difference(const QImage& img, int a, int b, bool columns) {
    // Adds the three channel differences of each pixel pair and averages over the line, giving 0
    // to 765. The pixels (10,20,30) and (13,18,30) contribute 3 + 2 + 0 = 5.
    double sum = 0;
    const int n = columns ? img.height() : img.width();
    for (int i = 0; i < n; ++i) {
        const QRgb p = columns ? img.pixel(a, i) : img.pixel(i, a), q = columns ? img.pixel(b, i) : img.pixel(i, b);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
    return sum / n;
}

}  // namespace

TEST(ThemeAssets, TheGeneratorsDrawTheSameBytesEveryTime) {
    expect_same_output(KESTRELO_THEME_ART, KESTRELO_THEME_ART_DIR, "images/tex", kestrelo::theme_code::picture_count);
    expect_same_output(KESTRELO_SOUND_SYNTH, KESTRELO_SOUND_DIR, "sounds", 13);
}

TEST(ThemeAssets, EveryPictureIsASeamlessSquareTile) {
    for (int n = 1; n <= kestrelo::theme_code::picture_count; ++n) {
        const QImage img(QStringLiteral(":/images/tex/%1").arg(n));
        ASSERT_FALSE(img.isNull()) << n;
        ASSERT_EQ(img.width(), img.height()) << n;
        ASSERT_GE(img.width(), 128) << n;
        const int last = img.width() - 1;
        // Across the edge where the tile meets its next copy, the picture changes no more than it
        // does between all but the sharpest few neighbouring lines inside it (a pattern may have
        // its own edges; a cut through noise or a motif stands out from them).
        for (bool columns : {true, false}) {
            std::vector<double> inside;
            for (int k = 0; k < last; ++k) inside.push_back(line_difference(img, k, k + 1, columns));
            std::sort(inside.begin(), inside.end());
            // With a width of 128 there are 127 differences and the index is 127 × 97 / 100 = 123,
            // so the three largest are passed over.
            const double usual = inside[inside.size() * 97 / 100];
            const double seam = line_difference(img, last, 0, columns);
            // The fixed 2 matters for smooth pictures, where `usual` is close to 0 and a factor
            // alone would leave no room. A usual difference of 10 allows a seam of 14.
            EXPECT_LE(seam, usual * 1.2 + 2) << "picture " << n << (columns ? " left-right" : " top-bottom");
        }
    }
}

TEST(ThemeAssets, EverySoundIsReadablePcm) {
    struct Clip {
        const char* name;
        double min_seconds, max_seconds;
    };
    // Shortest and longest length accepted for each clip, in seconds.
    const Clip clips[] = {{"ase_1", 0.03, 0.5},     {"ase_2_partap", 0.05, 0.5}, {"partap", 0.05, 0.5},  {"deal", 0.05, 0.5},
                          {"table_jame", 0.1, 1},   {"game_end", 1, 4},          {"end_fire", 1, 4},     {"dast_user", 0.02, 0.3},
                          {"loser_1", 0.5, 2},      {"loser_2", 0.5, 2},         {"your_turn", 0.2, 1},         {"lounge", 15, 60},     {"sitar", 15, 60}};
    for (const Clip& c : clips) {
        QFile f(QStringLiteral(":/sounds/%1.wav").arg(QLatin1String(c.name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name;
        const auto pcm = kestrelo::parse_wav(f.readAll());
        ASSERT_TRUE(pcm) << c.name;
        // `samples` counts bytes, two for each sample of each channel: at 44100 Hz in mono, 88200
        // bytes are one second.
        const double seconds = static_cast<double>(pcm->samples.size()) / (2.0 * pcm->channels * pcm->rate);
        EXPECT_GE(seconds, c.min_seconds) << c.name;
        EXPECT_LE(seconds, c.max_seconds) << c.name;
        // Not silent, and not clipped.
        int peak = 0;
        const auto* s = reinterpret_cast<const qint16*>(pcm->samples.constData());
        // Taken as int, the lowest sample, -32768, becomes 32768 and so fails the upper limit
        // below.
        for (qsizetype i = 0; i < pcm->samples.size() / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        EXPECT_GT(peak, 8000) << c.name;
        EXPECT_LT(peak, 32700) << c.name;
    }
}

TEST(ThemeAssets, AWavOfAnotherFormIsNoSound) {
    QFile f(":/sounds/deal.wav");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    QByteArray float_pcm = good;
    float_pcm[20] = 3;  // format 3: floating point
    const QByteArray cut = good.left(60);  // the data chunk says more than there is
    QByteArray long_chunk = good;
    // Bytes 40 to 43 hold the data chunk's size, low byte first; this makes it 0x7fffffff, far
    // more than the file has.
    long_chunk[40] = '\xff', long_chunk[41] = '\xff', long_chunk[42] = '\xff', long_chunk[43] = '\x7f';
    for (const QByteArray& bad : {QByteArray(), QByteArray("RIFF"), float_pcm, long_chunk, good.left(44), cut})
        EXPECT_FALSE(kestrelo::parse_wav(bad));
    // The untouched bytes must still be accepted, which shows that the refusals above come from
    // the damage.
    EXPECT_TRUE(kestrelo::parse_wav(good));
}

#pragma once

#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "appearance.h"
#include "core/mysocket.h"
#include "table/table_fixture.h"

namespace kestrelo::testing {

// A sound output that records what it is asked to play.
struct RecordingOutput : audio_output {
    struct Effect {
        int source;
        std::string clip;
        double volume;
    };
    std::vector<Effect> effects;
    int track = -1, plays = 0, loads = 0;
    double volume = -1;
    bool muted = false, paused = false;
    void music_load(int t) override {
        track = t;
        ++loads;
        paused = false;
    }
    void music_play() override {
        ++plays;
        paused = false;
    }
    void music_pause() override { paused = true; }
    void music_resume() override { paused = false; }
    void music_volume(double v) override { volume = v; }
    void music_mute(bool m) override { muted = m; }
    void effect(int source, const std::string& clip, double v) override { effects.push_back({source, clip, v}); }
    bool audible() const { return track >= 0 && plays > 0 && !muted && !paused; }
};

// A picture that says its own number: every pixel's red is the number's low byte, green the high.
inline QImage numbered_picture(int n) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(QColor(n % 256, n / 256, 200));
    return img;
}
inline int picture_number(const QImage& img, QPoint at) {
    if (img.isNull()) return 0;
    const QRgb c = img.pixel(at);
    return qRed(c) + 256 * qGreen(c);
}

// A table on a core without a service, with the appearance installed and attached to it as the
// core attaches it when a table opens. Pictures are numbered squares, loaded without files.
struct AppearanceFixture : TableFixture {
    RecordingOutput* out = nullptr;
    Appearance* appearance = nullptr;
    int missing_picture = -1;  // a number the loader has no picture for

    explicit AppearanceFixture(const QString& me = "u_me", bool attach = true) : TableFixture(me) {
        auto o = std::make_unique<RecordingOutput>();
        out = o.get();
        appearance = install_appearance(*scene, std::move(o));
        appearance->textures.loader = [this](int n) { return n == missing_picture ? QImage() : numbered_picture(n); };
        core().table_id = "t1";
        if (attach) appearance->attach(table);
    }
    Theme& theme() { return *appearance->theme(); }
    Theme_btn& button() { return *appearance->theme_btn(); }
    table_Canvas& canvas() { return table.canvas(); }
    // The pictures on the table: the cloth's tile, the middle of the centre cloth and of the backs.
    int cloth() const { return picture_number(const_cast<AppearanceFixture*>(this)->canvas().cloth_image(), {0, 0}); }
    int runner() const {
        const QImage z = const_cast<AppearanceFixture*>(this)->canvas().zamin_image();
        return z.isNull() ? 0 : picture_number(z, {z.width() / 2, z.height() / 2});
    }
    int back() const {
        const QImage b = const_cast<AppearanceFixture*>(this)->canvas().back_image();
        return b.isNull() ? 0 : picture_number(b, {b.width() / 2, b.height() / 2});
    }
    // The table as a theme text would show it: cloth, centre cloth or 0, back.
    struct Shown {
        int cloth, runner, back;
        bool operator==(const Shown&) const = default;
    };
    Shown shown() const { return {cloth(), runner(), back()}; }
    static Shown pictures_of(const std::string& text) {
        const auto t = *theme_code::parse(text);
        return {theme_code::tables_main()[static_cast<std::size_t>(t.main)],
                t.runner_on ? theme_code::tables_runner()[static_cast<std::size_t>(t.runner)] : 0,
                theme_code::cards_back()[static_cast<std::size_t>(t.back)]};
    }
    int requests_sent(const std::string& part) const {
        int n = 0;
        for (const auto& r : const_cast<AppearanceFixture*>(this)->core().transport->requestList)
            n += r.message_json.find("\"part\":\"" + part + "\"") != std::string::npos;
        return n;
    }
};

}  // namespace kestrelo::testing

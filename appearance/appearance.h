#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "audio.h"
#include "pnl_settings.h"
#include "theme.h"
#include "theme_textures.h"

namespace kestrelo {

class MainScene;
class hokm__main;

// The appearance of a run, owned by the main scene: the sound panel and the settings panel for the
// whole run, and the theme panel and button of the table that is open.
class Appearance : public QObject {
    Q_OBJECT
public:
    explicit Appearance(QObject* parent = nullptr) : QObject(parent) {}

    Audio audio;
    Pnl_Settings pnl_settings;
    Theme_textures textures;

    // The open table's theme panel and button; null when no table is open.
    Theme* theme() const { return theme_; }
    Theme_btn* theme_btn() const { return theme_btn_; }

    // Plays through Qt Multimedia from now on (a window's run; tests and headless runs stay silent).
    void use_qt_audio();

    // Gives a table that has just been opened its theme panel, its button and its sound.
    void attach(hokm__main& table);

    static Appearance* of(MainScene& scene);

private:
    friend Appearance* install_appearance(MainScene&, std::unique_ptr<audio_output>);
    std::unique_ptr<audio_output> output_;
    QPointer<Theme> theme_;
    QPointer<Theme_btn> theme_btn_;
};

// Makes the appearance's panels, registers them with their back-key rules, starts the music on
// `output` (silent when null) and attaches itself to every table the core opens.
Appearance* install_appearance(MainScene& scene, std::unique_ptr<audio_output> output = nullptr);

}  // namespace kestrelo

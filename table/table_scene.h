#pragma once

#include <QObject>

#include "engine/scenes.h"
#include "hokm_main.h"

namespace kestrelo {

// The scene "scene_hokm": a root "light" whose child "dir_light" carries the table controller.
class HokmTableScene : public engine::Scene {
    Q_OBJECT
public:
    HokmTableScene();
    QObject* root(const std::string& object_name) override;
    hokm__main* controller() { return controller_; }

private:
    QObject light_;
    hokm__main* controller_;
};

// Makes the table scene loadable.
void install_table_scene(engine::SceneManager& scenes);

}  // namespace kestrelo

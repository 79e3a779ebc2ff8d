#pragma once

#include <QObject>
#include <functional>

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

// Makes the table scene loadable; `extend` adds what features built on the table bring to every
// new table scene (the table room).
void install_table_scene(engine::SceneManager& scenes, std::function<void(HokmTableScene&)> extend = {});

}  // namespace kestrelo

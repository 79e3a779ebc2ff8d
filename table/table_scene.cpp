#include "table_scene.h"

namespace kestrelo {

HokmTableScene::HokmTableScene() : engine::Scene("scene_hokm"), controller_(new hokm__main(&light_)) {
    light_.setObjectName("light");
    controller_->setObjectName("dir_light");
}

QObject* HokmTableScene::root(const std::string& object_name) { return object_name == "light" ? &light_ : nullptr; }

void install_table_scene(engine::SceneManager& scenes) {
    scenes.register_scene("scene_hokm", [] { return std::make_unique<HokmTableScene>(); });
}

}  // namespace kestrelo

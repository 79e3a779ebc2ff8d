/*
 * Builds the "scene_hokm" scene, whose controller is made on the root light_, and registers a
 * factory that runs extend on each new scene before returning it.
 */
#include "table_scene.h"

namespace kestrelo {

HokmTableScene::HokmTableScene() : engine::Scene("scene_hokm"), controller_(new hokm__main(&light_)) {
    light_.setObjectName("light");
    controller_->setObjectName("dir_light");
}

QObject* HokmTableScene::root(const std::string& object_name) { return object_name == "light" ? &light_ : nullptr; }

void install_table_scene(engine::SceneManager& scenes, std::function<void(HokmTableScene&)> extend) {
    scenes.register_scene("scene_hokm", [extend = std::move(extend)] {
        auto scene = std::make_unique<HokmTableScene>();
        // An empty extend, the header's default, would throw if called.
        if (extend) extend(*scene);
        return scene;
    });
}

}  // namespace kestrelo

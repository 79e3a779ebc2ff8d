/*
 * Changes the additional scene one frame after being asked; an unregistered name is logged and
 * leaves the loaded scene as it was.
 */
#include "scenes.h"

#include "log.h"

namespace engine {

Routine SceneManager::load(std::string name) {
    co_await next_frame();
    auto it = factories_.find(name);
    if (it == factories_.end()) {
        log_line("scene " + name + " is not packaged");
        co_return;
    }
    scene_ = it->second();
}

Routine SceneManager::unload() {
    co_await next_frame();
    scene_.reset();
}

}  // namespace engine

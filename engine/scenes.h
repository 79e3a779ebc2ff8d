#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "routine.h"

namespace engine {

// A scene loaded on top of the main scene: a named set of objects that lives until it is unloaded.
class Scene : public QObject {
    Q_OBJECT
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // A root object by name ("light", ...), or nullptr.
    virtual QObject* root(const std::string& object_name) = 0;

private:
    std::string name_;
};

// Loads and unloads the one additional scene. Both take at least one frame, like a real engine's
// asynchronous scene operations, and are awaited by the routine that asked.
class SceneManager {
public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    void register_scene(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }
    bool knows(const std::string& name) const { return factories_.count(name) != 0; }

    Routine load(std::string name);
    Routine unload();

    Scene* loaded() const { return scene_.get(); }
    int scene_count() const { return scene_ ? 2 : 1; }  // the main scene is always there

private:
    std::map<std::string, Factory> factories_;
    std::unique_ptr<Scene> scene_;
};

}  // namespace engine

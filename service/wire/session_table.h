#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "service/wire/session.h"

namespace service {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The sessions held in memory, at most `max` of them, with the least recently active first to go.
// A device has at most one: the newest (by storage sequence) replaces the others.
class SessionTable {
public:
    explicit SessionTable(std::size_t max) : max_(max) {}

    Session* find(std::string_view sid);
    void touch(Session& s);  // `s` is held here

    struct Installed {
        Session* session = nullptr;                    // null when a newer session of the device is held
        std::vector<std::unique_ptr<Session>> removed;  // the device's older session, and any evicted for room
        bool evicted_for_room = false;
    };
    Installed install(std::unique_ptr<Session> s);
    std::unique_ptr<Session> remove(std::string_view sid);

    std::size_t size() const { return slots_.size(); }
    void for_each(const std::function<void(Session&)>& f);

private:
    struct Slot {
        std::unique_ptr<Session> session;
    };
    std::size_t max_;
    std::unordered_map<std::string, Slot, StringHash, std::equal_to<>> slots_;
    std::unordered_map<DeviceId, Session*> by_device_;
    std::list<Session*> lru_;  // most recent first
};

}  // namespace service

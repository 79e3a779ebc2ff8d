/*
 * Owns the sessions by sid in slots_, while by_device_ and lru_ hold plain pointers to the same
 * objects. Thus install() and remove() must change all three together. Removed sessions are handed
 * back to the caller and not destroyed here.
 */
#include "service/wire/session_table.h"

namespace service {

Session* SessionTable::find(std::string_view sid) {
    auto it = slots_.find(sid);
    return it == slots_.end() ? nullptr : it->second.session.get();
}

void SessionTable::touch(Session& s) {
    // splice moves the node without invalidating iterators, so s.lru stays correct.
    if (s.lru != lru_.begin()) lru_.splice(lru_.begin(), lru_, s.lru);
}

SessionTable::Installed SessionTable::install(std::unique_ptr<Session> s) {
    Installed out;
    if (auto d = by_device_.find(s->device); d != by_device_.end()) {
        // An equal sequence also keeps the held session; the one passed in is destroyed on return.
        if (d->second->seq >= s->seq) return out;
        out.removed.push_back(remove(d->second->sid));
    }
    if (auto old = remove(s->sid)) out.removed.push_back(std::move(old));
    while (slots_.size() >= max_ && !lru_.empty()) {
        out.removed.push_back(remove(lru_.back()->sid));
        out.evicted_for_room = true;
    }
    Session* raw = s.get();
    lru_.push_front(raw);
    raw->lru = lru_.begin();
    slots_.emplace(raw->sid, Slot{std::move(s)});
    by_device_[raw->device] = raw;
    out.session = raw;
    return out;
}

std::unique_ptr<Session> SessionTable::remove(std::string_view sid) {
    auto it = slots_.find(sid);
    if (it == slots_.end()) return nullptr;
    std::unique_ptr<Session> s = std::move(it->second.session);
    lru_.erase(s->lru);
    slots_.erase(it);
    // The pointer is compared so that a device entry naming another session is left alone.
    if (auto d = by_device_.find(s->device); d != by_device_.end() && d->second == s.get()) by_device_.erase(d);
    return s;
}

// f must not remove the session it is given, as the loop still stands on its list node.
void SessionTable::for_each(const std::function<void(Session&)>& f) {
    for (Session* s : lru_) f(*s);
}

}  // namespace service

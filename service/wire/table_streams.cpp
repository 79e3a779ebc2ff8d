/*
 * Keeps streams by id in a map that owns them, so the raw pointers from create() and find() last
 * until remove() hands the stream to the caller.
 */
#include "service/wire/table_streams.h"

#include "net/aes256gcm.h"

namespace service {

TableStream* TableStreams::create() {
    if (tables_.size() >= max_) return nullptr;
    std::string id;
    // A random id already in use is drawn again, since emplace() would not replace the stream that
    // holds it.
    do {
        id = net::Aes256gcm::NewKey(18);
    } while (tables_.count(id) != 0);
    auto t = std::make_unique<TableStream>(id, net::Aes256gcm::NewKey1(), caps_);
    TableStream* raw = t.get();
    tables_.emplace(std::move(id), std::move(t));
    return raw;
}

TableStream* TableStreams::find(std::string_view id) {
    auto it = tables_.find(id);
    return it == tables_.end() ? nullptr : it->second.get();
}

std::unique_ptr<TableStream> TableStreams::remove(std::string_view id) {
    auto it = tables_.find(id);
    if (it == tables_.end()) return nullptr;
    auto t = std::move(it->second);
    tables_.erase(it);
    return t;
}

}  // namespace service

#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "net/bytes.h"
#include "service/wire/session_table.h"
#include "service/wire/stream_history.h"

namespace service {

// A table's broadcast stream: tagged with the table id, sealed with the table's own key.
struct TableStream {
    std::string id;  // 24 base64 characters, like a sid
    net::Bytes key;  // 32 bytes
    std::int64_t last_counter = 0;
    StreamHistory history;
    std::set<std::string> members;  // sids

    TableStream(std::string id_, net::Bytes key_, HistoryCaps caps)
        : id(std::move(id_)), key(std::move(key_)), history(caps) {}
};

class TableStreams {
public:
    TableStreams(std::size_t max_tables, HistoryCaps caps) : max_(max_tables), caps_(caps) {}

    // A new stream with a random id and key; null at the cap.
    TableStream* create();
    TableStream* find(std::string_view id);
    std::unique_ptr<TableStream> remove(std::string_view id);
    std::size_t size() const { return tables_.size(); }
    template <class F>
    void for_each(F&& f) {
        for (auto& [id, t] : tables_) f(*t);
    }

private:
    std::size_t max_;
    HistoryCaps caps_;
    std::unordered_map<std::string, std::unique_ptr<TableStream>, StringHash, std::equal_to<>> tables_;
};

}  // namespace service

#pragma once

// The records of a "tables" answer, plain C++ (the parser's fuzz target reads them without Qt).
#include <cstdint>
#include <optional>
#include <string>

#include "net/record.h"

namespace kestrelo {

// The `data` of a "tables" answer: one page.
struct Tables {
    std::int64_t set_number = 0;
    std::string data;  // {"Items":[hokm_tables_item...]}
    int reset = 0;
    int _v = 0;
};
NET_RECORD(Tables, set_number, data, reset, _v)

// One row of a page; no table_id: a notice of the service.
struct hokm_tables_item {
    std::optional<std::string> table_id;
    int sna = 0;
    int dast_count = 0;
    int isplaying = 0;
    std::string title;
    std::string desc;
    int min_l = 0;
    int join_s = 0;
    int level = 0;
    int r = 0;
};
NET_RECORD(hokm_tables_item, table_id, sna, dast_count, isplaying, title, desc, min_l, join_s, level, r)

}  // namespace kestrelo

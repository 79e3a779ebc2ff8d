#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelo {

// The stake table the server sends at start-up and sign-in: seven comma-separated fields per table
// level (row index = table level, 0 the beginners' table). Plain C++ so it can be fuzzed on its
// own. The core keeps the one instance the lobby, the room and the table all read.
class Zarib_Table {
public:
    struct Row {
        std::array<std::string, 3> title;  // English, pure Persian, common Farsi
        std::int64_t winner_score = 0;
        std::int64_t loser_score = 0;  // a positive number: what a loser gives up
        std::int64_t winner_chip = 0;
        std::int64_t entry_fee = 0;
    };
    static constexpr std::size_t fields_per_row = 7;

    // Replaces the table. Whole rows are kept; a field that is not a number reads as 0. Returns what
    // was wrong with the text (empty when nothing was), for one log line.
    std::string set(std::string_view text);

    const std::vector<std::string>& hokm_zarib_get() const { return fields_; }  // the split text
    const std::vector<Row>& rows() const { return rows_; }
    int revision() const { return revision_; }  // changes with every set()

    // Lookups by table level; out of range they give 0 (or an empty title) and say so once per table.
    std::int64_t get_entry_fee(int zarib_index) const;
    std::int64_t get_win_chip(int table_level) const;
    std::int64_t get_score(int level, bool win) const;
    // language: 1 English, 2 Persian, 3 Farsi (anything else reads as English).
    std::string level_title(int level, int language) const;

    // Where the "out of range" line goes (the core points it at the debug log).
    std::function<void(std::string_view)> log;

private:
    const Row* row_or_log(int index, const char* lookup) const;

    std::vector<std::string> fields_;
    std::vector<Row> rows_;
    int revision_ = 0;
    mutable bool out_of_range_logged_ = false;
};

}  // namespace kestrelo

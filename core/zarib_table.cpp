/*
 * Reads a comma-separated text into stake levels of seven fields each: three titles, then winner
 * score, loser score, winner chips and entry fee. Loading replaces the whole table, keeps the rows
 * it can and returns its complaints as one string, empty when there are none. The getters share
 * one lookup; for a level outside the table they give 0 or an empty title, and this is logged at
 * most once per loaded text.
 */
#include "zarib_table.h"

#include <charconv>

namespace kestrelo {

namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Allows blanks around the number and a leading plus sign, which from_chars itself refuses. The
// whole field must be used up, so "12a" fails, and out is left untouched on failure.
bool to_int(std::string_view s, std::int64_t& out) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Far beyond any stake: refused, so sums with scores and chip balances cannot overflow.
    constexpr std::int64_t limit = 1'000'000'000'000'000;
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v > limit || v < -limit) return false;
    out = v;
    return true;
}
}  // namespace

std::string Zarib_Table::set(std::string_view text) {
    ++revision_;
    out_of_range_logged_ = false;
    fields_.clear();
    rows_.clear();
    if (trimmed(text).empty()) return "stake table: the text is empty, no table levels";

    // The exit is inside the loop because the piece after the last comma is a field too, even an
    // empty one: "a,b," gives three. There is no quoting, so a comma within a title would shift
    // the fields after it.
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields_.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }

    std::string problems;
    auto note = [&problems](const std::string& p) { problems += (problems.empty() ? "" : "; ") + p; };
    int bad_numbers = 0;
    std::string first_bad;
    // Integer division leaves out an unfinished last row: 16 fields give 2 rows, and the other 2
    // fields are reported below.
    const std::size_t whole = fields_.size() / fields_per_row;
    rows_.reserve(whole);
    for (std::size_t r = 0; r < whole; ++r) {
        const std::string* f = &fields_[r * fields_per_row];
        Row row;
        for (std::size_t i = 0; i < 3; ++i) row.title[i] = f[i];
        // The order here decides which field feeds which member: fields 3 to 6 of the row, so
        // field 5 is the winner's chips.
        std::int64_t* numbers[] = {&row.winner_score, &row.loser_score, &row.winner_chip, &row.entry_fee};
        for (std::size_t i = 0; i < 4; ++i) {
            if (to_int(f[3 + i], *numbers[i])) continue;
            *numbers[i] = 0;
            // A bad number costs only its own field, not the row, and just the first one is quoted
            // in the message.
            if (bad_numbers++ == 0)
                first_bad = "row " + std::to_string(r) + " field " + std::to_string(3 + i) + " \"" + f[3 + i].substr(0, 24) + "\"";
        }
        rows_.push_back(std::move(row));
    }
    if (fields_.size() % fields_per_row != 0)
        note(std::to_string(fields_.size()) + " fields are not whole rows of 7; " + std::to_string(whole) +
             " rows kept, the last " + std::to_string(fields_.size() % fields_per_row) + " fields dropped");
    if (bad_numbers > 0)
        note(std::to_string(bad_numbers) + " fields that should be numbers are not (first: " + first_bad + "), read as 0");
    return problems.empty() ? problems : "stake table: " + problems;
}

const Zarib_Table::Row* Zarib_Table::row_or_log(int index, const char* lookup) const {
    if (index >= 0 && static_cast<std::size_t>(index) < rows_.size()) return &rows_[static_cast<std::size_t>(index)];
    if (!out_of_range_logged_ && log) {
        log("stake table: " + std::string(lookup) + "(" + std::to_string(index) + ") is outside the " +
            std::to_string(rows_.size()) + " table levels, taken as 0");
    }
    // Set even when no logger is attached, so one attached later hears of a bad level only after
    // the next set.
    out_of_range_logged_ = true;
    return nullptr;
}

std::int64_t Zarib_Table::get_entry_fee(int zarib_index) const {
    const Row* r = row_or_log(zarib_index, "get_entry_fee");
    return r ? r->entry_fee : 0;
}

std::int64_t Zarib_Table::get_win_chip(int table_level) const {
    const Row* r = row_or_log(table_level, "get_win_chip");
    return r ? r->winner_chip : 0;
}

std::int64_t Zarib_Table::get_score(int level, bool win) const {
    const Row* r = row_or_log(level, "get_score");
    if (!r) return 0;
    // A loss comes back with its sign turned: a loser score of 30 in the table gives -30.
    return win ? r->winner_score : -r->loser_score;
}

std::string Zarib_Table::level_title(int level, int language) const {
    const Row* r = row_or_log(level, "level_title");
    if (!r) return {};
    // Languages 2 and 3 take titles 1 and 2; other values fall back to title 0.
    const int i = language == 2 || language == 3 ? language - 1 : 0;
    return r->title[static_cast<std::size_t>(i)];
}

}  // namespace kestrelo

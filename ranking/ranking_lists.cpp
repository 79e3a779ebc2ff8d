/*
 * Turns comma-separated texts into numbers and player sections, without keeping any state. Each
 * text is cut by split() and each piece converted by number(); int_list() joins the two for plain
 * number lists, and corrected() then shifts ranks and scores to their shown form. Published lists
 * go through sections(), which reads the sizes at the tail first, because they alone tell where
 * scores end and players begin. A failure at any step travels up as nullopt, so no caller gets a
 * half-read list.
 */
#include "ranking_lists.h"

#include <charconv>

namespace kestrelo::ranking {
namespace {

// The pieces are views into `text` and die with its characters. There is one piece more than there
// are commas: "a,,b" gives three, the middle one empty, and the empty text gives one empty piece.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string_view::npos) {
            out.push_back(text.substr(from));
            return out;
        }
        out.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
}

// Accepts a piece only if the conversion uses all of it: "3.5" stops at the point and " 3" or "+3"
// does not start, so they are refused, as is a number beyond 64 bits.
std::optional<std::int64_t> number(std::string_view s) {
    std::int64_t v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [p, ec] = std::from_chars(first, last, v);
    if (s.empty() || ec != std::errc{} || p != last) return std::nullopt;
    return v;
}

// Reads the sections of a published list whose last `sizes.size()` entries are the section
// sizes; `scored[i]` says whether section i has scores at the front.
template <std::size_t N>
std::optional<std::array<Section, N>> sections(std::string_view data, const std::array<bool, N>& scored) {
    const std::vector<std::string_view> items = split(data);
    // Keeps `items.size() - N` below from wrapping around.
    if (items.size() < N) return std::nullopt;
    std::array<std::size_t, N> size{};
    std::size_t players = 0, scores = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto n = number(items[items.size() - N + i]);
        // Each size is bounded by the list's own length, so the sums below cannot overflow.
        if (!n || *n < 0 || static_cast<std::uint64_t>(*n) > items.size()) return std::nullopt;
        size[i] = static_cast<std::size_t>(*n);
        players += size[i];
        if (scored[i]) scores += size[i];
    }
    // This exact match keeps both read positions below within the items. "90,Ava,3,1,0,0,0" with N
    // = 4 has 7 items: 1 score, 2 for the pair and 4 sizes.
    if (items.size() != scores + 2 * players + N) return std::nullopt;
    std::array<Section, N> out;
    // Two positions move side by side: one through the scores from the front, one through the name
    // and level pairs that start after the last score.
    std::size_t score_at = 0, pair_at = scores;
    for (std::size_t i = 0; i < N; ++i) {
        out[i].reserve(size[i]);
        for (std::size_t k = 0; k < size[i]; ++k) {
            Entry e;
            if (scored[i]) {
                const auto s = number(items[score_at++]);
                if (!s) return std::nullopt;
                e.score = *s;
            }
            // Copied into a string, so the result outlives the text it was read from.
            e.name = std::string(items[pair_at++]);
            const auto level = number(items[pair_at++]);
            if (!level) return std::nullopt;
            e.level = *level;
            out[i].push_back(std::move(e));
        }
    }
    return out;
}

// Both ends of a range are included and must lie below `count`, since the indexing is unchecked.
// The ranges must not overlap, or a value would be corrected twice.
std::optional<std::vector<std::int64_t>> corrected(std::string_view text, std::size_t count,
                                                   std::initializer_list<std::pair<std::size_t, std::size_t>> ranks,
                                                   std::initializer_list<std::pair<std::size_t, std::size_t>> scores) {
    auto v = int_list(text, count);
    if (!v) return v;
    for (auto [from, to] : ranks)
        for (std::size_t i = from; i <= to; ++i) (*v)[i] = shown_rank((*v)[i]);
    for (auto [from, to] : scores)
        for (std::size_t i = from; i <= to; ++i) (*v)[i] = shown_score((*v)[i]);
    return v;
}

}  // namespace

std::optional<std::vector<std::int64_t>> int_list(std::string_view text, std::size_t count) {
    const std::vector<std::string_view> items = split(text);
    if (items.size() != count) return std::nullopt;
    std::vector<std::int64_t> out;
    out.reserve(count);
    for (auto item : items) {
        const auto n = number(item);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

std::optional<std::vector<std::int64_t>> prize_list(std::string_view text) {
    // Needed because split() gives one empty piece here, which number() would refuse.
    if (text.empty()) return std::vector<std::int64_t>{};
    auto v = int_list(text, split(text).size());
    if (!v) return v;
    for (std::int64_t x : *v)
        if (x < 0) return std::nullopt;
    return v;
}

std::optional<CurrentList> current_list(std::string_view data) {
    return sections<4>(data, {true, true, true, true});
}

std::optional<PreviousList> previous_list(std::string_view data) {
    std::array<bool, kPreviousSections> scored{};
    // `i` counts from 0, so sections 7, 11 and 15 are at 6, 10 and 14.
    for (std::size_t i = 0; i < kPreviousSections; ++i) scored[i] = previous_has_scores(i);
    return sections<kPreviousSections>(data, scored);
}

std::optional<std::vector<std::int64_t>> current_ranks(std::string_view text) {
    return corrected(text, kCurrentRanks, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}, {{1, 1}, {3, 3}, {5, 5}});
}

std::optional<std::vector<std::int64_t>> previous_ranks(std::string_view text) {
    // Three rank and score pairs fill 0 to 5, then come 12 ranks and 9 counts: 6 + 12 + 9 = 27.
    return corrected(text, kPreviousRanks, {{0, 0}, {2, 2}, {4, 4}, {6, 17}}, {{1, 1}, {3, 3}, {5, 5}, {18, 26}});
}

std::optional<std::vector<std::int64_t>> profile_ranks(std::string_view text) {
    // Six rank and score pairs fill 0 to 11, then come 4 ranks and 9 counts: 12 + 4 + 9 = 25.
    return corrected(text, kProfileRanks, {{0, 0}, {2, 2}, {4, 4}, {6, 6}, {8, 8}, {10, 10}, {12, 15}},
                     {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}, {11, 11}, {16, 24}});
}

std::optional<NextEnds> next_ends(std::string_view text) {
    const auto v = int_list(text, 3);
    if (!v) return std::nullopt;
    return NextEnds{(*v)[0], (*v)[1], (*v)[2]};
}

}  // namespace kestrelo::ranking

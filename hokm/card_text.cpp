/*
 * Turns card lists into message text and back. Writers take natural codes and put them through
 * to_wire for the carrier at hand; readers undo that with from_wire, so both sides must be given
 * the same hokm. The deck form is fixed-width with no separators, while the other two share one
 * comma-list reader and one appender. A reader fails on the first bad element and hands back
 * nothing of what it had already read.
 */
#include "hokm/card_text.h"

#include <charconv>

#include "hokm/cards.h"

namespace hokm {

namespace {

// A comma-separated list of small non-negative integers; "" is the empty list.
std::optional<std::vector<int>> parse_int_list(std::string_view text) {
    std::vector<int> out;
    if (text.empty()) return out;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (true) {
        // from_chars would accept a leading minus, so a digit is demanded first. The p == end half
        // catches a trailing comma: after "17," the loop comes round with nothing left to read.
        if (p == end || *p < '0' || *p > '9') return std::nullopt;
        int v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        // Digits alone can still overflow an int, as 99999999999 does; from_chars reports that
        // through ec.
        if (ec != std::errc()) return std::nullopt;
        out.push_back(v);
        p = next;
        if (p == end) return out;
        if (*p != ',') return std::nullopt;
        ++p;
    }
}

void append_list_item(std::string& out, int v) {
    // An empty string means no item yet, which works because an item always adds at least one
    // character.
    if (!out.empty()) out += ',';
    out += std::to_string(v);
}

}  // namespace

std::string deck_text(std::span<const int> natural_codes) {
    std::string out;
    out.reserve(natural_codes.size() * 2);
    for (int c : natural_codes) {
        // The % 10 keeps each code to exactly two characters: 2 becomes "02" and 47 becomes "47".
        out += static_cast<char>('0' + c / 10 % 10);
        out += static_cast<char>('0' + c % 10);
    }
    return out;
}

std::optional<std::vector<int>> parse_deck_text(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<int> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const char a = text[i], b = text[i + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
        const int code = (a - '0') * 10 + (b - '0');
        if (!is_valid_code(code)) return std::nullopt;
        out.push_back(code);
    }
    return out;
}

std::string zamin_text(std::span<const int> natural_codes, int hokm) {
    std::string out;
    for (int c : natural_codes) append_list_item(out, to_wire(c, hokm, Carrier::snapshot_zamin));
    return out;
}

std::optional<std::vector<int>> parse_zamin_text(std::string_view text, int hokm) {
    auto list = parse_int_list(text);
    if (!list) return std::nullopt;
    for (int& c : *list) {
        // Checked before the mapping, which passes a rank outside 2..14 through unchanged and
        // would let it into the result.
        if (!is_valid_code(c)) return std::nullopt;
        c = from_wire(c, hokm, Carrier::snapshot_zamin);
    }
    return list;
}

std::string suit_ranks_text(std::span<const int> natural_codes, int hokm) {
    std::string out;
    for (int c : natural_codes) append_list_item(out, rank_of(to_wire(c, hokm, Carrier::snapshot_hand)));
    return out;
}

std::optional<std::vector<int>> parse_suit_ranks_text(std::string_view text, int suit, int hokm) {
    if (suit < 0 || suit >= kSuits) return std::nullopt;
    auto list = parse_int_list(text);
    if (!list) return std::nullopt;
    for (int& r : *list) {
        if (r < kLowRank || r > kAce) return std::nullopt;
        // The text holds only a rank, so the suit is put back before mapping: 13 in suit 2 is code
        // 43, which under Taknaras is natural 32, the 2.
        r = from_wire(card_code(suit, r), hokm, Carrier::snapshot_hand);
    }
    return list;
}

}  // namespace hokm

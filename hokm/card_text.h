#pragma once

// Text forms in which cards travel inside messages. Readers are strict about shape and give nullopt
// for anything malformed, so a bad message is dropped whole rather than half applied.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hokm {

// `play.cards`: natural codes of two decimal digits each, concatenated ("1402..." ).
std::string deck_text(std::span<const int> natural_codes);
std::optional<std::vector<int>> parse_deck_text(std::string_view text);

// Snapshot `c_zamin`: comma-separated ordering codes in play order; empty when no card is down.
std::string zamin_text(std::span<const int> natural_codes, int hokm);
std::optional<std::vector<int>> parse_zamin_text(std::string_view text, int hokm);

// Snapshot `c_0` .. `c_3`: the hand's cards of one suit as comma-separated ordering ranks.
std::string suit_ranks_text(std::span<const int> natural_codes, int hokm);
std::optional<std::vector<int>> parse_suit_ranks_text(std::string_view text, int suit, int hokm);

}  // namespace hokm

// The league list readers on any text: they must answer and never read outside what they were
// given; a list they accept has scores exactly where its sections carry them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ranking/ranking_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelo::ranking;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto c = current_list(text)) {
        for (const auto& s : *c)
            for (const auto& e : s)
                if (!e.score) __builtin_trap();
    }
    if (auto p = previous_list(text)) {
        for (std::size_t i = 0; i < p->size(); ++i)
            for (const auto& e : (*p)[i])
                if (e.score.has_value() != previous_has_scores(i)) __builtin_trap();
    }
    (void)prize_list(text);
    (void)current_ranks(text);
    (void)previous_ranks(text);
    (void)profile_ranks(text);
    (void)next_ends(text);
    return 0;
}

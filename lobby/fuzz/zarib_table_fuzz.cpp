// The stake table text from the bootstrap and sign-in answers: any text parses without fault, and
// every lookup stays in bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/zarib_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kestrelo::Zarib_Table t;
    t.set(std::string_view(reinterpret_cast<const char*>(data), size));
    const int rows = static_cast<int>(t.rows().size());
    for (int level : {-1, 0, 1, rows - 1, rows, 1 << 30}) {
        (void)t.get_entry_fee(level);
        (void)t.get_win_chip(level);
        (void)t.get_score(level, true);
        (void)t.get_score(level, false);
        for (int lang = 0; lang <= 4; ++lang) (void)t.level_title(level, lang);
    }
    return 0;
}

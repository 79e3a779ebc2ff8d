// Theme texts as the service might send them: parsing never fails hard, and a text it takes
// names positions inside the three lists and comes back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/theme_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrelo::theme_code;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto t = parse(input);
    if (!t) return 0;
    if (t->main < 0 || t->main >= main_count || t->runner < 0 || t->runner >= runner_count || t->back < 0 ||
        t->back >= back_count)
        std::abort();
    (void)tables_main()[static_cast<std::size_t>(t->main)];
    (void)tables_runner()[static_cast<std::size_t>(t->runner)];
    (void)cards_back()[static_cast<std::size_t>(t->back)];
    const std::string back = text(*t);
    if (back.size() != 10 || parse(back) != t) std::abort();
    if ((input[3] == '1') != t->runner_on) std::abort();
    return 0;
}

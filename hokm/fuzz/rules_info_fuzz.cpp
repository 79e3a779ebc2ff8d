// Rules records from any text, in every form: reading never throws, and whatever was read writes
// back to a text that reads as the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hokm/rules_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto form : {hokm::RulesForm::object, hokm::RulesForm::table_get, hokm::RulesForm::rules,
                            hokm::RulesForm::t_info}) {
        const auto rules = hokm::parse_rules(text, form);
        if (!rules) continue;
        const auto again = hokm::parse_rules(hokm::rules_text(*rules));
        if (!again || !(*again == *rules)) std::abort();
    }
    return 0;
}

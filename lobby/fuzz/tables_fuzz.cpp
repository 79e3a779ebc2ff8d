// A "tables" answer from any text: its page record, the rows inside its `data`, and the rules in
// every form of the same text. Reading never throws, and every row read writes back to a text that
// reads as the same row (a notice stays a notice, a table keeps its id).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hokm/rules_info.h"
#include "lobby/tables_records.h"
#include "net/json_helper.h"

using kestrelo::hokm_tables_item;
using kestrelo::Tables;

namespace {
bool same(const hokm_tables_item& a, const hokm_tables_item& b) {
    return a.table_id == b.table_id && a.sna == b.sna && a.dast_count == b.dast_count && a.isplaying == b.isplaying &&
           a.title == b.title && a.desc == b.desc && a.min_l == b.min_l && a.join_s == b.join_s && a.level == b.level &&
           a.r == b.r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Tables page;
    if (auto j = net::parse_object(text)) net::Codec<Tables>::read(*j, page);
    // The rows inside the page, and the text itself read as rows (a page's data is such a text).
    for (std::string_view rows : {std::string_view(page.data), text}) {
        const auto items = net::jsonHelper::FromJson<hokm_tables_item>(rows);
        const auto again = net::jsonHelper::FromJson<hokm_tables_item>(net::jsonHelper::ToJson(items));
        if (again.size() != items.size()) std::abort();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (!same(items[i], again[i])) std::abort();
    }
    for (const auto form : {hokm::RulesForm::object, hokm::RulesForm::table_get, hokm::RulesForm::rules,
                            hokm::RulesForm::t_info}) {
        const auto rules = hokm::parse_rules(text, form);
        if (!rules) continue;
        const auto back = hokm::parse_rules(hokm::rules_text(*rules));
        if (!back || !(*back == *rules)) std::abort();
    }
    return 0;
}

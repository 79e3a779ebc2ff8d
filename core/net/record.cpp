#include "net/record.h"

#include <simdjson.h>

#include <memory>

namespace net {
namespace {

namespace dom = simdjson::dom;

// Every JSON text we read goes through here: validated whole (structure, UTF-8, every number),
// then walked from simdjson's tape, which is far cheaper than a character-by-character lexer.
// Parsers keep their buffers between texts; one per thread, and a passing one for rare big texts
// so a single large message does not pin its buffers for the rest of the run.
template <class F>
bool with_document(std::string_view text, F&& use) {
    constexpr std::size_t kKeptCapacity = 64 * 1024;
    thread_local dom::parser kept;
    std::unique_ptr<dom::parser> passing;
    dom::parser* parser = &kept;
    if (text.size() > kKeptCapacity) {
        passing = std::make_unique<dom::parser>();
        parser = passing.get();
    }
    dom::element root;
    if (parser->parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return false;
    if (root.type() != dom::element_type::OBJECT) return false;
    use(root);
    return true;
}

Json to_json(dom::element e) {
    using T = dom::element_type;
    switch (e.type()) {
        case T::OBJECT: {
            Json o = Json::object();
            // Held by value: a range over a temporary result's value would dangle.
            const dom::object fields = e.get_object().value_unsafe();
            // A repeated key keeps its last value.
            for (const auto field : fields) o[std::string(field.key)] = to_json(field.value);
            return o;
        }
        case T::ARRAY: {
            Json a = Json::array();
            const dom::array values = e.get_array().value_unsafe();
            for (const auto v : values) a.push_back(to_json(v));
            return a;
        }
        case T::INT64: {
            const std::int64_t v = e.get_int64().value_unsafe();
            // Non-negative integers are unsigned, as nlohmann's own parser makes them.
            if (v >= 0) return Json(static_cast<std::uint64_t>(v));
            return Json(v);
        }
        case T::UINT64: return Json(e.get_uint64().value_unsafe());
        case T::DOUBLE: return Json(e.get_double().value_unsafe());
        case T::STRING: return Json(std::string(e.get_string().value_unsafe()));
        case T::BOOL: return Json(e.get_bool().value_unsafe());
        case T::NULL_VALUE: return Json(nullptr);
    }
    return Json();
}

}  // namespace

std::optional<Json> parse_object(std::string_view text) {
    std::optional<Json> out;
    with_document(text, [&](dom::element root) { out = to_json(root); });
    return out;
}

std::string dump_compact(const OrderedJson& value) {
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

namespace detail {

bool read_top_level(std::string_view text, TopLevelSink& sink) {
    return with_document(text, [&](dom::element root) {
        const dom::object fields = root.get_object().value_unsafe();
        for (const auto field : fields) {
            if (!sink.wants(field.key)) continue;
            if (field.value.type() == dom::element_type::STRING)
                sink.take_string(field.key, field.value.get_string().value_unsafe());
            else
                sink.take(field.key, to_json(field.value));
        }
    });
}

}  // namespace detail
}  // namespace net

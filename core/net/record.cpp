#include "net/record.h"

namespace net {

std::optional<Json> parse_object(std::string_view text) {
    try {
        Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!j.is_object()) return std::nullopt;
        return j;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string dump_compact(const OrderedJson& value) {
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

namespace detail {
namespace {

// SAX events of the whole text; values below a wanted top-level key are rebuilt as a tree, all
// others are only counted for depth.
class TopLevelReader {
public:
    explicit TopLevelReader(TopLevelSink& sink) : sink_(sink) {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return value(Json(v)); }
    bool string(Json::string_t& v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return value(Json(std::move(v))); }

    bool start_object(std::size_t) {
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        return open(Json::object());
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) {
        if (depth_ == 0) return false;  // the text must be an object
        return open(Json::array());
    }
    bool end_array() { return close(); }

    bool key(Json::string_t& k) {
        if (depth_ == 1) {
            key_ = std::move(k);
            want_ = sink_.wants(key_);
        } else if (!stack_.empty()) {
            slot_ = &(*stack_.back())[k];
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool value(Json&& v) {
        if (depth_ == 0) return false;  // a bare scalar is not a record
        if (depth_ == 1) {
            if (want_) sink_.take(key_, v);
            return true;
        }
        if (!stack_.empty()) place(std::move(v));
        return true;
    }

    bool open(Json&& container) {
        if (depth_ == 1 && want_) {
            tree_ = std::move(container);
            stack_.push_back(&tree_);
        } else if (!stack_.empty()) {
            stack_.push_back(place(std::move(container)));
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        if (!stack_.empty()) {
            stack_.pop_back();
            if (stack_.empty()) {
                sink_.take(key_, tree_);
                tree_ = Json();
            }
        }
        return true;
    }

    Json* place(Json&& v) {
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    TopLevelSink& sink_;
    int depth_ = 0;
    std::string key_;
    bool want_ = false;
    Json tree_;
    std::vector<Json*> stack_;
    Json* slot_ = nullptr;
};

}  // namespace

bool read_top_level(std::string_view text, TopLevelSink& sink) {
    try {
        TopLevelReader reader(sink);
        return Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace detail
}  // namespace net

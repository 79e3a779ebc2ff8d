#pragma once

// Records mapped to flat JSON objects by field name, leniently: a key that is absent, null or of the
// wrong type leaves the field at its default; reading never throws.
//
//   struct Time_ { std::int64_t time = 0; };
//   NET_RECORD(Time_, time)                       // after the struct, in its namespace
//
//   auto t = net::parse_record<Time_>(text);      // nullopt unless text is a JSON object
//   std::string out = net::record_text(*t);       // {"time":...}
//
// Field types: bool, integers, floating point, std::string, net::Bytes (base64 text), net::Json
// (any value), std::optional<T> (absent stays nullopt and is not written), std::vector<T>
// (a JSON array), and records (a nested object). For a key that is not a member name, write
// net_is_record and both net_fields overloads by hand, calling f("key", r.member) per field.

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/base64.h"
#include "net/bytes.h"

namespace net {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;  // writing keeps the declared key order

#define NET_RECORD_FIELD_(m) f(#m, r.m);
#define NET_RECORD(Type, ...)                                                                    \
    [[maybe_unused]] constexpr bool net_is_record(const Type*) { return true; }                 \
    template <class F>                                                                           \
    void net_fields(Type& r, F&& f) {                                                            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NET_RECORD_FIELD_, __VA_ARGS__))                \
    }                                                                                            \
    template <class F>                                                                           \
    void net_fields(const Type& r, F&& f) {                                                      \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NET_RECORD_FIELD_, __VA_ARGS__))                \
    }

template <class T>
concept Record = requires(const T* p) {
    { net_is_record(p) } -> std::same_as<bool>;
};

// Codec<T>::read(value, out) assigns only when the value has the right type and says whether it did;
// Codec<T>::write(x) gives the JSON value.
template <class T>
struct Codec;

template <>
struct Codec<bool> {
    static bool read(const Json& v, bool& out) {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
    }
    static OrderedJson write(bool x) { return x; }
};

template <class T>
    requires std::integral<T> && (!std::same_as<T, bool>)
struct Codec<T> {
    static bool read(const Json& v, T& out) {
        std::int64_t i = 0;
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (!std::in_range<T>(u)) return false;
            out = static_cast<T>(u);
            return true;
        }
        if (v.is_number_integer()) {
            i = v.get<std::int64_t>();
        } else if (v.is_number_float()) {
            // 5.0 is 5; 5.5 and values beyond the exact range of a double are not integers.
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9007199254740992.0) return false;
            i = static_cast<std::int64_t>(d);
        } else {
            return false;
        }
        if (!std::in_range<T>(i)) return false;
        out = static_cast<T>(i);
        return true;
    }
    static OrderedJson write(T x) { return x; }
};

template <std::floating_point T>
struct Codec<T> {
    static bool read(const Json& v, T& out) {
        if (!v.is_number()) return false;
        out = v.get<T>();
        return true;
    }
    static OrderedJson write(T x) { return x; }
};

template <>
struct Codec<std::string> {
    static bool read(const Json& v, std::string& out) {
        if (!v.is_string()) return false;
        out = v.get_ref<const std::string&>();
        return true;
    }
    static OrderedJson write(const std::string& x) { return x; }
};

template <>
struct Codec<Bytes> {
    static bool read(const Json& v, Bytes& out) {
        if (!v.is_string()) return false;
        auto b = base64_decode(v.get_ref<const std::string&>());
        if (!b) return false;
        out = std::move(*b);
        return true;
    }
    static OrderedJson write(const Bytes& x) { return base64_encode(x); }
};

template <>
struct Codec<Json> {
    static bool read(const Json& v, Json& out) {
        out = v;
        return true;
    }
    static OrderedJson write(const Json& x) { return OrderedJson(x); }
};

template <class T>
struct Codec<std::optional<T>> {
    static bool read(const Json& v, std::optional<T>& out) {
        if (v.is_null()) return false;
        T value{};
        if (!Codec<T>::read(v, value)) return false;
        out = std::move(value);
        return true;
    }
    static OrderedJson write(const std::optional<T>& x) { return x ? Codec<T>::write(*x) : OrderedJson(); }
};

template <class T>
struct Codec<std::vector<T>> {
    // A wrongly typed element keeps its default, so positions stay meaningful.
    static bool read(const Json& v, std::vector<T>& out) {
        if (!v.is_array()) return false;
        std::vector<T> items;
        items.reserve(v.size());
        for (const auto& e : v) Codec<T>::read(e, items.emplace_back());
        out = std::move(items);
        return true;
    }
    static OrderedJson write(const std::vector<T>& x) {
        OrderedJson a = OrderedJson::array();
        for (const auto& e : x) a.push_back(Codec<T>::write(e));
        return a;
    }
};

// Assigns `value` to the field named `key`; false when the record has no such field.
template <Record T>
bool assign_field(T& rec, std::string_view key, const Json& value) {
    bool known = false;
    net_fields(rec, [&](const char* name, auto& member) {
        if (!known && key == name) {
            known = true;
            Codec<std::remove_cvref_t<decltype(member)>>::read(value, member);
        }
    });
    return known;
}

// Position of the field named `key` in declaration order, or -1.
template <Record T>
int field_index(const T& rec, std::string_view key) {
    int index = -1, i = 0;
    net_fields(rec, [&](const char* name, const auto&) {
        if (index < 0 && key == name) index = i;
        ++i;
    });
    return index;
}

template <Record T>
struct Codec<T> {
    static bool read(const Json& v, T& out) {
        if (!v.is_object()) return false;
        for (const auto& [key, value] : v.items()) assign_field(out, key, value);
        return true;
    }
    static OrderedJson write(const T& x) {
        OrderedJson o = OrderedJson::object();
        net_fields(x, [&](const char* name, const auto& member) {
            using M = std::remove_cvref_t<decltype(member)>;
            if constexpr (requires { member.has_value(); }) {
                if (!member.has_value()) return;
            }
            o[name] = Codec<M>::write(member);
        });
        return o;
    }
};

// Reads one key of a DOM object leniently: false when absent or of the wrong type (out untouched).
template <class T>
bool field(const Json& object, std::string_view name, T& out) {
    if (!object.is_object()) return false;
    const auto it = object.find(name);
    if (it == object.end()) return false;
    return Codec<T>::read(*it, out);
}

// Writes one key; an empty optional is left out.
template <class T>
void put(OrderedJson& object, std::string_view name, const T& value) {
    if constexpr (requires { value.has_value(); }) {
        if (!value.has_value()) return;
    }
    object[std::string(name)] = Codec<T>::write(value);
}

// Non-throwing parse; nullopt unless the text is one JSON object.
std::optional<Json> parse_object(std::string_view text);

// Compact text; invalid UTF-8 in strings becomes U+FFFD rather than an exception.
std::string dump_compact(const OrderedJson& value);

namespace detail {
// Walks the top-level keys of a JSON object without building the whole tree: only values of the
// keys the sink wants are materialised. False unless the text is one well-formed JSON object.
class TopLevelSink {
public:
    virtual ~TopLevelSink() = default;
    virtual bool wants(std::string_view key) = 0;
    virtual void take(std::string_view key, const Json& value) = 0;
    // A string value, handed over without building a tree node for it.
    virtual void take_string(std::string_view key, std::string_view value) { take(key, Json(std::string(value))); }
};
bool read_top_level(std::string_view text, TopLevelSink& sink);
}  // namespace detail

template <Record T>
T record_from(const Json& object) {
    T rec{};
    Codec<T>::read(object, rec);
    return rec;
}

namespace detail {
// Fills a record from the top-level keys parse_record asks for.
template <Record T>
struct RecordSink final : TopLevelSink {
    T rec{};
    std::string_view skip;
    std::uint64_t seen_low = 0;  // the first 64 fields, without an allocation per text
    std::vector<bool> seen;      // the rest
    bool repeated = false;
    int wanted = -1;             // the field wants() last said yes to
    bool wants(std::string_view key) override {
        if (!skip.empty() && key == skip) return false;
        const int i = field_index(rec, key);
        if (i < 0) return false;
        wanted = i;
        if (i < 64) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            repeated = repeated || (seen_low & bit) != 0;
            seen_low |= bit;
            return true;
        }
        const auto j = static_cast<std::size_t>(i - 64);
        if (seen.size() <= j) seen.resize(j + 1);
        repeated = repeated || seen[j];
        seen[j] = true;
        return true;
    }
    template <class F>
    void with_wanted(F&& use) {
        int i = 0;
        net_fields(rec, [&](const char*, auto& member) {
            if (i++ == wanted) use(member);
        });
    }
    void take(std::string_view, const Json& value) override {
        with_wanted([&](auto& member) { Codec<std::remove_cvref_t<decltype(member)>>::read(value, member); });
    }
    void take_string(std::string_view, std::string_view value) override {
        with_wanted([&](auto& member) {
            using M = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_same_v<M, std::string>) member.assign(value);
            else if constexpr (std::is_same_v<M, std::optional<std::string>>) member.emplace(value);
            else Codec<M>::read(Json(std::string(value)), member);
        });
    }
};
}  // namespace detail

// `skip` names a field left at its default, for a caller that fills it itself (the inbound frame's
// `data`, which becomes the whole text): its value is never copied out.
template <Record T>
std::optional<T> parse_record(std::string_view text, std::string_view skip = {}) {
    detail::RecordSink<T> sink;
    sink.skip = skip;
    if (!detail::read_top_level(text, sink)) return std::nullopt;
    // A repeated key means what its last value means, even a wrongly typed one: let the tree decide.
    if (sink.repeated) {
        auto tree = parse_object(text);
        if (!tree) return std::nullopt;
        return record_from<T>(*tree);
    }
    return std::move(sink.rec);
}

template <Record T>
OrderedJson record_json(const T& rec) {
    return Codec<T>::write(rec);
}

template <Record T>
std::string record_text(const T& rec) {
    return dump_compact(record_json(rec));
}

}  // namespace net

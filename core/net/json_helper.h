#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/record.h"

namespace net {

// Arrays travel inside messages as the object {"Items":[...]}.
struct jsonHelper {
    // An empty list when the text is no such object; elements of the wrong type keep their defaults.
    template <class T>
    static std::vector<T> FromJson(std::string_view json) {
        std::vector<T> items;
        if (auto object = parse_object(json)) field(*object, "Items", items);
        return items;
    }

    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint = false) {
        OrderedJson wrapper = OrderedJson::object();
        put(wrapper, "Items", array);
        if (!prettyPrint) return dump_compact(wrapper);
        return wrapper.dump(4, ' ', false, OrderedJson::error_handler_t::replace);
    }
};

}  // namespace net

// Answers that handlers give after the fact.
#include "service/wire/hub.h"

namespace service {

bool Hub::reply_later(std::string_view sid, std::int64_t cc, net::OrderedJson fields) {
    Session* s = sessions_.find(sid);
    if (!s) return false;
    reply(*s, cc, std::move(fields), std::nullopt);
    return true;
}

}  // namespace service

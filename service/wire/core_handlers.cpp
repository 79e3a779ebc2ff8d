#include <string>

#include "net/core_replies.h"
#include "service/wire/hub.h"

namespace service {

void add_core_handlers(Hub& hub) {
    // Keep-alive: the acknowledgement is all the client needs.
    hub.handle("i_am_be", [](RequestContext& ctx) { ctx.reply(net::OrderedJson{{"part", "i_am_be"}}); });

    // How far a table's stream has got; a table the session is not at reads as 0, which asks for
    // nothing and tells nothing about other tables.
    hub.handle("my_t_c", [](RequestContext& ctx) {
        std::string table;
        net::field(ctx.request.body, "t_id", table);
        if (table.size() > kMaxStreamIdLength) table.clear();
        const std::int64_t last =
            ctx.hub.is_member(table, ctx.session.sid) ? ctx.hub.table_last_counter(table) : 0;
        net::OrderedJson fields{{"part", "my_t_c"}};
        const net::OrderedJson record = net::record_json(net::my_t_c{last, table});
        for (const auto& [k, v] : record.items()) fields[k] = v;
        ctx.reply(std::move(fields));
    });
}

}  // namespace service

/*
 * Registers two handlers on the hub, each of which checks the sender's stored account before it
 * reads the user count or the tables. Both answer every path with one reply, and a refusal is
 * logged by the shared check.
 */
#include "service/admin/admin.h"

#include "service/room/room.h"
#include "service/wire/hub.h"

namespace service {

Admin::Admin(Storage& storage, Rooms& rooms, LogFn log) : storage_(storage), rooms_(rooms), log_(std::move(log)) {}

bool Admin::allowed(UserId user, const char* what) {
    // A user missing from storage is refused in the same way as one without the admin flag.
    const auto u = storage_.find_user(user);
    if (u && u->admin) return true;
    log_(std::string("administrators' request ") + what + " refused to user " + std::to_string(user));
    return false;
}

void Admin::install(Hub& hub) {
    // The handlers keep `this`, so the Admin object must live as long as the hub can call them.
    hub.handle("0", [this](RequestContext& ctx) {
        std::string req;
        net::field(ctx.request.body, "req", req);
        if (!allowed(ctx.session.user, "users count"))
            return ctx.reply(net::OrderedJson{{"part", "admin"}, {"res", 2}, {"req", 1}});
        if (req != "1") return ctx.reply(net::OrderedJson{{"part", "admin"}, {"res", 3}, {"req", 0}});
        ctx.reply(net::OrderedJson{{"part", "admin"}, {"res", 1}, {"req", 1}, {"users_scard", storage_.count_people()}});
    });
    hub.handle("856", [this](RequestContext& ctx) {
        if (!allowed(ctx.session.user, "table names"))
            return ctx.reply(net::OrderedJson{{"part", "448"}, {"res", 2}, {"t_name", net::OrderedJson::array()}});
        std::int64_t from = 0, to = -1;
        net::field(ctx.request.body, "from", from);
        net::field(ctx.request.body, "to", to);
        net::OrderedJson names = net::OrderedJson::array();
        // The reply is one flat array, so two tables give six entries; the constant is passed as
        // the cap.
        for (const RoomTable* t : rooms_.tables_by_serial(from, to, kMaxTablesPerRequest)) {
            names.push_back(std::to_string(t->serial));
            names.push_back(t->rules.title);
            names.push_back(t->rules.desc);
        }
        ctx.reply(net::OrderedJson{{"part", "448"}, {"res", 1}, {"t_name", std::move(names)}});
    });
}

}  // namespace service

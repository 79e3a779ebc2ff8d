#include "service/themes/themes.h"

#include "service/room/room.h"
#include "service/themes/theme_text.h"
#include "service/wire/hub.h"

namespace service {

Themes::Themes(Hub& hub, Storage& storage, Rooms& rooms, LogFn log)
    : hub_(hub), storage_(storage), rooms_(rooms), log_(std::move(log)) {}

void Themes::install() {
    hub_.handle("43", [this](RequestContext& ctx) { on_43(ctx); });
}

void Themes::on_43(RequestContext& ctx) {
    std::string table, val;
    net::field(ctx.request.body, "t_id", table);
    net::field(ctx.request.body, "val", val);
    const auto user = storage_.find_user(ctx.session.user);
    if (!user) return;  // answered with "none"
    net::OrderedJson answer{{"part", "71"}};
    // The table is named back only to one of its members: the client stops its spinner there.
    if (!table.empty() && hub_.is_member(table, ctx.session.sid)) answer["table_id"] = table;
    if (!well_formed_theme(val) || !storage_.set_user_theme(user->id, val)) {
        answer["res"] = 0;
        answer["val"] = well_formed_theme(user->theme) ? user->theme : hub_.config().game.default_theme;
        ctx.reply(std::move(answer));
        return;
    }
    // The host's choice dresses his table: every member hears it, the host too (his answer).
    // The right is read from the room, never from the request; a quick-play table is no room's
    // and keeps its fixed theme.
    RoomTable* t = table.empty() ? nullptr : rooms_.table(table);
    if (t && t->host == user->id && t->is_member(user->id)) {
        t->theme = val;
        const std::int64_t counter =
            hub_.broadcast(t->id(), net::OrderedJson{{"part", "71"}, {"table_id", t->id()}, {"sender", std::to_string(user->id)},
                                                    {"cc", ctx.request.cc}, {"res", 1}, {"val", val}});
        if (counter != 0) {
            log_("room table " + t->id() + " theme " + val + " from its host " + std::to_string(user->id));
            return;  // the request itself is answered with "none"
        }
        // The stream is gone: he hears it alone, like anyone.
    }
    answer["res"] = 1;
    answer["val"] = val;
    ctx.reply(std::move(answer));
}

}  // namespace service

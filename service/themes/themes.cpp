#include "service/themes/themes.h"

#include "service/themes/theme_text.h"
#include "service/wire/hub.h"

namespace service {

Themes::Themes(Hub& hub, Storage& storage, LogFn log) : hub_(hub), storage_(storage), log_(std::move(log)) {}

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
    answer["res"] = 1;
    answer["val"] = val;
    ctx.reply(std::move(answer));
}

}  // namespace service

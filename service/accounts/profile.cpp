/*
 * Answers two requests on the hub: showing a profile and changing a user name. Both handlers read
 * the user and his stats from storage and reply before they return. price_after gives the price
 * shown to the client, and rename_user gets the same two settings for the charge itself. The
 * handlers capture `this`, so the object must outlive their use by the hub.
 */
#include "service/accounts/profile.h"

#include <charconv>

#include "service/wire/hub.h"

namespace service {

// Only ASCII passes, so the size in bytes is also the number of characters.
bool user_name_ok(std::string_view n) {
    if (n.size() < 3 || n.size() > 30) return false;
    for (char c : n)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    return true;
}

// `renames` counts the changes already made: with one free rename, 0 gives price 0 and 1 gives the
// full price.
std::int64_t Profiles::price_after(int renames) const {
    return renames < ctx_.settings.free_renames ? 0 : ctx_.settings.rename_price;
}

void Profiles::install(Hub& hub) {
    hub.handle("profile", [this](RequestContext& ctx) {
        std::string asked;
        net::field(ctx.request.body, "user_id", asked);
        UserId id = 0;
        auto [p, ec] = std::from_chars(asked.data(), asked.data() + asked.size(), id);
        // The whole text must be a number: "12x" stops before the end, "" is empty, and a value
        // too large sets `ec`.
        const bool number = !asked.empty() && ec == std::errc{} && p == asked.data() + asked.size();
        const auto user = number ? ctx_.storage.find_user(id) : std::nullopt;
        const auto stats = user ? ctx_.storage.user_stats(id) : std::nullopt;
        if (!user || !stats) return ctx.reply({{"part", "profile"}, {"res", 3}});
        // Six values told apart only by their place, so their order is part of the protocol.
        const std::string main = std::to_string(user->chips) + "," + std::to_string(user->score) + "," +
                                 std::to_string(user->level) + "," + std::to_string(stats->wins) + "," +
                                 std::to_string(stats->kots) + "," + std::to_string(stats->hakem_kots);
        net::OrderedJson r{{"part", "profile"}, {"main", main}, {"rank", ctx_.league_ranks(id)}};
        if (id == ctx.session.user) {
            // Only the user himself learns his address and what his next change of name costs.
            if (!user->email.empty()) r["email"] = user->email;
            r["rename_price"] = price_after(stats->renames);
        } else {
            r["name"] = user->name;
        }
        ctx.reply(std::move(r));
    });

    hub.handle("edit_username", [this](RequestContext& ctx) {
        std::string name;
        net::field(ctx.request.body, "name", name);
        auto answer = [&](int res, std::int64_t coin, std::int64_t price) {
            ctx.reply({{"part", "edit_username"}, {"res", res}, {"name", name}, {"coin", coin}, {"rename_price", price}});
        };
        const auto user = ctx_.storage.find_user(ctx.session.user);
        const auto stats = ctx_.storage.user_stats(ctx.session.user);
        // An empty address marks a user who is not a member. This comes before the name check, so
        // he gets 4 even for an invalid name.
        if (!user || !stats || user->email.empty()) return answer(4, user ? user->chips : 0, 0);
        const std::int64_t price = price_after(stats->renames);
        if (!user_name_ok(name)) return answer(5, user->chips, price);
        // Taken names and the balance are judged here, not from the `user` read above, and
        // `r.chips` is the balance reported afterwards.
        const RenameResult r =
            ctx_.storage.rename_user(ctx.session.user, name, ctx_.settings.free_renames, ctx_.settings.rename_price);
        using Outcome = RenameResult::Outcome;
        switch (r.outcome) {
            case Outcome::renamed:
                ctx_.log("user " + std::to_string(ctx.session.user) + " changed his name");
                // `r.renames` already counts this change, so this is the price of the next one.
                return answer(1, r.chips, price_after(r.renames));
            case Outcome::name_taken: return answer(3, r.chips, price);
            case Outcome::short_of_chips: return answer(6, r.chips, price);
            case Outcome::not_member: return answer(4, r.chips, 0);
        }
    });
}

}  // namespace service

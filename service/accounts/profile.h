#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "service/config.h"
#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class Hub;

// What a user name may be: 3 to 30 Latin letters, digits, "." and "_".
bool user_name_ok(std::string_view name);

// Profiles and name changes.
//
// "profile" (user_id): `main` (chips, overall score, level, wins, kots, hakem kots) and `rank` (the
//   25 league values). The user's own profile adds `email` when he is a member and `rename_price`
//   (0 while a free change is left); another user's carries his `name` and never those two. An
//   unknown user gets `res` 3 and nothing else.
// "edit_username" (name): res 1 with the new `name`, the chips after the change in `coin` and the
//   next change's `rename_price`; 4 not a member; 5 not a valid name; 3 the name is taken (case
//   does not count); 6 not enough chips for the change. The name and its charge change together.
class Profiles {
public:
    struct Context {
        Storage& storage;
        const AccountSettings& settings;
        LogFn log;
        // The user's 25 league values, from the leagues.
        std::function<std::string(UserId)> league_ranks;
    };
    explicit Profiles(Context ctx) : ctx_(std::move(ctx)) {}
    void install(Hub& hub);

private:
    std::int64_t price_after(int renames) const;
    Context ctx_;
};

}  // namespace service

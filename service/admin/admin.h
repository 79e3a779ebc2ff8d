#pragma once

#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class Hub;
class Rooms;

// The administrators' requests: the users count (part "0", `req` "1"; answered as part "admin"
// with `users_scard` and `req`) and the names and statements of the room tables whose serial
// numbers lie in a range ("856" with `from` and `to`; answered as "448" with `t_name`, the triples
// id, title, statement). The right comes from the stored account (users.admin), never from the
// request; everyone else is refused (`res` 2) and logged.
class Admin {
public:
    static constexpr std::size_t kMaxTablesPerRequest = 500;

    Admin(Storage& storage, Rooms& rooms, LogFn log);
    void install(Hub& hub);

private:
    bool allowed(UserId user, const char* what);
    Storage& storage_;
    Rooms& rooms_;
    LogFn log_;
};

}  // namespace service

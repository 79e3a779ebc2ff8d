#pragma once

#include <string>

#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class Hub;
class Rooms;
struct RequestContext;

// Themes: "43" (t_id, val) makes a well-formed theme the sender's own. From the host of the room
// table named by `t_id` it is also the table's theme, and goes out as "71" {res 1, val} on the
// table's stream with him as its sender; anyone else is answered "71" alone, with the theme the
// service now holds (`res` 1, or 0 when refused), naming the table when he sits at it. Runs under
// the hub's owner's lock, like every handler.
class Themes {
public:
    Themes(Hub& hub, Storage& storage, Rooms& rooms, LogFn log);
    void install();

private:
    void on_43(RequestContext& ctx);

    Hub& hub_;
    Storage& storage_;
    Rooms& rooms_;
    LogFn log_;
};

}  // namespace service

#pragma once

#include <string>

#include "service/log.h"
#include "service/storage/storage.h"

namespace service {

class Hub;
struct RequestContext;

// Themes: "43" (t_id, val) makes a well-formed theme the sender's own and answers "71" {res, val}
// with the theme the service now holds (`res` 1, or 0 when refused), naming the table it was
// sent from when the sender sits at it. Runs under the hub's owner's lock, like every handler.
class Themes {
public:
    Themes(Hub& hub, Storage& storage, LogFn log);
    void install();

private:
    void on_43(RequestContext& ctx);

    Hub& hub_;
    Storage& storage_;
    LogFn log_;
};

}  // namespace service

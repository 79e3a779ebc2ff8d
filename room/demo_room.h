#pragma once

#include <QString>
#include <string>

namespace kestrelo {

class mysocket;

// The demonstration rooms of `--demo-room`: the local user hosts a waiting table with six members,
// five of them ready (himself among them), entered from a snapshot as the service would send it
// (no service). "menu" opens the host's table menu on his own seat; "members" opens the member list
// with the host's star and the counter; "seats" (partners chosen, not by the ace card) presses Play,
// which opens the seats to drag the players into; "rules" and "info" open the table's rules and its
// information as the host edits them.
namespace demo_room {

bool known(const QString& what);
// The snapshot of the demonstration table; `now` is its server time in milliseconds.
std::string snapshot(std::int64_t now, bool ace_rule = true);
// Opens the table on the core (whose init() has run) and then what `what` names.
void start(mysocket& core, const QString& what);

}  // namespace demo_room
}  // namespace kestrelo

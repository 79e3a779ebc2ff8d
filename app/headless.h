#pragma once

#include <QString>

#include "client_app.h"

namespace kestrelo {

// Runs the client with no window: same core and controllers, the frame loop on a timer. Logs every
// change of the handshake state, of the connection and of the panels on screen as plain lines, and
// stops cleanly on SIGINT or SIGTERM. With `sign_in_email`, a device without an account signs in
// with it (password from KESTRELO_PASSWORD) instead of waiting at the welcome panel.
//
// With `autoplay_games` above 0 the client asks for quick play once connected, plays the user's
// turns with the bots' policy, logs one line per finished game and exits after that many games. On
// the built-in service a device without an account signs in as a member made for it.
int run_headless(ClientApp& app, const QString& sign_in_email = {}, int autoplay_games = 0, bool visit_leagues = false);

}  // namespace kestrelo

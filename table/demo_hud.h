#pragma once

#include <QString>

namespace kestrelo {

class mysocket;

// The heads-up display on the demonstration table (`--demo-hud`), without a service: "trump" is
// the hakem's trump choice over his first five cards, "end" the end-of-game panel of a won game.
namespace demo_table {

bool is_hud_demo(const QString& what);
// Opens the demonstration table on the core (whose init() has run) and stages `what` on it.
void show_hud(mysocket& core, const QString& what);

}  // namespace demo_table
}  // namespace kestrelo

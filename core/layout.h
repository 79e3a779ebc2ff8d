#pragma once

#include <QString>
#include <initializer_list>

#include "enums.h"
#include "ui/widgets.h"

// Left-to-right and right-to-left layout rules shared by every panel.
namespace kestrelo {

bool get_rtl_of_language(App_Language lang);
bool get_rtl_of_language(int lang);

// Texts right-aligned in a right-to-left interface, left-aligned otherwise (rtl_set_not: the opposite).
void rtl_set(std::initializer_list<ui::Text*> objs, bool rtl);
void rtl_set_not(std::initializer_list<ui::Text*> objs, bool rtl);

// Button caption insets: 1 on the left, right and bottom; at the top 1 (right to left) or 7.
void rtl_tmp_set_offset(std::initializer_list<ui::Text*> captions, App_Language lang);
void rtl_tmp_set_offset_force_ltr(std::initializer_list<ui::Text*> captions);

// Toggles: the check box at the middle of the right edge (right to left) or the left edge, and the
// label aligned the same way.
void rtl_Toggle_set(std::initializer_list<ui::Toggle*> tgls, bool rtl);

// A drop-down laid out for `app_la` and filled with `data`, `index` selected; the caption is
// refreshed even when `index` did not change.
void drpdown_rtl_set(ui::Dropdown* drp, const QStringList& data, App_Language app_la, int index);

// The chat line that says how a hand was started.
QString how_play_game(const QString& type, App_Language lang);

}  // namespace kestrelo

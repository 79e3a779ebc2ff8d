#pragma once

#include <QVector3D>
#include <array>

#include "geometry.h"

// The moves of the deck while it is spread and cut, and the places the growing hand rises to,
// in the world units and seat order of geometry.h. Arrays of four are indexed by the dealer's seat.
namespace kestrelo::geometry {

// The spread: each card turns about a pivot beside it; the first (object 51) to yaw y0, each next
// one 2 degrees further.
struct SpreadTurn {
    float y0;
    QVector3D pivot;  // from the card's position
};
inline constexpr std::array<SpreadTurn, 4> cope_Baz_Turn{{
    {291, {6, 0, -1}},
    {3, {-1, 0, 6}},
    {291, {-6, 0, 1}},
    {19, {1, 0, -6}},
}};
// Then the spread deck slides towards the cutter.
inline constexpr Seats cope_Forward_Move{{{-3, 0, 12}, {-4, 0, -12}, {7, 0, -12}, {6, 0, 12}}};

// The cut packet (cards from the cut position to the bottom): down and right, up and left, down and
// left; the first and last moves also depend on where the deck was cut.
enum class CutRange : int { low = 0, middle = 1, high = 2 };  // below 16, 16 to 38, 39 and above
constexpr CutRange cut_range(int cope_index) {
    return cope_index < 16 ? CutRange::low : cope_index <= 38 ? CutRange::middle : CutRange::high;
}
using ByRange = std::array<Seats, 3>;  // [range][dealer]
inline constexpr ByRange cope_DownRight_Move{{
    {{{-12, -2, 4}, {7, -2, -15}, {12, -2, 7}, {-6, -2, 14}}},
    {{{-14, -2, 2}, {9, -2, -11}, {12, -2, 7}, {-11, -2, 7}}},
    {{{-17, -2, -2}, {12, -2, -6}, {12, -2, 7}, {-10, -2, 8}}},
}};
inline constexpr Seats cope_UpLeft_Move{{{2, 6, -3}, {-2, 6, 3}, {-2, 6, -3}, {2, 6, -3}}};
inline constexpr ByRange cope_DownLeft_Move{{
    {{{8, -1, 2}, {-3, -1, 9}, {-10, -1, -2}, {2, -1, -10}}},
    {{{15, -1, 4}, {-8, -1, 11}, {-11, -1, -4}, {9, -1, -6}}},
    {{{15, -1, 7}, {-13, -1, 5}, {-13, -1, -4}, {10, -1, -6}}},
}};

// A dealt card's group: its first card lies this high above the cloth once the group has landed.
inline constexpr float pakhsh_Landed_Y = 0.02f * 1.5f + 0.5f;

// The growing hand. Five cards: each rises above slot 4 by these offsets (y, z) before settling.
inline constexpr std::array<float, 5> chidan_Five_Rise_Y{1.5f, 0.6f, -0.8f, -2.2f, -3.1f};
inline constexpr std::array<float, 5> chidan_Five_Rise_Z{0, -0.8f, -1.3f, -1.7f, -2.7f};

}  // namespace kestrelo::geometry

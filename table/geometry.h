#pragma once

#include <QVector3D>
#include <array>

// The table's world geometry: the card body, the table plane, the camera, and the places and
// rotations the dealing, cutting and hand layout aim at. Positions are world units (about a
// centimetre: a card is 8 long), x to the local user's right, y up, z away from him; rotations are
// Euler angles in degrees (z, then x, then y). Arrays of four are indexed by the dealer's seat unless
// said otherwise.
namespace kestrelo::geometry {

// A card's body: width along its local x, length along y, thickness along z. The face looks along
// local -z, so a card at rotation (90, 0, 0) lies face up and at (-90, 0, 0) face down.
inline constexpr QVector3D card_size{5.6f, 7.84f, 0.02f};
inline constexpr float table_top = 0;  // the cloth's surface, y

// The table camera: above and behind the local user's hand, looking down the table; a little to the
// right, where the middle of the hand's slots is.
inline constexpr QVector3D camera_position{2.5f, 62, -60};
inline constexpr QVector3D camera_target{1.5f, 0, 3};
inline constexpr float camera_field_of_view = 42;  // vertical, degrees
// Across a narrow (portrait) view the camera sees at least this much, so a full hand stays in view.
inline constexpr float camera_min_horizontal_field_of_view = 30;  // degrees
inline constexpr float camera_near = 5, camera_far = 400;

using Seats = std::array<QVector3D, 4>;

inline constexpr Seats hamal_Dast_Position{{{-5, 10, -31}, {14, 10, 0}, {5, 10, 25}, {-14, 10, 10}}};
inline constexpr Seats hamal_Dast_Rotition_Pakhsh{{{-90, 0, 0}, {-90, 0, 90}, {-90, 0, 0}, {-90, 0, 90}}};
inline constexpr Seats ace_Up_Position_1{{{-1, 10, -31}, {14, 10, 4}, {1, 10, 25}, {-14, 10, 6}}};
inline constexpr Seats ace_Up_Position_2{{{-1, 32, -24}, {7, 32, 4}, {1, 32, 18}, {-7, 32, 6}}};
inline constexpr Seats ace_Up_Rotation{{{-270, 0, 0}, {90, 90, 0}, {90, 0, 0}, {-270, 90, 0}}};
inline constexpr Seats pakhsh_Right_Position1{{{7.5f, 10, -31}, {14, 10, 12.5f}, {-7.5f, 10, 25}, {-14, 10, -2.5f}}};
inline constexpr Seats pakhsh_Right_Position2{{{10, 6, -31}, {14, 6, 15}, {-10, 6, 25}, {-14, 6, -5}}};
inline constexpr Seats pakhsh_Right_Rotation{{{-105, 90, -93}, {-105, 0, 93}, {-105, -93, 90}, {-105, 180, -93}}};
inline constexpr Seats pakhsh_Left_Position{{{-3, 6.5f, -31}, {14, 6.5f, 2}, {3, 6.5f, 25}, {-14, 6.5f, 8}}};
inline constexpr Seats pakhsh_Left_Rotation{{{-95, 90, -91}, {-95, 0, 91}, {-95, -91, 90}, {-95, 180, -91}}};
inline constexpr Seats pakhsh_Left_Residam_Child_Rotation{{{-75, 90, -90}, {-75, 0, 90}, {-75, -90, 90}, {-95, 0, 90}}};
inline constexpr Seats pakhsh_Up_Position{{{0, 25, -25}, {8, 25, 5}, {0, 25, 19}, {-8, 25, 5}}};
inline constexpr Seats pakhsh_Up_Rotation{{{-100, 0, 0}, {-100, -90, 180}, {-80, 0, 0}, {-80, -90, 180}}};
inline constexpr Seats cope_Left_Rotation{{{-90, 0, -75}, {-90, 0, 1}, {-90, 0, -75}, {-90, 0, 15}}};
// Indexed by the receiving seat: where the cards of a hand the local user does not hold fly out.
inline constexpr Seats pakhsh_End_Be_Samte_User_Position{{{0, 50, -60}, {40, 50, 0}, {0, 50, 60}, {-40, 50, 0}}};

inline constexpr float daste_Hamal_Ertefae_Fasele = 0.03f;  // deck: y between cards
inline constexpr float pakhsh_Ertefae_Fasele = 0.02f;       // a group being dealt

// The local user's 13 hand slots, left to right.
inline constexpr std::array<QVector3D, 13> chidan_Position{{{-8.4f, 6.45f, -25.27f},
                                                            {-6.6f, 7.0f, -24.61f},
                                                            {-4.75f, 7.45f, -24.07f},
                                                            {-2.77f, 7.73f, -23.75f},
                                                            {-0.65f, 7.95f, -23.5f},
                                                            {1.4f, 8.0f, -23.46f},
                                                            {3.6f, 8.0f, -23.5f},
                                                            {5.78f, 7.89f, -23.68f},
                                                            {7.85f, 7.68f, -23.98f},
                                                            {9.8f, 7.33f, -24.47f},
                                                            {11.86f, 6.92f, -25.03f},
                                                            {13.73f, 6.4f, -25.73f},
                                                            {15.48f, 5.78f, -26.56f}}};
constexpr QVector3D chidan_Rotation(int slot) { return {52, 0, 30.0f - 5.0f * static_cast<float>(slot)}; }

// The table: the felt's centre and extent (x, z), the padded rail around it, the centre cloth.
inline constexpr QVector3D felt_centre{0, table_top, 16};
inline constexpr float felt_width = 92, felt_depth = 104;
inline constexpr float rail_width = 6, rail_height = 2.4f;
inline constexpr QVector3D zamin_centre{0, table_top, 9};
inline constexpr float zamin_diameter = 58;

// A card counts as on the table (not in the hand) beyond this world z.
inline constexpr float on_table_z = -12;

// Uniform draws: [lo, hi] for floats; for the integer ranges of the other seats' throws, [lo, hi).
struct Range {
    float lo, hi;
};
struct ThrowRange {
    Range x, z;
};
// The ace deal's throws (`getAceForce`), by dealer and receiving seat; y is fixed.
inline constexpr float ace_force_y = -95;
inline constexpr std::array<std::array<ThrowRange, 4>, 4> ace_force{{
    {{{{-5, 15}, {50, 60}}, {{55, 75}, {115, 135}}, {{-10, 10}, {190, 210}}, {{-70, -50}, {115, 135}}}},
    {{{{-40, -20}, {-75, -55}}, {{0, 20}, {5, 25}}, {{-40, -20}, {85, 105}}, {{-100, -80}, {0, 20}}}},
    {{{{-15, 5}, {-120, -100}}, {{50, 70}, {-50, -30}}, {{-15, 5}, {10, 30}}, {{-80, -60}, {-50, -30}}}},
    {{{{20, 40}, {-85, -65}}, {{75, 95}, {-10, 10}}, {{20, 40}, {65, 85}}, {{-20, -10}, {-15, 5}}}},
}};
// The deal's group throws (`get_Partab_Pakhsh_Force`); a fixed value is a range of one point.
inline constexpr float pakhsh_force_y = -85;
inline constexpr std::array<std::array<ThrowRange, 4>, 4> pakhsh_force{{
    {{{{-5, 5}, {0, 10}}, {{80, 90}, {160, 170}}, {{-5, 5}, {245, 255}}, {{-90, -80}, {160, 170}}}},
    {{{{-45, -35}, {-80, -80}}, {{15, 25}, {5, 25}}, {{-40, -40}, {105, 115}}, {{-125, -115}, {15, 25}}}},
    {{{{-5, 5}, {-120, -120}}, {{75, 85}, {-55, -45}}, {{-5, 5}, {15, 25}}, {{-85, -75}, {-55, -45}}}},
    {{{{35, 45}, {-75, -65}}, {{110, 120}, {10, 20}}, {{35, 45}, {100, 110}}, {{-35, -25}, {10, 20}}}},
}};

// Where a card played by another seat (or by the server for the local user) starts its throw.
inline constexpr Seats throw_start{{{0, 32, -19}, {33, 20, 2}, {0, 20, 33}, {-33, 20, 2}}};

// The won tricks' piles: t is the winning side's trick count including this trick. They run along
// the far and the right edge of what a portrait view shows, close enough that seven piles of each
// side stay inside it.
constexpr QVector3D pile_02(int t) { return {15.0f - 5.5f * static_cast<float>(t), 7, t % 2 == 1 ? 40.0f : 45.0f}; }
constexpr QVector3D pile_13(int t) { return {t % 2 == 1 ? 18.0f : 21.0f, 7, 5.0f + 8.0f * static_cast<float>(t)}; }
inline constexpr QVector3D pile_02_rotation{269, 0, -90};
inline constexpr QVector3D pile_13_rotation{269, 90, 270};

// Where cards wait off the table between games.
inline constexpr QVector3D parking{100, 50, 0};

}  // namespace kestrelo::geometry

#pragma once

// Seats 0..3 in play order; 0 and 2 are partners (team 0), 1 and 3 the other team (team 1).
// The same arithmetic holds for the client's local seats and for the server's positions, since
// rotating the seat order keeps the cycle and the partnerships.

namespace hokm {

inline constexpr int kSeats = 4;
inline constexpr int kNoSeat = -1;

constexpr int next_seat(int seat) { return (seat + 1) % kSeats; }
constexpr int previous_seat(int seat) { return (seat + kSeats - 1) % kSeats; }
constexpr int partner_of(int seat) { return (seat + 2) % kSeats; }
constexpr int team_of(int seat) { return seat % 2; }
constexpr int other_team(int team) { return 1 - team; }

// The dealer (`hamal`) sits before the hakem, and the hakem's partner cuts.
constexpr int dealer_for(int hakem) { return previous_seat(hakem); }
constexpr int cutter_for(int hakem) { return partner_of(hakem); }

}  // namespace hokm

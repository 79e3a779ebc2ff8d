/*
 * Routes card play for either random generator to the shared rule policy, and picks trump by
 * adding up points for the first five cards. Trump choice uses no randomness, so the same five
 * give the same answer.
 */
#include "hokm/bot_rules.h"

#include <algorithm>
#include <array>

#include "hokm/bot_player.h"
#include "hokm/bot_rng.h"

namespace hokm::bot {

template <class Rng>
int rules_play(const Facts& f, const Skill& skill, Rng& rng) {
    return play_by_rules(f, skill, rng);
}

// The template body is visible only here, so a caller with another generator type fails to link
// until it gets its own line.
template int rules_play<Shuffler>(const Facts&, const Skill&, Shuffler&);
template int rules_play<FastRng>(const Facts&, const Skill&, FastRng&);

int rules_trump(std::span<const int> five, bool sna) {
    // Length counts most, then the honours; ties go to the lower suit.
    std::array<int, kSuits> score{};
    std::array<int, kSuits> len{};
    const auto honour = [](int rank) { return rank == kAce ? 6 : rank == kKing ? 4 : rank == kQueen ? 2 : rank == kJack ? 1 : 0; };
    int longest = 0;
    for (int c : five) {
        if (!is_valid_code(c)) continue;
        const auto s = static_cast<std::size_t>(suit_of(c));
        // Three low cards make 15 and outscore a lone ace at 11.
        score[s] += 5 + honour(rank_of(c));
        longest = std::max(longest, ++len[s]);
    }
    int suit = 0;
    for (int s = 1; s < kSuits; ++s)
        if (score[static_cast<std::size_t>(s)] > score[static_cast<std::size_t>(suit)]) suit = s;
    if (sna && longest <= 2) {
        // No trump when the five are top cards on one of the three scales.
        int mode = kNoSuit, mode_score = 0;
        for (int m : {kSaras, kNaras, kTaknaras}) {
            int sc = 0;
            for (int c : five) {
                if (!is_valid_code(c)) continue;
                const int o = ordering_rank(rank_of(c), m);
                sc += o == kAce ? 6 : o == kKing ? 3 : o == kQueen ? 1 : 0;
            }
            if (sc > mode_score) {
                mode_score = sc;
                mode = m;
            }
        }
        // Two top cards and a second-best reach 15 and pass; two tops and a third-best stop at 13
        // and fall back to the suit.
        if (mode_score >= 14) return mode;
    }
    return suit;
}

}  // namespace hokm::bot

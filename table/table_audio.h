#pragma once

#include <string_view>

namespace kestrelo {

// The table's sound effects, by the names the table code uses.
enum class audio_fx : int {
    ase_1,            // a card lifted in the ace deal
    ase_2_partap,     // a thrown card or group lands
    deal,             // the dealer picks a group
    table_jame,       // the four trick cards gather
    partap,           // a played card lands
    barandeh_jaygah,  // the gathered trick lands at the winner
    dast_user,        // the user picks a hand card
    end_fire,
    game_end,
    win,
    lose,
    your_turn,        // the local user is to cut, choose trump or play
};

std::string_view audio_fx_name(audio_fx fx);

// Where the table's effects go. The sound subsystem supplies the real one; until then, and in tests
// that do not listen, effects play nowhere. `source` is the card object playing it, or -1.
class table_audio {
public:
    virtual ~table_audio() = default;
    virtual void play(audio_fx fx, int source) { (void)fx, (void)source; }
    // The end-of-game sounds, which know whether the user's side won.
    virtual void play_end(audio_fx fx, bool winner) {
        (void)winner;
        play(fx, -1);
    }
};

}  // namespace kestrelo

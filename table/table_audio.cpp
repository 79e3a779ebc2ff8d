/*
 * Maps each sound effect to a fixed text name, viewing string literals that stay valid for the
 * whole program.
 */
#include "table_audio.h"

namespace kestrelo {

std::string_view audio_fx_name(audio_fx fx) {
    switch (fx) {
        case audio_fx::ase_1: return "ase_1";
        case audio_fx::ase_2_partap: return "ase_2_partap";
        case audio_fx::deal: return "deal";
        case audio_fx::table_jame: return "table_jame";
        case audio_fx::partap: return "partap";
        case audio_fx::barandeh_jaygah: return "barandeh_jaygah";
        case audio_fx::dast_user: return "dast_user";
        case audio_fx::end_fire: return "end_fire";
        case audio_fx::game_end: return "game_end";
        case audio_fx::win: return "win";
        case audio_fx::lose: return "lose";
        case audio_fx::your_turn: return "your_turn";
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new effect has no name.
    return "";
}

}  // namespace kestrelo

/*
 * Turns enumerators into fixed strings, and game names back into enumerators. The reverse lookup
 * compares against game_name itself, so both directions share one spelling.
 */
#include "enums.h"

#include <cstring>
#include <initializer_list>

namespace kestrelo {

const char* game_name(game_Current g) {
    switch (g) {
        case game_Current::hokm: return "hokm";
        case game_Current::dotbox: return "dotbox";
        case game_Current::charbarg: return "charbarg";
        case game_Current::none: break;
    }
    return "none";
}

game_Current game_from_name(const char* name) {
    // A game left out of this list cannot be found by name, even if game_name knows it. A null
    // name, an unknown one and "none" all end in none.
    for (auto g : {game_Current::hokm, game_Current::dotbox, game_Current::charbarg})
        if (name && std::strcmp(name, game_name(g)) == 0) return g;
    return game_Current::none;
}

const char* animation_name(animation_list a) {
    switch (a) {
        case animation_list::play: return "play";
        case animation_list::cope: return "cope";
        case animation_list::_5ta: return "_5ta";
        case animation_list::hokm: return "hokm";
        case animation_list::get_cards: return "get_cards";
        case animation_list::card: return "card";
        case animation_list::none: break;
    }
    return "none";
}

}  // namespace kestrelo

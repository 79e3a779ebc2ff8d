#pragma once

// Enumerations of the client core; values count from 0 in the order given.
namespace kestrelo {

enum class App_Language : int { none, English, Persian, Farsi };
enum class message_box_buttons : int { none, ok, ok_cancel, yes_no, retry, quit_retry, update, game_update_back, quit };
enum class ad_types : int { join, accept_t_r_j, get_table, dast, game_over, after_RV, waiting_for_5_min };
enum class ad_game_state : int {
    join, accept_t_r_j, get_table, game_over, sync_w, play_game, left, table_deleted,
    i_removed_from_table, _5_min_restart, sync, sync_p, pause, unpause
};
enum class chat_message_action : int {
    none, table_message, ready, unready, remove, left_table, joined_table, select_host_as_random,
    change_host_to, req_end_game, player_name_time_out
};
enum class game_Current : int { none, hokm, dotbox, charbarg };
enum class pro_State : int { i_in_ready, i_in_users_list, i_in_table, others };
enum class input_enum : int { none, time, sync, data };
enum class user_Me_state : int { host, player, host_player, spectator };
enum class card_Status : int { lock_, cope, play };
enum class animation_list : int { none, play, cope, _5ta, hokm, get_cards, card };

// The wire name of a game ("hokm"), as used in scene names, image names and the "game" key.
const char* game_name(game_Current g);
game_Current game_from_name(const char* name);
// The wire name of a table-play message kind ("play", "cope", ...); "none" for none.
const char* animation_name(animation_list a);

}  // namespace kestrelo

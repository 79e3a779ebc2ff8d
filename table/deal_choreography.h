#pragma once

#include <QVector3D>
#include <vector>

#include "drag.h"
#include "engine/routine.h"

namespace kestrelo {

class hokm__main;

// The card handling between the start of a game and its first lead: the ace deal that picks the
// hakem (and, under rule `r`, moves his partner opposite him), the gathering and the cut of the deck,
// and the deal in groups of 5, 4 and 4 with its pauses for the trump and for the local user's faces.
// It fills the table's `steps`: the motion states call them as cards arrive, the game flow to start
// and resume each piece. Its waits run in the table's routine group.
class deal_choreography {
public:
    explicit deal_choreography(hokm__main& table);
    deal_choreography(const deal_choreography&) = delete;
    deal_choreography& operator=(const deal_choreography&) = delete;

    // --- the ace deal ----------------------------------------------------------------------------
    // Stacks objects 0..51 on the dealer's deck; `cards` (natural codes, at most 50) face objects 0...
    void card_Set_Sequn_Pos_Rot_And_Texture_For_Ace(const std::vector<int>& cards);
    // Object `cardTurn` is lifted and thrown to seat `userTurn`.
    void ace_deal_start();
    // A thrown card has landed.
    void user_Increase_Ace();
    void ace_Oftad();
    void tak_Hakem_Tak_Sharik_Jabejaei(int sharikId);
    void player_set_positions_ie();

    // --- gathering and the cut ---------------------------------------------------------------------
    void ace_Ghabl_Cope(bool sync);
    void cope_Left_2Of101();
    void cope_3_Of_10_Baz_Shavand();
    void cope_Forward_4Of10();
    void cope_RightDown_5Of10(int cope_index);
    void cope_UpLeft_6Of10();
    void cope_DownLeft_7Of10();
    void cope_jay_Avalie_8Of10();
    void cope_9_bazgasht_dast_dealer();

    // --- the deal ------------------------------------------------------------------------------------
    // The group led by the card at deal entry `entry` leaves the deck.
    void pakhsh_Right1(int entry);
    void pakhsh_Right_Residam();
    void pakhsh_Left_Residam();
    // A thrown group has landed.
    void dast_dadan_2Of10();
    // The local user's cards of the deal so far, unsorted, in their slots.
    void chidan_Dast_Man_Darham();

    // The waits after the last group, by the hakem's seat: before the hand is sorted, and after.
    static constexpr double last_group_pause = 0.5;
    static constexpr double before_sort[4] = {1.15, 5.5, 4.15, 2.65};
    static constexpr double after_sort[4] = {7, 2.65, 4, 5.5};
    static constexpr double viewer_wait = 8.15;

private:
    drag& card(int object) const;
    drag& entry(int e) const;
    int ace_cards() const { return static_cast<int>(ace_cards_.size()); }
    // Moves every card of [from, to] (objects) by `delta` in motion state `state`.
    void packet_move(int from, int to, QVector3D delta, card_Animation_State state);
    engine::Routine ace_Oftad_after();
    engine::Routine tak_Hakem_after(int sharikId);
    engine::Routine player_set_positions_after();
    engine::Routine cope_after(double seconds);
    engine::Routine cope_Forward_after();
    engine::Routine group_landed(int first, int last, int seat, bool paused);
    engine::Routine first_group_pause(int first, int last);
    engine::Routine last_group(int first, int last);
    void release_gate() const;
    void crown_fly(int seat) const;

    hokm__main& t_;
    std::vector<int> ace_cards_;  // the ace deal's codes, objects 0.. in order
};

}  // namespace kestrelo

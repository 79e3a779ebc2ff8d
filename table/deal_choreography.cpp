/*
 * Moves the cards through the opening of a hand: the ace deal that picks the hakem, the gathering,
 * the cut, and the deal in groups with its pauses. The constructor puts the methods into the
 * table's steps; a method sets targets and animation states, and the next one is entered through
 * those steps or after a timed routine. Progress lives mostly in the table: during the deal
 * cardTurn is the current entry, cardParent the first of its group, userTurn the seat served, and
 * cardIndex turns an entry into a card object. Several steps check these and drop calls that come
 * out of turn.
 */
#include "deal_choreography.h"

#include <algorithm>
#include <string>

#include "core/mysocket.h"
#include "deal_geometry.h"
#include "engine/log.h"
#include "geometry.h"
#include "hokm/cards.h"
#include "hokm/deal.h"
#include "hokm/seats.h"
#include "hokm_main.h"

namespace kestrelo {

namespace {
using S = card_Animation_State;
using engine::rotation_from_euler;

// Clamps instead of failing: 60 becomes 51 and -1 becomes 0, so callers that must reject a bad
// index check it themselves first.
constexpr std::size_t at(int i) { return static_cast<std::size_t>(std::clamp(i, 0, 51)); }
// Wraps both ways around the table: 5 becomes 1 and -1 becomes 3.
constexpr std::size_t seat_at(int s) { return static_cast<std::size_t>(((s % 4) + 4) % 4); }
// Groups of five for the first four, then of four.
constexpr int group_size(int entry) { return entry < 20 ? 5 : 4; }

// The deck's place of its n-th card from the top.
QVector3D deck_place(int hamal, int n) {
    // Entry 0 is the top card, and each later one lies one spacing lower.
    return geometry::hamal_Dast_Position[seat_at(hamal)] - QVector3D(0, geometry::daste_Hamal_Ertefae_Fasele * static_cast<float>(n), 0);
}
}  // namespace

// Each step captures this object, so it has to stay alive and in place for as long as the table
// may call its steps.
deal_choreography::deal_choreography(hokm__main& table) : t_(table) {
    hokm__main::Steps& s = t_.steps;
    s.card_Set_Sequn_Pos_Rot_And_Texture_For_Ace = [this](const std::vector<int>& c) {
        card_Set_Sequn_Pos_Rot_And_Texture_For_Ace(c);
    };
    s.ace_deal_start = [this] { ace_deal_start(); };
    s.user_Increase_Ace = [this] { user_Increase_Ace(); };
    s.ace_Ghabl_Cope = [this](bool sync) { ace_Ghabl_Cope(sync); };
    s.cope_3_Of_10_Baz_Shavand = [this] { cope_3_Of_10_Baz_Shavand(); };
    s.cope_Forward_4Of10 = [this] { cope_Forward_4Of10(); };
    s.cope_RightDown_5Of10 = [this](int i) { cope_RightDown_5Of10(i); };
    s.cope_UpLeft_6Of10 = [this] { cope_UpLeft_6Of10(); };
    s.cope_DownLeft_7Of10 = [this] { cope_DownLeft_7Of10(); };
    s.cope_jay_Avalie_8Of10 = [this] { cope_jay_Avalie_8Of10(); };
    s.cope_9_bazgasht_dast_dealer = [this] { cope_9_bazgasht_dast_dealer(); };
    s.pakhsh_Right1 = [this](int e) { pakhsh_Right1(e); };
    s.pakhsh_Right_Residam = [this] { pakhsh_Right_Residam(); };
    s.pakhsh_Left_Residam = [this] { pakhsh_Left_Residam(); };
    s.dast_dadan_2Of10 = [this] { dast_dadan_2Of10(); };
    s.chidan_Dast_Man_Darham = [this] { chidan_Dast_Man_Darham(); };
}

drag& deal_choreography::card(int object) const { return *t_.card[at(object)]; }
// Goes through cardIndex, so e is a place in the deal order, while card() takes the object's own
// number. The two agree only while cardIndex holds the identity.
drag& deal_choreography::entry(int e) const { return card(t_.cardIndex[at(e)]); }

void deal_choreography::release_gate() const { t_.game_play_await(); }

void deal_choreography::crown_fly(int seat) const {
    // Without the heads-up display the crown is at least placed.
    if (t_.hooks.crown_init)
        t_.hooks.crown_init(seat, true);
    else
        t_.crown_show(seat);
}

// --- the ace deal ----------------------------------------------------------------------------------

void deal_choreography::card_Set_Sequn_Pos_Rot_And_Texture_For_Ace(const std::vector<int>& cards) {
    // Keeps at most 52 codes. A shorter list is accepted, and the ace deal then ends early with a
    // log line.
    ace_cards_.assign(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(cards.size(), 52)));
    for (int k = 0; k < 52; ++k) {
        drag& c = card(k);
        c.transform().set_parent(nullptr);
        c.last_Child_card = nullptr;
        c.collision_State = card_Collision_State::none;
        // Back to the identity order: entry k is object k again for the ace deal.
        t_.cardIndex[at(k)] = k;
    }
    t_.card_Set_Position_Rotation_Hamal_Card_CardIndex();
    t_.card_Texture_Suit_Rank_Set(ace_cards_, 0);
}

void deal_choreography::ace_deal_start() {
    if (t_.cardTurn < 0 || t_.cardTurn >= ace_cards()) {
        engine::log_line("table: no card left for the ace deal");
        return;
    }
    card(t_.cardTurn).Animation_state_set(S::ace_Up_1);
}

// Judges the card just dealt to userTurn. With takShah set, the first ace settles everything.
// Otherwise the first ace names the hakem and the next one his partner. A deciding ace returns
// before cardTurn moves, so no further card is dealt; any other card passes the turn on and starts
// the next.
void deal_choreography::user_Increase_Ace() {
    const int k = t_.cardTurn;
    if (k < 0 || k >= ace_cards()) return;
    const int code = ace_cards_[static_cast<std::size_t>(k)];
    if (hokm::is_valid_code(code) && hokm::rank_of(code) == hokm::kAce) {
        if (t_.takShah) {
            t_.set_hakem(t_.userTurn);
            ace_Oftad();
            return;
        }
        if (t_.takhakem_Moshakhas_Shodeh) {
            tak_Hakem_Tak_Sharik_Jabejaei(t_.userTurn);
            return;
        }
        t_.set_hakem(t_.userTurn);
        crown_fly(t_.hakem());
        t_.takhakem_Moshakhas_Shodeh = true;
    }
    t_.userTurn = hokm::next_seat(t_.userTurn);
    // Once the hakem is known he gets no more cards, so the second ace always falls to another
    // seat.
    if (t_.takhakem_Moshakhas_Shodeh && t_.userTurn == t_.hakem()) t_.userTurn = hokm::next_seat(t_.userTurn);
    if (k + 1 >= ace_cards()) {
        engine::log_line("table: the ace deal's cards ran out before it was decided");
        return;
    }
    // Advanced before the restart, because ace_deal_start() launches the card at cardTurn.
    t_.cardTurn = k + 1;
    ace_deal_start();
}

void deal_choreography::ace_Oftad() { t_.routines().start(ace_Oftad_after()); }

engine::Routine deal_choreography::ace_Oftad_after() {
    co_await engine::wait(1.5);
    // The dealer sits just before the hakem, and the hakem's partner is set below as the one to
    // cut.
    t_.hamal = hokm::previous_seat(t_.userTurn);
    t_.set_hakem(t_.userTurn);
    // Kept for the seat pivot of a viewer at the next game.
    if (mysocket* m = t_.manager()) t_.hakem_id = m->players_Id[seat_at(t_.hakem())];
    crown_fly(t_.hakem());
    t_.userTurn = hokm::partner_of(t_.hakem());
    ace_Ghabl_Cope(false);
}

void deal_choreography::tak_Hakem_Tak_Sharik_Jabejaei(int sharikId) { t_.routines().start(tak_Hakem_after(sharikId)); }

// Seats the owner of the second ace opposite the hakem. If he sits beside the hakem, he swaps ids
// with the player opposite; if he is already there, nobody moves.
engine::Routine deal_choreography::tak_Hakem_after(int sharikId) {
    co_await engine::wait(1.5);
    mysocket* m = t_.manager();
    const int h = t_.hakem();
    // Kept for the seat pivot, also when nobody moves.
    if (m) t_.hakem_id = m->players_Id[seat_at(h)];
    if (m && (sharikId == hokm::next_seat(h) || sharikId == hokm::previous_seat(h))) {
        std::swap(m->players_Id[seat_at(sharikId)], m->players_Id[seat_at(hokm::partner_of(h))]);
        t_.players_Set_Id_spectator();
        // The swap may have renumbered the seats, so the hakem is found again by the id saved
        // above; a negative answer falls back to seat 0. The dealer and the cutter below are
        // worked out from this new seat.
        t_.set_hakem(std::max(0, t_.get_Player_Id_0To3(t_.hakem_id)));
        if (t_.hooks.icons_fly) t_.hooks.icons_fly();
        t_.crown_show(t_.hakem());
    }
    t_.hamal = hokm::dealer_for(t_.hakem());
    // The partner cuts, wherever he sat when his ace came.
    t_.userTurn = hokm::cutter_for(t_.hakem());
    // Runs beside the gathering: it waits in a routine of its own, so the next call does not wait
    // for it.
    player_set_positions_ie();
    ace_Ghabl_Cope(false);
}

void deal_choreography::player_set_positions_ie() { t_.routines().start(player_set_positions_after()); }

engine::Routine deal_choreography::player_set_positions_after() {
    co_await engine::wait(2);
    t_.players_set_positions();
    if (t_.manager()) t_.icons_show_seats();
}

// --- gathering and the cut -----------------------------------------------------------------------------

void deal_choreography::ace_Ghabl_Cope(bool sync) {
    // With sync set, the gathering and its wait are skipped and the cut starts from where the
    // cards are.
    if (sync) {
        cope_Left_2Of101();
        return;
    }
    for (int k = 0; k < 52; ++k) {
        drag& c = card(k);
        c.transform().set_parent(nullptr);
        c.last_Child_card = nullptr;
        c.collision_State = card_Collision_State::none;
        c.set_active(true);
        c.hold_still();
        c.set_collider(false);
        // Locked and without a collider, no card can be picked while it flies to the deck.
        c.state = card_Status::lock_;
        c.set_layer(engine::Layer::cards);
        c.forward_Pos = deck_place(t_.hamal, k);
        c.Animation_state_set(S::cardha_Be_Samte_Hamal_PosRot);
    }
    // The first hand of a game waits less: nothing lies on the piles.
    t_.routines().start(cope_after(t_.dast_02 == 0 && t_.dast_13 == 0 ? 3 : 4));
}

engine::Routine deal_choreography::cope_after(double seconds) {
    co_await engine::wait(seconds);
    cope_Left_2Of101();
}

void deal_choreography::cope_Left_2Of101() {
    // Each phase of the cut zeroes the counter before its cards start to move, so nothing is
    // carried over from the phase before.
    t_.cope_Counter = 0;
    for (int k = 0; k < 52; ++k) card(k).Animation_state_set(S::cope_Left);
}

void deal_choreography::cope_3_Of_10_Baz_Shavand() {
    t_.cope_Counter = 0;
    const geometry::SpreadTurn& turn = geometry::cope_Baz_Turn[seat_at(t_.hamal)];
    float yaw = turn.y0;
    // Fans the deck from the bottom card up, 2 degrees a card. Past 360 the angle wraps: from a
    // start of 300 the 31st card gets 360 and the next one 2.
    for (int k = 51; k >= 0; --k) {
        drag& c = card(k);
        c.point = c.position() + turn.pivot;
        c.cope_Y = yaw;
        c.Animation_state_set(S::cope_Baz);
        yaw += 2;
        if (yaw > 360) yaw -= 360;
    }
}

void deal_choreography::cope_Forward_4Of10() { t_.routines().start(cope_Forward_after()); }

engine::Routine deal_choreography::cope_Forward_after() {
    co_await engine::wait(0.1);
    t_.cope_Counter = 0;
    // Seat 0 is the local user, so ranks are overwritten only when he is seated and is the one to
    // cut. Until the faces are set again, rank then holds a deck position.
    const bool cutter = t_.me_playing() && hokm::cutter_for(t_.hakem()) == 0;
    const QVector3D move = geometry::cope_Forward_Move[seat_at(t_.hamal)];
    for (int k = 0; k < 52; ++k) {
        drag& c = card(k);
        c.forward_Pos = c.position() + move;
        // The cutter's touch reads the cut position from the card.
        if (cutter) c.rank = k;
        c.Animation_state_set(S::cope_Forward);
    }
}

// Moves entries from..to, both ends included, by the same offset from where each lies now, so the
// packet keeps its shape.
void deal_choreography::packet_move(int from, int to, QVector3D delta, card_Animation_State state) {
    for (int k = from; k <= to; ++k) {
        drag& c = card(k);
        c.forward_Pos = c.position() + delta;
        c.Animation_state_set(state);
    }
}

void deal_choreography::cope_RightDown_5Of10(int cope_index) {
    if (cope_index < 0 || cope_index > 51) {
        engine::log_line("table: cut position " + std::to_string(cope_index) + " out of the deck, ignored");
        return;
    }
    t_.cope_Counter = 0;
    t_.cope_Index_Touch = cope_index;
    // Stops every card, whatever phase it was in, and takes it out of the cut state, so a second
    // touch finds nothing to cut.
    for (int k = 0; k < 52; ++k) {
        drag& c = card(k);
        c.Animation_state_set(S::none);
        c.hold_still();
        c.set_collider(false);
        c.state = card_Status::lock_;
    }
    // A cut at the top card leaves no upper packet, so the side moves are skipped and the deck is
    // restacked in its old order.
    if (cope_index == 0) {
        t_.cope_jay_Avalie_8Of10();
        return;
    }
    const auto range = static_cast<std::size_t>(geometry::cut_range(cope_index));
    // The cards from the cut down to the bottom move as one packet: aside, then up, then down. The
    // cards above the cut stay where they are.
    packet_move(cope_index, 51, geometry::cope_DownRight_Move[range][seat_at(t_.hamal)], S::cope_DownRight);
}

void deal_choreography::cope_UpLeft_6Of10() {
    t_.cope_Counter = 0;
    packet_move(t_.cope_Index_Touch, 51, geometry::cope_UpLeft_Move[seat_at(t_.hamal)], S::cope_UpLeft);
}

void deal_choreography::cope_DownLeft_7Of10() {
    t_.cope_Counter = 0;
    const auto range = static_cast<std::size_t>(geometry::cut_range(t_.cope_Index_Touch));
    packet_move(t_.cope_Index_Touch, 51, geometry::cope_DownLeft_Move[range][seat_at(t_.hamal)], S::cope_DownLeft);
}

void deal_choreography::cope_jay_Avalie_8Of10() {
    t_.cope_Counter = 0;
    const int i = std::clamp(t_.cope_Index_Touch, 0, 51);
    int n = 0;
    // Hands out deck places from the top, one per call. A cut at 20 puts cards 20 to 51 on places
    // 0 to 31 and cards 0 to 19 on places 32 to 51.
    const auto back = [&](int k) {
        drag& c = card(k);
        c.forward_Pos = deck_place(t_.hamal, n++);
        c.Animation_state_set(S::cardha_Be_Samte_Hamal_PosRot2);
    };
    for (int k = i; k < 52; ++k) back(k);
    for (int k = 0; k < i; ++k) back(k);
}

void deal_choreography::cope_9_bazgasht_dast_dealer() {
    // Both are zeroed before the deal starts, because pakhsh_Right1(0) accepts an entry only when
    // it equals both.
    t_.cardTurn = t_.cardParent = 0;
    t_.userTurn = t_.hakem();
    for (int k = 0; k < 52; ++k) {
        card(k).transform().set_parent(nullptr);
        card(k).last_Child_card = nullptr;
    }
    t_.card_set_tartib_for_pakhsh();
    pakhsh_Right1(0);
}

// --- the deal ------------------------------------------------------------------------------------------------

void deal_choreography::pakhsh_Right1(int e) {
    // Only the group the deal waits for starts, and only once: a second resume would deal it twice.
    if (e < 0 || e > 51 || e != t_.cardParent || t_.cardTurn != t_.cardParent ||
        entry(e).animation_State != S::none || entry(e).collision_State == card_Collision_State::pakhsh_Partab) {
        engine::log_line("table: deal resumed at entry " + std::to_string(e) + " while it waits for none there, ignored");
        return;
    }
    // The first card of a group leads it. The cards picked up later become its children and travel
    // with it.
    drag& leader = entry(e);
    leader.last_Child_card = nullptr;
    leader.Animation_state_set(S::pakhsh_Right1);
}

void deal_choreography::pakhsh_Right_Residam() {
    drag& leader = entry(t_.cardParent);
    // Counts from one: cardTurn 4 gives 5 % 5 and 23 gives 24 % 4, both full, while 20 gives 21 %
    // 4 = 1 and goes left for another card.
    const bool full = (t_.cardTurn + 1) % group_size(t_.cardTurn) == 0;
    leader.Animation_state_set(full || t_.cardTurn >= 51 ? S::pakhsh_Up : S::pakhsh_Left);
}

void deal_choreography::pakhsh_Left_Residam() {
    if (t_.cardTurn >= 51) return;
    // Takes the next entry into the group and sends the leader right again, so the two arrival
    // steps alternate until pakhsh_Right_Residam() finds the group full.
    ++t_.cardTurn;
    drag& leader = entry(t_.cardParent);
    drag& child = entry(t_.cardTurn);
    // The picked card joins the group where it lies, a little above it.
    child.transform().set_parent(&leader.transform(), true);
    child.transform().set_local_scale({1, 1, 1});
    child.set_rotation(rotation_from_euler(geometry::pakhsh_Left_Residam_Child_Rotation[seat_at(t_.hamal)]));
    const QVector3D place = child.transform().local_position() + QVector3D(0, 0, 0.06f);
    child.transform().set_local_position(place);
    leader.child_Position = place;
    // Height by place in the group: the second card lies one spacing up, the third two.
    child.right_Child_Posation2 = {0, place.y(), geometry::pakhsh_Ertefae_Fasele * static_cast<float>(t_.cardTurn - t_.cardParent)};
    leader.last_Child_card = &child;
    leader.Animation_state_set(S::pakhsh_Right1);
}

void deal_choreography::dast_dadan_2Of10() {
    const int first = t_.cardTurn;
    // Despite the names, first is the group's highest entry and last its lowest, the leader: 4
    // gives 0, 23 gives 20 and 51 gives 48.
    const int last = first - (first < 20 ? 4 : 3);
    const int s = t_.userTurn;
    const int h = t_.hamal;
    // The leader must be the entry cardParent names. A group that is incomplete or reported twice
    // fails this and changes nothing.
    if (last < 0 || first > 51 || last != t_.cardParent) {
        engine::log_line("table: a dealt group landed out of turn, ignored");
        return;
    }
    // 1. The lists the deal fills: the local user's cards, and those the dealer deals himself.
    if ((s == h && h != 0) || (s == 0 && h != 0))
        for (int e = last; e <= first; ++e) t_.dast_Man[seat_at(s)].push_back(t_.cardIndex[at(e)]);

    // 2. The group falls apart where it landed.
    const QQuaternion deck = rotation_from_euler(geometry::hamal_Dast_Rotition_Pakhsh[seat_at(h)]);
    drag& lead = entry(last);
    lead.last_Child_card = nullptr;
    float y = geometry::pakhsh_Landed_Y;
    // The dealer's own cards stay on the table until the deal ends, so his later groups land
    // higher: his first, ending at entry 19, uses the base height, and the one ending at 35 adds
    // 35 spacings.
    if (s == h && first >= 21) y += geometry::pakhsh_Ertefae_Fasele * static_cast<float>(first);
    const QVector3D landed = lead.position();
    lead.set_rotation(deck);
    lead.set_position({landed.x(), y, landed.z()});
    const float above = geometry::pakhsh_Ertefae_Fasele * static_cast<float>(group_size(first));
    // The last card picked lies highest. In a group of four the three children start 4, 3 and 2
    // spacings above the leader, scattered a little sideways.
    for (int e = first, n = 0; e > last; --e, ++n) {
        drag& c = entry(e);
        c.Animation_state_set(S::none);
        c.transform().set_parent(nullptr);
        c.transform().set_local_scale({1, 1, 1});
        c.set_collider(true);
        c.set_free();
        c.set_rotation(deck);
        c.set_position({landed.x() + t_.uniform(-1, 1), y + above - geometry::pakhsh_Ertefae_Fasele * static_cast<float>(n),
                        landed.z() + t_.uniform(-1.5f, 1.5f)});
    }

    if (first == 4) {
        // 3. The hakem's five: the deal waits for the trump.
        t_.turn_show(t_.hakem());
        // Set before the pause, so that the later resume at entry 5 passes the check in
        // pakhsh_Right1().
        t_.cardTurn = t_.cardParent = 5;
        t_.userTurn = hokm::next_seat(s);
        t_.routines().start(first_group_pause(first, last));
        return;
    }
    if (first == 51) {
        // 4. The dealer's last four.
        t_.card_counter = 1;
        // cardParent is still 48 here, so neither value matches it, and a late resume of the deal
        // is ignored.
        t_.cardTurn = t_.me_playing() ? 12 : -1;
        t_.card_last_use_me_khkh[0] = -1;
        t_.routines().start(last_group(first, last));
        return;
    }
    // 5. Any other group.
    t_.cardTurn = t_.cardParent = first + 1;
    t_.userTurn = hokm::next_seat(s);
    const int hakem = t_.hakem();
    // These are the groups that reach seat 0: entries 5 to 9 when the hakem is seat 3, 10 to 14
    // when he is seat 2, and 20 to 23, the second group, when the local user is the hakem.
    const bool paused = t_.me_playing() && ((hakem == 3 && first == 9) || (hakem == 2 && first == 14) ||
                                            (hakem == 0 && first == 23));
    if (paused) {
        // The local user's faces come with get_cards, which resumes the deal.
        release_gate();
        if (h == 0) pakhsh_Right1(t_.cardParent);
    } else {
        pakhsh_Right1(t_.cardParent);
    }
    // The next group may already be on its way, so the routine gets this group's entries and seat
    // as arguments; cardTurn and userTurn have moved on.
    t_.routines().start(group_landed(first, last, s, paused));
}

engine::Routine deal_choreography::group_landed(int first, int last, int seat, bool paused) {
    co_await engine::wait(0.5);
    // Cards the dealer deals himself stay where they landed until the last group.
    if (seat == t_.hamal) co_return;
    const bool own = seat == 0 && t_.me_playing();
    for (int e = last; e <= first; ++e) {
        drag& c = entry(e);
        c.hold_still();
        c.set_collider(false);
        if (!own) {
            c.pakhsh_End_User_Target = seat;
            c.Animation_state_set(S::pakhsh_End_Be_Samte_User);
        }
    }
    // After a paused group the faces are not here yet, so the layout is left to the call that
    // brings them.
    if (own && !paused) chidan_Dast_Man_Darham();
}

// The hakem's five either fly to him or, when he is the local user, stay for his own layout. The
// gate opens at once for him, since the faces have to come before he can choose; for the others it
// opens only after the wait.
engine::Routine deal_choreography::first_group_pause(int first, int last) {
    co_await engine::wait(0.5);
    const int hakem = t_.hakem();
    const bool own = t_.me_playing() && hakem == 0;
    for (int e = last; e <= first; ++e) {
        drag& c = entry(e);
        c.hold_still();
        c.set_collider(false);
        if (!own) {
            c.pakhsh_End_User_Target = hakem;
            c.Animation_state_set(S::pakhsh_End_Be_Samte_User);
        }
    }
    if (own) {
        // His faces and their layout come with _5ta.
        release_gate();
        co_await engine::wait(2.7);
        t_.timer_start();
        co_return;
    }
    co_await engine::wait(2.7);
    if (!t_.cope_zadam) t_.timer_start();
    release_gate();
}

engine::Routine deal_choreography::last_group(int first, int last) {
    (void)first, (void)last;
    co_await engine::wait(last_group_pause);
    const int h = t_.hamal;
    const int hakem = t_.hakem();
    const bool seated = t_.me_playing();
    if (h == 0) {
        auto& list = t_.dast_Man[0];
        // Rebuilt from scratch, since the groups that reached seat 0 during the deal have already
        // filled this list.
        list.clear();
        if (seated) {
            // A seated user's hand is objects 12 down to 0, whatever entries were dealt to him. A
            // viewer's table keeps the objects that were really dealt, found through cardIndex.
            for (int o = 12; o >= 0; --o) list.push_back(o);
            // His faces come with get_cards now.
            release_gate();
        } else {
            for (int e : hokm::seat_entries(0, hakem)) list.push_back(t_.cardIndex[at(e)]);
        }
    }
    for (int o : t_.dast_Man[seat_at(h)]) {
        drag& c = card(o);
        c.hold_still();
        c.set_collider(false);
        // A seated dealer's own cards do not fly off; the sort and layout below place them.
        if (!(seated && h == 0)) {
            c.pakhsh_End_User_Target = h;
            c.Animation_state_set(S::pakhsh_End_Be_Samte_User);
        }
    }
    // A viewer has no hand to sort, so the game opens after one wait.
    if (!seated) {
        co_await engine::wait(viewer_wait);
        t_.timer_start();
        release_gate();
        t_.userTurn = hakem;
        co_return;
    }
    co_await engine::wait(before_sort[seat_at(hakem)]);
    // Sorted before the layout, which shows the hand in its final order.
    t_.dast_Man_Tafkik_Sort();
    for (int o = 0; o < 13; ++o) card(o).set_layer(engine::Layer::hand);
    t_.chidan_Dast_Man_Moratab(false);
    co_await engine::wait(after_sort[seat_at(hakem)]);
    t_.timer_start();
    release_gate();
    t_.userTurn = hakem;
    // The hakem leads the first trick, so the local user's cards become playable here only if that
    // is him. It comes last, so no card can be thrown while the hand is still being laid out.
    if (hakem == 0)
        for (int o = 0; o < 13; ++o) {
            card(o).state = card_Status::play;
            card(o).set_collider(true);
        }
}

void deal_choreography::chidan_Dast_Man_Darham() {
    const std::vector<int>& list = t_.dast_Man[0];
    const int n = static_cast<int>(list.size());
    if (n == 0 || n > 13) return;
    // Centres the hand in the 13 slots: 5 cards take slots 4 to 8, 9 cards 2 to 10, and 13 cards
    // all of them.
    const int b = (13 - n) / 2;
    const bool dealer = t_.hamal == 0;
    const auto slot = [](int k) { return geometry::chidan_Position[static_cast<std::size_t>(k)]; };
    for (int k = 0; k < n; ++k) {
        const int o = list[static_cast<std::size_t>(k)];
        drag& c = card(o);
        c.hold_still();
        c.set_collider(false);
        c.set_active(true);
        c.chidan_Position_Index = c.chidan_Rotation_Index = b + k;
        bool rise = true;
        if (n == 13 && dealer) {
            // Chosen by object number, not by place in the list. Objects 0 to 6 step up and back,
            // so object 6 has d = 1.8 and rises to y = 6.6; the rest start level with slot 6, each
            // 0.1 further back.
            if (o <= 6) {
                const float d = 0.3f * static_cast<float>(o);
                c.forward_Pos = {slot(6).x(), 3 + 2 * d, -21.5f - d};
            } else {
                const float f = 0.1f * static_cast<float>(o - 7);
                c.forward_Pos = slot(6) - QVector3D(0, 0, f);
            }
        } else if (n == 5) {
            c.forward_Pos = slot(4) + QVector3D(0, geometry::chidan_Five_Rise_Y[static_cast<std::size_t>(k)],
                                                geometry::chidan_Five_Rise_Z[static_cast<std::size_t>(k)]);
        } else if (n == 9 && k >= 5) {
            // The four new cards of a nine-card hand: d runs from 5.2 at k = 5 to 4.3 at k = 8.
            // The first five are already in the hand and only shift to their new slots.
            const float d = 5.5f - 0.3f * static_cast<float>(k - 4);
            c.forward_Pos = {slot(12).x() + 9, slot(6).y() - d, slot(8).z() + d};
        } else if (n == 13 && k >= 9) {
            const float d = 5 - 0.3f * static_cast<float>(k - 9);
            c.forward_Pos = {slot(12).x() + 12.5f, slot(6).y() - d + 0.5f, slot(12).z() + 3.5f + d};
        } else {
            rise = false;
        }
        // chidan1 goes with the rising point set above; chidan2 is for cards that were given none,
        // whose forward_Pos is left as it was.
        c.Animation_state_set(rise ? S::chidan1 : S::chidan2);
    }
}

}  // namespace kestrelo

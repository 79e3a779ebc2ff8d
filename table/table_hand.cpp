// The card objects' faces and ranks, the local user's hand (sorting, layout, the follow-suit check
// and the play request), the throws of played cards, and the piles of won tricks.
#include <algorithm>

#include "core/mysocket.h"
#include "geometry.h"
#include "hokm/follow_suit.h"
#include "hokm_main.h"
#include "net/request.h"

namespace kestrelo {

namespace {
using S = card_Animation_State;
using engine::rotation_from_euler;
}  // namespace

// Entry i of the list goes to card object start + i. An entry whose object falls outside 0 to 51,
// or whose code is invalid, is skipped, and that card keeps the face it had.
void hokm__main::card_Texture_Suit_Rank_Set(const std::vector<int>& num_2_59, int start) {
    for (std::size_t i = 0; i < num_2_59.size(); ++i) {
        const int object = start + static_cast<int>(i);
        if (object < 0 || object >= 52 || !hokm::is_valid_code(num_2_59[i])) continue;
        card[static_cast<std::size_t>(object)]->set_face(num_2_59[i]);
    }
}

// Does nothing outside the two no-trump modes. The new rank is worked out from the natural code,
// not from the rank being overwritten.
void hokm__main::card_Rank_Set_N_A() {
    if (hokm != hokm::kNaras && hokm != hokm::kTaknaras) return;
    for (int i = 0; i < 13; ++i) {
        drag& c = *card[static_cast<std::size_t>(i)];
        c.rank = hokm::ordering_rank(hokm::rank_of(c.natural_code()), hokm);
    }
}

// Rebuilt from dast_Man on each call, so it is only as current as those lists: a thrown card
// counts until take_from_hand erases it.
hokm::Hand hokm__main::hand() const {
    std::vector<int> codes;
    for (const auto& list : dast_Man)
        for (int object : list) codes.push_back(card[static_cast<std::size_t>(object)]->natural_code());
    return hokm::Hand::sorted(codes, hokm);
}

namespace {
// The four suit lists of objects, each high to low, from the given objects in index order.
std::array<std::vector<int>, 4> sorted_lists(const std::array<drag*, 52>& card, const std::vector<int>& objects, int hokm) {
    // Hand sorts codes and knows nothing of card objects, so the sorted codes are matched back to
    // objects below. This relies on the given objects holding different codes, since each code
    // resolves to the first object that has it.
    std::vector<int> codes;
    for (int o : objects) codes.push_back(card[static_cast<std::size_t>(o)]->natural_code());
    const hokm::Hand h = hokm::Hand::sorted(codes, hokm);
    std::array<std::vector<int>, 4> lists;
    for (int s = 0; s < 4; ++s)
        for (int code : h.suit(s))
            for (int o : objects)
                if (card[static_cast<std::size_t>(o)]->natural_code() == code) {
                    lists[static_cast<std::size_t>(s)].push_back(o);
                    break;
                }
    return lists;
}
}  // namespace

// Takes objects 0 to 12 whatever layer they are on, so it suits a full hand. Once cards have been
// thrown, dast_Man_Tafkik_Sort2 is the one that leaves them out.
void hokm__main::dast_Man_Tafkik_Sort() {
    std::vector<int> objects(13);
    for (int i = 0; i < 13; ++i) objects[static_cast<std::size_t>(i)] = i;
    dast_Man = sorted_lists(card, objects, hokm);
}

// Keeps only objects still on the hand layer. throw_own_card moves a card off that layer, which is
// what excludes it here.
void hokm__main::dast_Man_Tafkik_Sort2() {
    std::vector<int> objects;
    for (int i = 0; i < 13; ++i)
        if (card[static_cast<std::size_t>(i)]->layer() == engine::Layer::hand) objects.push_back(i);
    dast_Man = sorted_lists(card, objects, hokm);
}

// Needs dast_Man up to date, as both the layout and the matching read it. The stored khkh goes
// into the suit order and is replaced by the result, so each arrangement depends on the one
// before.
void hokm__main::chidan_Dast_Man_Moratab(bool fast) {
    const hokm::Hand h = hand();
    const hokm::SuitOrder order = hokm::suit_order(h, khkh);
    khkh = order.khkh;
    khal_Array = order.suits;
    for (const hokm::SlotCard& sc : hokm::hand_layout(h, order)) {
        for (const auto& list : dast_Man)
            for (int object : list) {
                drag& c = *card[static_cast<std::size_t>(object)];
                // The layout names cards by code, so each slot is matched to its object through
                // the natural code, which does not depend on the scale the rank is currently on.
                if (c.natural_code() != sc.code) continue;
                c.chidan_Position_Index = sc.slot;
                c.chidan_Rotation_Index = sc.slot;
                // The fast way ends any running animation and puts the card straight into its
                // slot. The other way only starts the chidan2 animation, so the slot indices are
                // stored before the state changes.
                if (fast) {
                    c.Animation_state_set(S::none);
                    c.set_pose(geometry::chidan_Position[static_cast<std::size_t>(sc.slot)],
                               geometry::chidan_Rotation(sc.slot));
                } else {
                    c.Animation_state_set(S::chidan2);
                }
            }
    }
}

// True means the card must be refused. The stop sign is set on every call, so a permitted card
// also clears a sign left by an earlier refusal.
bool hokm__main::card_validate(int suit) {
    // When the local card would open a trick no suit binds it, so zamine is ignored then, whatever
    // value it still holds.
    const int led = hokm::leads_trick(card_counter) ? hokm::kNoSuit : zamine;
    const bool stop = !hokm::follows_suit(hand(), suit, led);
    canvas_.stop_go()->set_active(stop);
    return stop;
}

void hokm__main::take_from_hand(int card_index) {
    drag& played = *card[static_cast<std::size_t>(card_index)];
    // The clamp keeps the list index valid even if the card's suit lies outside 0 to 3.
    auto& list = dast_Man[static_cast<std::size_t>(std::clamp(played.suit, 0, 3))];
    // The card itself; else the first of its rank. A thrown card's face was set again, which puts its
    // rank back on the natural scale under the no-trump modes, so ranks alone may not match.
    auto it = std::find(list.begin(), list.end(), card_index);
    if (it == list.end())
        it = std::find_if(list.begin(), list.end(),
                          [&](int o) { return card[static_cast<std::size_t>(o)]->rank == played.rank; });
    if (it != list.end()) list.erase(it);
    played.state = card_Status::lock_;
    // Only one card may go per turn, so every other card still open for play is locked, stopped
    // and made untouchable until set_dast_play opens the hand again. Cards in other states are
    // left alone.
    for (int i = 0; i < 13; ++i) {
        drag& c = *card[static_cast<std::size_t>(i)];
        if (i == card_index || c.state != card_Status::play) continue;
        c.state = card_Status::lock_;
        c.hold_still();
        c.set_collider(false);
    }
    // Has to follow the erase: the layout is computed from dast_Man, and the remaining cards then
    // close the gap.
    chidan_Dast_Man_Moratab(false);
}

// Sends the play request first and then updates the local hand, without waiting for an answer.
// manager_ must be set, as it is dereferenced unchecked.
void hokm__main::card_Remove_User0_Partab(int card_index, int suit, int rank, int status) {
    call(hooks.timer_pause);
    mysocket& m = *manager_;
    cc = m.get_cc();
    m.send_message(net::Request()
                       .num("cc", cc)
                       .str("table_id", m.table_id.toStdString())
                       .num("play_counter", m.play_counter)
                       .str("part", "card")
                       .num("status", status)
                       .num("card", hokm::card_code(suit, rank))
                       .open(),
                   cc);
    // Recorded before take_from_hand, because rearranging the hand can change khkh. The card index
    // kept here is also how card_Zamin_Jame1 finds the user's own card on the table.
    card_last_use_me_khkh = {card_index, suit, rank, khkh ? 1 : 0};
    take_from_hand(card_index);
}

// Reacts only to a locked card lying in the hand and not being dragged, and only when the local
// user is a player.
void hokm__main::hand_card_refused(drag& c) {
    if (c.layer() != engine::Layer::hand || c.state != card_Status::lock_ || c.drag_State != card_Drag_State::none ||
        !me_playing())
        return;
    // The card is nudged out and animated back only from rest. Repeated touches during the return
    // therefore don't add up offsets, though the not_yet hook still runs for each.
    if (c.animation_State == S::none) {
        c.set_position(c.position() + QVector3D(0, 0.9f, 0.6f));
        c.Animation_state_set(S::bargasht_be_dast);
    }
    call(hooks.not_yet);
}

// Undoes the locking in take_from_hand, and only when the turn is at seat 0 and the user is
// playing. It walks dast_Man, so cards already taken from the hand stay locked.
void hokm__main::set_dast_play() {
    if (userTurn != 0 || !me_playing()) return;
    for (const auto& list : dast_Man)
        for (int object : list) {
            drag& c = *card[static_cast<std::size_t>(object)];
            c.state = card_Status::play;
            c.set_collider(true);
        }
}

// Returns the object index, 0 to 12, or -1 if no such card is in the hand. The ordering rank is
// derived afresh from the natural code, because the stored rank may be on either scale.
int hokm__main::hand_card(int suit, int ordering_rank) const {
    for (int i = 0; i < 13; ++i) {
        const drag& c = *card[static_cast<std::size_t>(i)];
        if (c.layer() == engine::Layer::hand && c.suit == suit &&
            hokm::ordering_rank(hokm::rank_of(c.natural_code()), hokm) == ordering_rank)
            return i;
    }
    return -1;
}

// --- throws ---------------------------------------------------------------------------------------------

void hokm__main::card_game_other(int card_2_59, int seat, int card_turn) {
    // card_turn is the card object that will show the throw, not a card code; a bad object or seat
    // leaves the table untouched.
    if (card_turn < 0 || card_turn >= 52 || seat < 0 || seat > 3) return;
    drag& c = *card[static_cast<std::size_t>(card_turn)];
    c.set_face(hokm::natural_code(card_2_59, hokm));
    c.Animation_state_set(S::none);
    c.set_layer(engine::Layer::cards);
    c.set_active(true);
    c.collision_State = card_Collision_State::partab_Zamin;
    c.set_collider(true);
    c.hold_still();
    QVector3D euler, velocity;
    // Each seat throws inward and down: seat 0 along +z, seat 1 along -x, seat 2 along -z, seat 3
    // along +x. The random spread keeps throws from landing alike.
    switch (seat) {
        case 0:
            euler = {90, 0, uniform(-20, 20)};
            velocity = {uniform(-5, 5), -110, static_cast<float>(uniform_int(70, 85))};
            break;
        case 1:
            euler = {90, static_cast<float>(uniform_int(80, 100)), 0};
            velocity = {uniform(-125, -115), -80, uniform(25, 35)};
            break;
        case 2:
            euler = {90, 0, static_cast<float>(uniform_int(160, 200))};
            velocity = {uniform(-5, 5), -80, uniform(-85, -70)};
            break;
        default:
            euler = {90, -90, static_cast<float>(uniform_int(160, 200))};
            velocity = {uniform(115, 125), -80, uniform(25, 35)};
            break;
    }
    // The card is posed while still held, then freed, and given its velocity last, so the throw
    // starts from the seat's start point.
    c.set_pose(geometry::throw_start[static_cast<std::size_t>(seat)], euler);
    c.set_free();
    c.set_velocity(velocity);
}

void hokm__main::throw_own_card(int card_index, card_Drag_State held) {
    drag& c = *card[static_cast<std::size_t>(card_index)];
    // The roll depends on which corner the card was held by: within 10 degrees of straight by
    // default, near -180 for the top left, near -140 for the top right.
    float r = uniform(-10, 10);
    if (held == card_Drag_State::top_Left) r = uniform(-190, -170);
    if (held == card_Drag_State::top_Right) r = uniform(-150, -130);
    // The landing yaw is the rotation quaternion's y component read as degrees: a hair off straight.
    c.forward_Rot = rotation_from_euler(90, c.rotation().y(), r);
    // Leaving the hand layer stops hand_card and dast_Man_Tafkik_Sort2 from finding the card; its
    // entry in dast_Man is removed separately by take_from_hand.
    c.set_layer(engine::Layer::cards);
    c.Animation_state_set(S::card_Dast_Drag_Partab);
}

// --- piles -------------------------------------------------------------------------------------------------

void hokm__main::dast_barande_chidan(int tricks_02, int tricks_13, int first_card) {
    // Objects are dealt out in running order, four to a trick, team 0 first. With tricks_02 = 2,
    // tricks_13 = 1 and first_card = 40, team 0 gets 40 to 47 and team 1 gets 48 to 51. Nothing is
    // laid past 51.
    std::vector<int> laid;
    int object = first_card;
    const auto lay = [&](int team, int count) {
        for (int t = 1; t <= count; ++t)
            for (int k = 0; k < 4 && object < 52; ++k, ++object) {
                // A negative object is skipped but still uses up its place in the trick.
                if (object < 0) continue;
                drag& c = *card[static_cast<std::size_t>(object)];
                QVector3D p = team == 0 ? geometry::pile_02(t) : geometry::pile_13(t);
                // Trick t starts at height t and each further card lies 0.05 lower: trick 2 sits
                // at 2.0, 1.95, 1.90 and 1.85.
                p.setY(static_cast<float>(t) - 0.05f * static_cast<float>(k));
                c.Animation_state_set(S::none);
                c.hold_still();
                c.set_pose(p, team == 0 ? geometry::pile_02_rotation : geometry::pile_13_rotation);
                c.set_layer(engine::Layer::cards);
                c.set_active(true);
                c.set_collider(true);
                c.set_free();
                laid.push_back(object);
            }
    };
    lay(0, tricks_02);
    lay(1, tricks_13);
    // The freed cards get half a second to settle before they are frozen. The lambda takes its
    // data as parameters, not captures, because the coroutine outlives the lambda object while its
    // parameters live in the coroutine frame.
    routines_.start([](hokm__main* self, std::vector<int> cards) -> engine::Routine {
        co_await engine::wait(0.5);
        for (int o : cards) self->card[static_cast<std::size_t>(o)]->hold_still();
    }(this, std::move(laid)));
}

// --- gathering a trick ------------------------------------------------------------------------------------

void hokm__main::card_Zamin_Jame1(int winner) {
    std::vector<int> four;
    const int own = card_last_use_me_khkh[0];
    // A player's own card comes from his hand objects, so it is not among the last four of the
    // running count. With cardTurn = 16 and own card 5 the trick is 5, 16, 15, 14; for an onlooker
    // it is 13, 16, 15, 14.
    four.push_back(me_playing() && own >= 0 ? own : cardTurn - 3);
    for (int k = 0; k < 3; ++k) four.push_back(cardTurn - k);
    // One index outside the deck cancels the whole gathering before any state is changed.
    if (std::any_of(four.begin(), four.end(), [](int o) { return o < 0 || o >= 52; })) return;

    const auto pos = [this](int o) { return card[static_cast<std::size_t>(o)]->position(); };
    const auto near = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
    const bool side = winner == 1 || winner == 3;
    // The base: for a winner at the side the farthest card, else the leftmost.
    std::sort(four.begin(), four.end(), [&](int a, int b) {
        // Coordinates closer than 1e-4 count as equal, and the other axis then decides.
        const QVector3D pa = pos(a), pb = pos(b);
        if (side) return near(pa.z(), pb.z()) ? pa.x() > pb.x() : pa.z() > pb.z();
        return near(pa.x(), pb.x()) ? pa.z() > pb.z() : pa.x() < pb.x();
    });
    // Then each next card the nearest to the one before.
    for (std::size_t i = 1; i + 1 < four.size(); ++i) {
        const QVector3D from = pos(four[i - 1]);
        auto best = std::min_element(four.begin() + static_cast<std::ptrdiff_t>(i), four.end(), [&](int a, int b) {
            return (pos(a) - from).lengthSquared() < (pos(b) - from).lengthSquared();
        });
        std::iter_swap(four.begin() + static_cast<std::ptrdiff_t>(i), best);
    }
    for (int o : four) {
        drag& c = *card[static_cast<std::size_t>(o)];
        // Stopped and without colliders, the cards can slide over each other undisturbed.
        // card_Zamin_Jame4 turns the colliders back on.
        c.hold_still();
        c.set_collider(false);
    }
    jame_cards_ = four;
    jame_winner_ = winner;
    jame_next_ = 0;
    jame_count_ = 0;
    card_Zamin_Jame2();
}

// Runs once per slide, not once per card: calls one to three each move the stack to the next card,
// and the fourth turns it to the winner.
void hokm__main::card_Zamin_Jame2() {
    if (jame_cards_.size() != 4) return;
    // The stack gathered so far slides onto the next card of the chain.
    ++jame_next_;
    if (jame_next_ < 4) {
        drag& under = *card[static_cast<std::size_t>(jame_cards_[static_cast<std::size_t>(jame_next_)])];
        for (int k = 0; k < jame_next_; ++k) {
            drag& c = *card[static_cast<std::size_t>(jame_cards_[static_cast<std::size_t>(k)])];
            // Earlier cards lie higher. When jame_next_ is 2, cards 0 and 1 aim 0.04 and 0.02
            // above card 2.
            c.forward_Pos = under.position() + QVector3D(0, 0.02f * static_cast<float>(jame_next_ - k), 0);
            c.forward_Rot = under.rotation();
            c.Animation_state_set(k == 0 ? S::card_Zamin_Jame_Parent : S::card_Zamin_Jame);
        }
        return;
    }
    const QVector3D facing = jame_winner_ == 1 || jame_winner_ == 3 ? QVector3D(90, 0, 180) : QVector3D(90, 0, -90);
    // Once a trick, as the gathered stack turns to the winner.
    card[static_cast<std::size_t>(jame_cards_.front())]->Audio_set(audio_fx::table_jame);
    for (int o : jame_cards_) {
        drag& c = *card[static_cast<std::size_t>(o)];
        c.forward_Rot = rotation_from_euler(facing);
        c.Animation_state_set(S::card_Charkhesh_Be_Samte_Dast_Barande1);
    }
}

// Waits for four calls, one for each card of the trick, and acts on the last. The counter is then
// reset because card_Zamin_Jame4 counts with it too.
void hokm__main::card_Zamin_Jame3() {
    if (jame_cards_.size() != 4 || ++jame_count_ < 4) return;
    jame_count_ = 0;
    const bool team_02 = jame_winner_ == 0 || jame_winner_ == 2;
    // Piles are numbered from 1, so a team whose trick count is still 0 uses the first place.
    const int t = std::max(1, team_02 ? trick_0 : trick_1);
    const QVector3D pile = team_02 ? geometry::pile_02(t) : geometry::pile_13(t);
    const QQuaternion rot = rotation_from_euler(team_02 ? geometry::pile_02_rotation : geometry::pile_13_rotation);
    for (std::size_t k = 0; k < jame_cards_.size(); ++k) {
        drag& c = *card[static_cast<std::size_t>(jame_cards_[k])];
        c.forward_Pos = pile - QVector3D(0, 0.05f * static_cast<float>(k), 0);
        c.forward_Rot = rot;
        c.Animation_state_set(S::card_Charkhesh_Be_Samte_Dast_Barande2);
    }
}

// Counts to four like card_Zamin_Jame3, then hands the cards over to physics to drop onto the
// pile.
void hokm__main::card_Zamin_Jame4() {
    if (jame_cards_.size() != 4 || ++jame_count_ < 4) return;
    jame_count_ = 0;
    drag* highest = nullptr;
    for (int o : jame_cards_) {
        drag& c = *card[static_cast<std::size_t>(o)];
        c.set_collider(true);
        c.set_free();
        if (!highest || c.position().y() > highest->position().y()) highest = &c;
    }
    // Only the top card is pushed down, pressing on those beneath it. highest is set by now, since
    // the list is known to hold four cards.
    highest->set_velocity({0, -100, 0});
    highest->Audio_set(audio_fx::barandeh_jaygah);
    // The routine gets its own copy of the list, so a later trick may replace jame_cards_ during
    // the four seconds. The cards are frozen before trick_gathered is called.
    routines_.start([](hokm__main* self, std::vector<int> cards) -> engine::Routine {
        co_await engine::wait(4);
        for (int o : cards) self->card[static_cast<std::size_t>(o)]->hold_still();
        call(self->steps.trick_gathered);
    }(this, jame_cards_));
}

}  // namespace kestrelo

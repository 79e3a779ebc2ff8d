/*
 * Moves one card of the table, by script, by physics and by touch. Once a frame step() carries the
 * card towards the pose its animation_State asks for; on arrival the card takes its next state or
 * calls the table, which runs the sequence of phases. Where all cards of a phase must arrive, they
 * share the table's cope_Counter and the last one calls. A throw hands the card from script to
 * physics, and on_collision() reports the landing. The pointer methods lift a playable card, hold
 * it at the finger and end in a throw or a return to the fan.
 */
#include "drag.h"

#include <QMatrix3x3>

#include "core/mysocket.h"
#include "engine/angles.h"
#include "geometry.h"
#include "hokm/cards.h"
#include "hokm_main.h"

namespace kestrelo {

namespace {
using S = card_Animation_State;
using engine::rotation_from_euler;

// A move has arrived when it is this close to its target (squared distance).
constexpr float arrival_tolerance = 1e-10f;

// The user's own card is thrown down at 120 units a second and along the table fast enough to land
// in the trick's place beyond his hand (let go near the hand's line, 50 units a second would drop it
// just over the hand, where the fan hides it).
QVector3D own_throw_velocity(QVector3D from) {
    // The fall time sets the speed along z: from 12 above the table at z = -6 the fall takes 0.1
    // s, so covering 7 units needs 70 a second. From z = 0 it would be 10, raised to 50. Taking
    // the height as at least 1 keeps the divisor above zero.
    constexpr float down = 120, trick_z = 1;
    const float fall = std::max(from.y() - geometry::table_top, 1.0f) / down;
    return {0, -down, std::clamp((trick_z - from.z()) / fall, 50.0f, 160.0f)};
}

// Hand slot poses of the local user.
QVector3D slot_position(int slot) { return geometry::chidan_Position[static_cast<std::size_t>(std::clamp(slot, 0, 12))]; }
// Slots run from 0 to 12, one for each card of a full hand; an index outside that range takes the
// nearest end slot.
QQuaternion slot_rotation(int slot) { return rotation_from_euler(geometry::chidan_Rotation(std::clamp(slot, 0, 12))); }
}  // namespace

// A new card is parked, kinematic and without a collider, so it stays under script control until a
// throw in step() enables the collider and frees the body.
drag::drag(hokm__main& table, int index, engine::Physics& physics, QObject* parent)
    : QObject(parent), table_(table), index_(index), physics_(physics) {
    setObjectName(QString::number(index));
    transform_.set_position(geometry::parking);
    // A light card that lands flat and stays where it lands: the cloth's friction takes the throw's
    // speed along the table on impact.
    body_ = &physics.add_box(transform_, {.size = geometry::card_size,
                                          .mass = 0.002f,
                                          .kinematic = true,
                                          .collider_enabled = false,
                                          .layer = layer_,
                                          .friction = 0.9f,
                                          .restitution = 0,
                                          .linear_damping = 0.6f,
                                          .angular_damping = 0.9f});
    // Leads from the physics body back to its card.
    body_->set_user_data(this);
    body_->on_collision([this](engine::Body&) { on_collision(); });
    publish();
}

// The collision callback holds a pointer to this card, so the body has to leave the physics world
// with it.
drag::~drag() { physics_.remove(*body_); }

// Suit and rank follow from the code without a signal of their own; faceChanged is emitted only
// when the image path differs, so setting the same face again causes no redraw.
void drag::set_face(int natural_code) {
    natural_code_ = natural_code;
    suit = hokm::suit_of(natural_code);
    rank = hokm::rank_of(natural_code);
    face_index_ = hokm::face_index(natural_code);
    const QString f = QStringLiteral("qrc:/images/%1.png").arg(face_index_);
    if (f != face_) {
        face_ = f;
        emit faceChanged();
    }
}

// Affects only the body's motion. The collider is switched separately, so code that takes back a
// thrown card calls set_collider(false) as well.
void drag::hold_still() {
    body_->set_kinematic(true);
}

void drag::set_free() { body_->set_kinematic(false); }

// The body's layer has to change with the card's own, or drawing and physics would disagree on
// where the card belongs.
void drag::set_layer(engine::Layer l) {
    if (l == layer_) return;
    layer_ = l;
    body_->set_layer(l);
    emit shownChanged();
}

void drag::set_active(bool a) {
    if (a == active_) return;
    active_ = a;
    emit shownChanged();
}

// Compares the converted pose exactly with the last one published, so a card at rest emits nothing
// however often this is called.
void drag::publish() {
    const engine::Pose now = engine::to_render(transform_.pose());
    if (now.position == render_.position && now.rotation == render_.rotation) return;
    render_ = now;
    emit poseChanged();
}

// Sounds belong to entering a state, so setting the same state again plays its sound again. The
// pose, collider and collision_State are left to the caller.
void drag::Animation_state_set(card_Animation_State s) {
    animation_State = s;
    switch (s) {
        case S::ace_Up_1: Audio_set(audio_fx::ase_1); break;
        case S::pakhsh_Right1: Audio_set(audio_fx::deal); break;
        default: break;
    }
}

void drag::Audio_set(audio_fx s) {
    if (s == audio_fx::barandeh_jaygah)
        Audio_set_(0.2, s);
    else
        table_.audio().play(s, index_);
}

// The values go in as coroutine parameters, which are copied into its frame. Lambda captures would
// be lost with the temporary lambda while the routine still waits.
void drag::Audio_set_(double delay, audio_fx s) {
    sounds_.start([](drag* self, double d, audio_fx fx) -> engine::Routine {
        co_await engine::wait(d);
        self->table_.audio().play(fx, self->index_);
    }(this, delay, s));
}

// One frame's step, at `multiple` times the card's speed. True means within 0.00001 units of the
// target, the root of the tolerance.
bool drag::move(QVector3D target, float multiple, double dt) {
    const QVector3D p = engine::move_towards(position(), target, multiple * speed * static_cast<float>(dt));
    set_position(p);
    return (position() - target).lengthSquared() <= arrival_tolerance;
}

// The same step in the parent's space, for a card that has to shift within a parent which may
// itself be moving.
bool drag::move_local(QVector3D target, float multiple, double dt) {
    const QVector3D p =
        engine::move_towards(transform_.local_position(), target, multiple * speed * static_cast<float>(dt));
    transform_.set_local_position(p);
    return (p - target).lengthSquared() <= arrival_tolerance;
}

// Reports nothing: a state that uses this ends on position alone, so its turn must be quick enough
// to finish before the move does.
void drag::turn_only(const QQuaternion& target, float multiple, double dt) {
    set_rotation(engine::rotate_towards(rotation(), target, multiple * speed * static_cast<float>(dt)));
}

// Turned when the card is within `bound` degrees of the target rotation.
bool drag::turn(const QQuaternion& target, float multiple, double dt, float bound) {
    turn_only(target, multiple, dt);
    return engine::angle_between(rotation(), target) <= bound;
}

// The cards of a phase share this counter and step() tests it for equality, so it must start each
// phase at zero; otherwise the next phase begins early or not at all.
void drag::count_arrival() { ++table_.cope_Counter; }

// Handles one state per call: a state set on arrival is acted on in the next frame. The first
// group of states has no motion here.
void drag::step(double dt) {
    // The dealer's seat indexes the pose tables, so a value outside 0 to 3 is brought into range
    // before any lookup.
    const int h = std::clamp(table_.hamal, 0, 3);
    const auto hs = static_cast<std::size_t>(h);
    switch (animation_State) {
        case S::none:
        case S::pakhsh_Right_Child1:
        case S::pakhsh_Up_Down:
        case S::cope_Backward:
        case S::card_Bottom_Get:
        case S::dast_End_Show:
        case S::dast_End_Show_User_0: return;

        // The first leg of the lift runs at a quarter of the speed of the second.
        case S::ace_Up_1:
            if (move(geometry::ace_Up_Position_1[hs], 0.25f, dt)) Animation_state_set(S::ace_Up_2);
            return;
        case S::ace_Up_2: {
            turn_only(rotation_from_euler(geometry::ace_Up_Rotation[hs]), 8, dt);
            if (!move(geometry::ace_Up_Position_2[hs], 1, dt)) return;
            Animation_state_set(S::none);
            // The expected landing is set before the body is freed, so that the first contact
            // already counts as the ace's.
            collision_State = card_Collision_State::ace_Partab;
            set_collider(true);
            set_free();
            set_velocity(table_.getAceForce());
            return;
        }
        case S::pakhsh_Right_Child2: {
            turn_only(rotation_from_euler(table_.get_Pakhsh_Right_Rotation()), 5, dt);
            if (move_local(right_Child_Posation2, 1, dt)) Animation_state_set(S::none);
            return;
        }
        case S::pakhsh_Right1: {
            if (last_Child_card) {
                engine::Transform& c = last_Child_card->transform();
                QVector3D lp = c.local_position();
                // The child's place shifts by 0.02 for each cardTurn: at turn 3 it lies 0.06
                // beyond child_Position. It slides there at a hundredth of the card's speed while
                // the parent travels.
                const float target = child_Position.z() + 0.02f * static_cast<float>(table_.cardTurn);
                lp.setZ(engine::move_towards(lp.z(), target, 0.01f * speed * static_cast<float>(dt)));
                c.set_local_position(lp);
            }
            if (!move(table_.get_Pakhsh_Right_Position1(), 1, dt)) return;
            // Parent and child enter their second leg together, so the child starts settling just
            // as the parent heads for its final place.
            Animation_state_set(S::pakhsh_Right2);
            if (last_Child_card) last_Child_card->Animation_state_set(S::pakhsh_Right_Child2);
            return;
        }
        case S::pakhsh_Right2: {
            turn_only(rotation_from_euler(table_.get_Pakhsh_Right_Rotation()), 5, dt);
            if (!move(table_.get_Pakhsh_Right_Position2(), 1, dt)) return;
            // The state is cleared before the table is called; done afterwards, it would wipe out
            // any new state the table gives this card.
            Animation_state_set(S::none);
            table_.pakhsh_Right_Residam();
            return;
        }
        case S::pakhsh_Left: {
            turn_only(rotation_from_euler(table_.get_Pakhsh_Left_Rotation()), 1, dt);
            if (!move(table_.get_Pakhsh_Left_Position(), 1, dt)) return;
            Animation_state_set(S::none);
            table_.pakhsh_Left_Residam();
            return;
        }
        case S::pakhsh_Up: {
            turn_only(rotation_from_euler(geometry::pakhsh_Up_Rotation[hs]), 1 / 1.5f, dt);
            if (!move(geometry::pakhsh_Up_Position[hs], 1, dt)) return;
            Animation_state_set(S::none);
            // Ends in a throw like the ace's, but with its own collision state, so the landing
            // continues the deal and not the search for the ace.
            collision_State = card_Collision_State::pakhsh_Partab;
            set_collider(true);
            set_free();
            set_velocity(table_.get_Partab_Pakhsh_Force());
            return;
        }
        case S::pakhsh_End_Be_Samte_User: {
            const auto target = static_cast<std::size_t>(std::clamp(pakhsh_End_User_Target, 0, 3));
            if (move(geometry::pakhsh_End_Be_Samte_User_Position[target], 1, dt)) Animation_state_set(S::none);
            return;
        }
        case S::cardha_Be_Samte_Hamal_PosRot:
        case S::cardha_Be_Samte_Hamal_PosRot2: {
            // Turn and move are both called before the test. Inside the && the second call would
            // be skipped until the first had finished, and the card would not turn and travel
            // together.
            const bool turned = turn(rotation_from_euler(geometry::hamal_Dast_Rotition_Pakhsh[hs]), 5, dt, 0.05f);
            const bool arrived = move(forward_Pos, 1 / 3.0f, dt);
            if (!(arrived && turned)) return;
            // Read before the state is cleared. Both states share the motion, but only the second
            // counts arrivals and lets the 52nd card continue the sequence; the first just gathers
            // the deck.
            const bool second = animation_State == S::cardha_Be_Samte_Hamal_PosRot2;
            Animation_state_set(S::none);
            if (second) {
                count_arrival();
                if (table_.cope_Counter == 52) table_.cope_9_bazgasht_dast_dealer();
            }
            return;
        }
        case S::chidan1: {
            const bool turned = turn(slot_rotation(6), 1.5f, dt, 0.05f);
            const bool arrived = move(forward_Pos, 1.1f, dt);
            if (!(turned && arrived)) return;
            // The number of cards in hand tells the stage of the deal. With five, or when the user
            // deals himself, the cards fan out directly where they are.
            const auto held = table_.dast_Man[0].size();
            set_layer(engine::Layer::hand);
            if (held == 5 || table_.hamal == 0) {
                Animation_state_set(S::chidan2);
                return;
            }
            const float m = held == 9 ? 5.25f : 4.5f;
            const float o = held == 9 ? -4.7f : -5.6f;
            // The target moves by the whole offset while the card jumps by its y and z parts at
            // once, leaving only the 17.5 units along x to slide. With nine cards the jump is (0,
            // 5.25, -4.7).
            forward_Pos += QVector3D(-17.5f, m, o);
            set_position(position() + QVector3D(0, m, o));
            Animation_state_set(S::chidan1_1);
            return;
        }
        case S::chidan1_1:
            if (move(forward_Pos, 0.2f, dt)) Animation_state_set(S::chidan2);
            return;
        case S::chidan2:
        case S::bargasht_be_dast: {
            const bool fast = animation_State == S::bargasht_be_dast;
            // Spreading the fan is slow and a dropped card's return is fast. Half a degree is
            // close enough here, so a card may rest that far off its slot's rotation.
            const bool turned = turn(slot_rotation(chidan_Rotation_Index), fast ? 30 : 0.084f, dt, 0.5f);
            const bool arrived = move(slot_position(chidan_Position_Index), fast ? 3 : 0.04f, dt);
            if (turned && arrived) Animation_state_set(S::none);
            return;
        }
        case S::cope_Baz: {
            // A fixed turn per frame, not per second.
            const float yaw = transform_.euler_angles().y();
            // The clamp limits a frame to 2 degrees either way and lets the last turn be smaller:
            // 5 degrees left take 2, 2 and 1. The angle is read again below, so the card finishes
            // in the frame of its last turn.
            const float d = engine::delta_angle(yaw, cope_Y);
            if (std::abs(d) > 0.05f) transform_.rotate_around(point, {0, 1, 0}, std::clamp(d, -2.0f, 2.0f));
            if (std::abs(engine::delta_angle(transform_.euler_angles().y(), cope_Y)) > 0.05f) return;
            Animation_state_set(S::none);
            count_arrival();
            if (table_.cope_Counter == 52) table_.cope_Forward_4Of10();
            return;
        }
        case S::cope_Forward: {
            if (!move(forward_Pos, 1 / 5.0f, dt)) return;
            Animation_state_set(S::none);
            // Cards become touchable for the cut only when the user plays, it is his turn and the
            // hakem sits opposite at seat 2. pointer_down() then treats a touch as the choice of
            // where to cut.
            if (table_.me_playing() && table_.userTurn == 0 && table_.hakem() == 2) {
                state = card_Status::cope;
                set_collider(true);
            }
            count_arrival();
            if (table_.cope_Counter == 52) table_.cope_Forward_Residam();
            return;
        }
        case S::cope_Left: {
            const QQuaternion target = rotation_from_euler(geometry::cope_Left_Rotation[hs]);
            // Turns in the parent's space, unlike turn(), which works on the world rotation.
            transform_.set_local_rotation(engine::rotate_towards(transform_.local_rotation(), target,
                                                                 speed * static_cast<float>(dt)));
            if (engine::angle_between(transform_.local_rotation(), target) > 0.05f) return;
            Animation_state_set(S::none);
            count_arrival();
            if (table_.cope_Counter == 52) table_.cope_3_Of_10_Baz_Shavand();
            return;
        }
        case S::cope_DownRight:
        case S::cope_UpLeft:
        case S::cope_DownLeft: {
            if (!move(forward_Pos, 1 / 5.0f, dt)) return;
            const S was = animation_State;
            Animation_state_set(S::none);
            count_arrival();
            // Only the cards on one side of the cut move in these legs: with cope_Index_Touch at
            // 20, the 32nd arrival starts the next leg.
            if (table_.cope_Counter != 52 - table_.cope_Index_Touch) return;
            if (was == S::cope_DownRight) table_.cope_UpLeft_6Of10();
            else if (was == S::cope_UpLeft) table_.cope_DownLeft_7Of10();
            else table_.cope_jay_Avalie_8Of10();
            return;
        }
        case S::card_Drag_Left_Get:
        case S::card_Drag_Right_Get: {
            // A fixed turn per frame about the touch point, along the card's own forward axis.
            transform_.rotate_around(offset, transform_.forward(), -20);
            const float roll = transform_.euler_angles().z();
            const bool left = animation_State == S::card_Drag_Left_Get;
            // The window is 20 degrees wide, the same as one frame's turn, so the roll cannot step
            // over it. Until it is reached drag_State stays none and pointer_drag() leaves the
            // card in place.
            const bool held = left ? (roll >= 170 && roll <= 190) : (roll >= 215 && roll <= 235);
            if (!held) return;
            Animation_state_set(S::none);
            drag_State = left ? card_Drag_State::top_Left : card_Drag_State::top_Right;
            return;
        }
        case S::card_Dast_Drag_Partab: {
            // The card turns on the spot first; the throw's velocity is then worked out from where
            // it was let go.
            if (!turn(forward_Rot, 15, dt, 0.05f)) return;
            Animation_state_set(S::none);
            drag_State = card_Drag_State::none;
            set_collider(true);
            set_free();
            collision_State = card_Collision_State::partab_Zamin;
            set_velocity(own_throw_velocity(position()));
            // pointer_down() ignores a card in this state, so a thrown card cannot be picked up
            // again.
            state = card_Status::lock_;
            return;
        }
        case S::card_Zamin_Jame:
        case S::card_Zamin_Jame_Parent: {
            const bool parent = animation_State == S::card_Zamin_Jame_Parent;
            turn_only(forward_Rot, parent ? 1 : 2, dt);
            if (!move(forward_Pos, 1 / 2.5f, dt)) return;
            Animation_state_set(S::none);
            // All cards of the trick travel, but only the parent's arrival moves the sequence on,
            // so the next phase starts once.
            if (parent) table_.card_Zamin_Jame2();
            return;
        }
        case S::card_Charkhesh_Be_Samte_Dast_Barande1:
            if (!turn(forward_Rot, 6, dt, 0.05f)) return;
            Animation_state_set(S::none);
            table_.card_Zamin_Jame3();
            return;
        case S::card_Charkhesh_Be_Samte_Dast_Barande2: {
            const bool turned = turn(forward_Rot, 5, dt, 0.05f);
            const bool arrived = move(forward_Pos, 1, dt);
            if (!(arrived && turned)) return;
            Animation_state_set(S::none);
            table_.card_Zamin_Jame4();
            return;
        }
    }
}

// A thrown card may touch more than once. The state is cleared at the first contact, before the
// table is told, so one throw is reported once.
void drag::on_collision() {
    switch (collision_State) {
        case card_Collision_State::ace_Partab:
            Audio_set(audio_fx::ase_2_partap);
            collision_State = card_Collision_State::none;
            table_.user_Increase_Ace();
            return;
        case card_Collision_State::pakhsh_Partab:
            Audio_set(audio_fx::ase_2_partap);
            collision_State = card_Collision_State::none;
            table_.dast_dadan_2Of10();
            return;
        case card_Collision_State::partab_Zamin:
            Audio_set(audio_fx::partap);
            collision_State = card_Collision_State::none;
            return;
        case card_Collision_State::none: return;
    }
}

// --- touch ------------------------------------------------------------------------------------------------

QVector3D drag::bounds_size() const {
    // Size of the upright box around the turned card: each axis adds up the card's edges by their
    // share along it. A quarter turn about x, for example, swaps the y and z sizes.
    const QMatrix3x3 r = rotation().toRotationMatrix();
    const QVector3D e = geometry::card_size;
    QVector3D out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::abs(r(i, 0)) * e.x() + std::abs(r(i, 1)) * e.y() + std::abs(r(i, 2)) * e.z();
    return out;
}

bool drag::over_table() const {
    if (position().z() > geometry::on_table_z) return true;
    // The drag plane lies near the camera, which looks down the table from behind the hand: a card
    // held over the middle of the table is still short of the line there, the finger is not.
    const engine::Ray r = table_.camera().screen_ray(finger_.x(), finger_.y());
    // A ray that is level or rises never meets the table ahead of the camera, and dividing by a y
    // close to zero would give a meaningless distance.
    if (r.direction.y() >= -1e-4f) return false;
    // Distance along the ray to the table's height: from 30 above it with a y direction of -0.5
    // this is 60.
    return r.at((geometry::table_top - r.origin.y()) / r.direction.y()).z() > geometry::on_table_z;
}

void drag::pointer_down(float px, float py) {
    mysocket* m = table_.manager();
    if (!m) return;
    if (state == card_Status::cope) {
        // The cutter's touch: the card's rank holds its place in the spread deck.
        if (m->time) table_.user0_cope_touch(rank);
        return;
    }
    // uniq_touch is shared through the manager and lets one card be held at a time; touched_ marks
    // which card that is, so the drag and release calls of the others do nothing.
    if (state != card_Status::play || drag_State != card_Drag_State::none || m->uniq_touch || touched_) return;
    m->uniq_touch = true;
    touched_ = true;
    finger_ = {px, py};
    if (table_.dast_man_tedad() > 1) Audio_set(audio_fx::dast_user);
    const engine::Camera& cam = table_.camera();
    // The card's own screen depth is kept, so the finger's point is found at that depth and the
    // offset between the two is a true distance in the world.
    z = cam.world_to_screen(position()).z();
    pos_mousedown = position();
    const QVector3D touch = cam.screen_to_world(px, py, z);
    offset = position() - touch;
    // Ends any running move, such as a return to the fan, which step() would otherwise continue
    // against the finger.
    Animation_state_set(S::none);
    // Touched below its centre or at most 0.5 above it, the card keeps its offset from the finger:
    // a touch at y = 10 on a card at 9.8 gives -0.2 and is held so, one at 10.8 gives -1 and
    // swings.
    if (offset.y() > -0.5f) {
        drag_State = card_Drag_State::botton;
        return;
    }
    // Taken by its upper part: the card first swings up about the finger.
    offset = touch;
    // From here offset holds the pivot of the swing, not a distance; the side of the touch decides
    // which way the card ends up held.
    Animation_state_set(touch.x() < position().x() ? S::card_Drag_Left_Get : S::card_Drag_Right_Get);
}

void drag::pointer_drag(float px, float py) {
    if (!touched_) return;
    // Followed from the first move, so a quick flick let go over the cloth before the card has
    // swung up still counts as thrown onto the table.
    finger_ = {px, py};
    if (drag_State == card_Drag_State::none) return;
    // Called here for its effect while the card is still held; the result counts only on release.
    if (over_table()) table_.card_validate(suit);
    const engine::Camera& cam = table_.camera();
    // Held 7.5 units nearer the camera than where it was picked up.
    const float d = z - 7.5f;
    // The card rides above the finger, by amounts read off the screen point of its bounds' size;
    // the height is counted up from the bottom edge of the view.
    const QVector3D size = cam.world_to_screen(bounds_size());
    const float w = size.x();
    // In a view 800 high with size.y at 200 this is 600, which lifts a top_Right card by 120
    // pixels and a top_Left one by about 109.
    const float t = cam.height() - size.y();
    float sx = px, sy = py;
    if (drag_State == card_Drag_State::top_Right) {
        sx -= w / 20;
        sy -= t / 5;
    } else if (drag_State == card_Drag_State::top_Left) {
        sx -= w / 6;
        sy -= t / 5.5f;
    }
    QVector3D p = cam.screen_to_world(sx, sy, d);
    // Only this grip still has the finger-to-card distance in offset; for the other two it is the
    // swing's pivot and would throw the position off.
    if (drag_State == card_Drag_State::botton) p += offset;
    set_position(p);
}

void drag::pointer_up() {
    if (!touched_) return;
    touched_ = false;
    mysocket* m = table_.manager();
    if (!m) return;
    // Released before the state is looked at, so a card that stopped being playable while held
    // does not block touches on the others.
    m->uniq_touch = false;
    if (state != card_Status::play) return;
    const bool on_table = over_table();
    const bool stop = on_table && table_.card_validate(suit);
    // The card goes back to its slot when let go short of the table, when card_validate() returns
    // true for its suit, or when the manager's time is not set.
    if (!on_table || stop || !m->time) {
        drag_State = card_Drag_State::none;
        Animation_state_set(S::bargasht_be_dast);
        table_.canvas().stop_go()->set_active(false);
        return;
    }
    // Kept because the throw depends on how the card was held; none means the release came before
    // the swing had ended.
    const card_Drag_State held = drag_State;
    // Flicked onto the cloth before it had swung up: it is thrown from under the finger.
    if (held == card_Drag_State::none)
        set_position(table_.camera().screen_to_world(static_cast<float>(finger_.x()), static_cast<float>(finger_.y()), z - 7.5f));
    table_.throw_own_card(index_, held);
    // Follows the throw, and passes the suit, rank and current play number along with the card's
    // index.
    table_.card_Remove_User0_Partab(index_, suit, rank, table_.card_counter);
}

}  // namespace kestrelo

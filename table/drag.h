#pragma once

#include <QObject>
#include <QPointF>
#include <QQuaternion>
#include <QString>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

#include "core/enums.h"
#include "engine/layers.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "table_audio.h"

namespace kestrelo {

class hokm__main;

// The motion states of a card; the stored integer is the value.
enum class card_Animation_State : int {
    none = 0,
    ace_Up_1 = 1,
    ace_Up_2 = 2,
    pakhsh_Right_Child1 = 3,
    pakhsh_Right_Child2 = 4,
    pakhsh_Right1 = 5,
    pakhsh_Right2 = 6,
    pakhsh_Left = 7,
    pakhsh_Up = 8,
    pakhsh_Up_Down = 9,
    pakhsh_End_Be_Samte_User = 10,
    cardha_Be_Samte_Hamal_PosRot = 11,
    cardha_Be_Samte_Hamal_PosRot2 = 12,
    chidan1 = 13,
    chidan1_1 = 14,
    chidan2 = 15,
    bargasht_be_dast = 16,
    cope_Baz = 17,
    cope_Forward = 18,
    cope_Left = 19,
    cope_DownRight = 20,
    cope_UpLeft = 21,
    cope_DownLeft = 22,
    cope_Backward = 23,
    card_Drag_Left_Get = 24,
    card_Drag_Right_Get = 25,
    card_Bottom_Get = 26,
    card_Dast_Drag_Partab = 27,
    card_Zamin_Jame = 28,
    card_Zamin_Jame_Parent = 29,
    card_Charkhesh_Be_Samte_Dast_Barande1 = 30,
    card_Charkhesh_Be_Samte_Dast_Barande2 = 31,
    dast_End_Show = 32,
    dast_End_Show_User_0 = 33,
};

// What a collision of the card's body means.
enum class card_Collision_State : int { none = 0, pakhsh_Partab = 1, ace_Partab = 2, partab_Zamin = 3 };

// How the user holds the card.
enum class card_Drag_State : int { none = 0, top_Left = 1, top_Right = 2, botton = 3 };

// One of the 52 card objects: its face and ranks, its touch state, its motion machine, and its place
// in the world (a transform with a box-shaped body). The view draws it from `position`, `rotation`,
// `face` and `shown`, already in the render frame.
class drag : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Card)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(QVector3D position READ render_position NOTIFY poseChanged)
    Q_PROPERTY(QQuaternion rotation READ render_rotation NOTIFY poseChanged)
    Q_PROPERTY(QString face READ face NOTIFY faceChanged)
    Q_PROPERTY(int faceIndex READ face_index NOTIFY faceChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int layer READ layer_index NOTIFY shownChanged)
public:
    drag(hokm__main& table, int index, engine::Physics& physics, QObject* parent = nullptr);
    ~drag() override;

    int index() const { return index_; }

    // --- card model ------------------------------------------------------------------------------
    int suit = 0;
    int rank = 0;  // natural once a face is set; ordering after the no-trump ranks are applied
    card_Status state = card_Status::lock_;
    // Sets suit, natural rank and the face picture from a natural code.
    void set_face(int natural_code);
    int natural_code() const { return natural_code_; }
    QString face() const { return face_; }
    // The face picture's number (the view picks the picture's size for the window), -1 before any.
    int face_index() const { return face_index_; }

    // --- touch ---------------------------------------------------------------------------------------
    card_Drag_State drag_State = card_Drag_State::none;
    QVector3D offset;
    QVector3D pos_mousedown;
    float z = 0;

    // The engine's pointer events on the card's collider, in the view's pixels (origin top-left).
    void pointer_down(float px, float py);
    void pointer_drag(float px, float py);
    void pointer_up();
    // This card took the last pointer down and has not been let go.
    bool touched() const { return touched_; }
    // Size of the card's world bounding box.
    QVector3D bounds_size() const;
    // Held over the table: the card beyond the hand's line, or the finger over the cloth beyond it.
    bool over_table() const;

    // --- motion ----------------------------------------------------------------------------------------
    card_Animation_State animation_State = card_Animation_State::none;
    card_Collision_State collision_State = card_Collision_State::none;
    float speed = 100;
    QVector3D forward_Pos;
    QQuaternion forward_Rot;
    QVector3D point;
    float cope_Y = 0;
    int chidan_Position_Index = 0;
    int chidan_Rotation_Index = 0;
    drag* last_Child_card = nullptr;
    QVector3D child_Position;
    QVector3D right_Child_Posation2;
    int pakhsh_End_User_Target = 0;

    // Stores the state and plays its sound, if it has one.
    void Animation_state_set(card_Animation_State s);
    // One frame of the motion machine.
    void step(double dt);
    // The body touched something.
    void on_collision();
    // Effects on the card's own source: barandeh_jaygah after 0.2 s, the others at once.
    void Audio_set(audio_fx s);
    void Audio_set_(double delay, audio_fx s);

    // --- engine parts -------------------------------------------------------------------------------
    engine::Transform& transform() { return transform_; }
    const engine::Transform& transform() const { return transform_; }
    engine::Body& body() { return *body_; }
    QVector3D position() const { return transform_.position(); }
    QQuaternion rotation() const { return transform_.rotation(); }
    void set_position(QVector3D p) { transform_.set_position(p); }
    void set_rotation(const QQuaternion& q) { transform_.set_rotation(q); }
    void set_euler(QVector3D e) { transform_.set_euler(e); }
    void set_pose(QVector3D p, QVector3D euler) {
        transform_.set_position(p);
        transform_.set_euler(euler);
    }

    // Held still: the body ignores physics and keeps no velocity.
    void hold_still();
    // Physics on: falls, collides, takes velocity changes.
    void set_free();
    bool kinematic() const { return body_->kinematic(); }
    void set_collider(bool on) { body_->set_collider_enabled(on); }
    bool collider() const { return body_->collider_enabled(); }
    void set_velocity(QVector3D v) { body_->set_velocity(v); }

    engine::Layer layer() const { return layer_; }
    void set_layer(engine::Layer l);
    int layer_index() const { return static_cast<int>(layer_); }
    bool active() const { return active_; }
    void set_active(bool a);
    bool shown() const { return active_ && layer_ != engine::Layer::hidden; }

    // The render-frame pose the view draws; publish() announces a change since the last call.
    QVector3D render_position() const { return render_.position; }
    QQuaternion render_rotation() const { return render_.rotation; }
    void publish();

signals:
    void poseChanged();
    void faceChanged();
    void shownChanged();

private:
    bool move(QVector3D target, float multiple, double dt);
    bool move_local(QVector3D target, float multiple, double dt);
    bool turn(const QQuaternion& target, float multiple, double dt, float bound);
    void turn_only(const QQuaternion& target, float multiple, double dt);
    void count_arrival();

    hokm__main& table_;
    int index_;
    int natural_code_ = 0;
    QString face_;
    int face_index_ = -1;
    engine::Transform transform_;
    engine::Body* body_;
    engine::Physics& physics_;
    engine::Layer layer_ = engine::Layer::cards;
    bool active_ = false;
    engine::Pose render_;
    engine::RoutineGroup sounds_;
    bool touched_ = false;
    QPointF finger_;  // where the pointer was last, in the view's pixels
};

}  // namespace kestrelo

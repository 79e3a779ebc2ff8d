#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <functional>

#include "core/ui/widgets.h"
#include "engine/routine.h"

namespace kestrelo {

class player_Icon;

// The highlight of the seat to act, on the name of its icon slot. Slot 0 (the local user's own
// icon) is never highlighted; a viewer who does not play sees seat 0 on slot 4.
class User_turn : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Icon slots 0 to 4, and whether the local user plays.
    void init(std::array<player_Icon*, 5> players, std::function<bool()> i_play);
    void set_user_turn(int index);
    void reset();
    int user_turn = 1;
    // Told whether the turn is now the seated local user's own (his icon stays unlit; the own-turn
    // mark shows it instead).
    std::function<void(bool own)> on_own_turn;

private:
    void own(bool on);
    std::array<player_Icon*, 5> players_{};
    std::function<bool()> i_play_;
    bool own_ = false;
};

// The seated local user's own turn, unmistakable: a plate just above his hand saying what to do,
// with the seconds left beside it, and a glow around the cards of his hand. The same plate says
// briefly why a card taken out of turn stays in the hand. Its position is the plate's bottom
// centre, in the view's pixels from the top-left corner.
class own_Turn : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(OwnTurn)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(kestrelo::ui::Text* caption READ caption CONSTANT)
    Q_PROPERTY(bool glow READ glow NOTIFY changed)
    Q_PROPERTY(bool note READ note NOTIFY changed)
public:
    enum class What { play, cut, not_yet };
    using ui::Node::Node;
    // `text` gives a text in the current language; `rtl` whether it runs right to left.
    void init(std::function<QString(What)> text, std::function<bool()> rtl);
    // play and cut stay until hide(); not_yet shows for `note_seconds` unless the own turn comes.
    void show(What what);
    void hide();
    void step(double dt);
    ui::Text* caption() { return &caption_; }
    bool glow() const { return glow_; }
    bool note() const { return note_left_ > 0; }
    static constexpr double note_seconds = 1.6;

signals:
    void changed();

private:
    void set_caption(What what);
    std::function<QString(What)> text_;
    std::function<bool()> rtl_;
    ui::Text caption_;
    bool glow_ = false;
    double note_left_ = 0;
};

// The hakem's crown: hidden, or flying from the middle of the table to the hakem's icon while it
// shrinks. Positions are canvas units from the bottom-left corner, y up.
class crown : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(Crown)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(double width READ width NOTIFY sizeChanged)
    Q_PROPERTY(double height READ height NOTIFY sizeChanged)
public:
    using ui::Node::Node;
    // The five icon slots' positions in canvas units, and the local user's playing state.
    void init_main(std::function<QPointF(int slot)> player_vector, std::function<bool()> i_play);
    // Seat -1 hides it; `delay`: the first flight to a newly chosen hakem.
    void init(int hakemId, bool delay);
    void show(int hakemindex);
    void step(double dt);
    int slot_of(int seat) const;
    // The view's size changed: the icon slots moved, and the crown with its slot.
    void relayout();

    float speed = 500;
    QPointF target;
    double t = 1;  // the shrink factor of the current flight
    bool anim = false;
    bool big = false;
    double width() const { return size_.width(); }
    double height() const { return size_.height(); }
    QSizeF size() const { return size_; }

signals:
    void sizeChanged();

private:
    QPointF target_of(int slot) const;
    void set_size(QSizeF s);
    std::function<QPointF(int)> player_vector_;
    std::function<bool()> i_play_;
    QSizeF size_{600, 400};
    int slot_ = -1;
    engine::RoutineGroup routines_;
};

// The trump badge: the trump's picture, shown big under the hakem's side and flown to its corner.
// Positions are canvas units from the top-right corner (x left negative, y down negative).
class hokmSuit : public QObject {
    Q_OBJECT
public:
    // The picture the view draws (the canvas's badge image).
    explicit hokmSuit(ui::Image& img, QObject* parent = nullptr) : QObject(parent), img_(img) {}
    void start(int hokm);
    void imgSet(int hokm);
    void jaygah_Set();
    void hide();
    void step(double dt);

    static constexpr QPointF home{-26, -26};
    static constexpr QPointF first_place{-180, -254};
    float speed = 500;
    bool anim = false;
    ui::Image& image() { return img_; }

private:
    ui::Image& img_;
    engine::RoutineGroup routines_;
};

// The pointing hand of the help screens: moves from a start to a target and back, again and again.
class Hand_Icon : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(HandIcon)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(double rotation READ rotation NOTIFY rotationChanged)
public:
    using ui::Node::Node;
    void init();
    void show(QPointF start, QPointF forward, double rotation);
    void show_without_anim(QPointF position, double rotation);
    void hide();
    void step(double dt);

    QPointF start_position, target_position;
    float speed = 60;
    double maks_des = 0.3;
    double maks = 0;
    bool anim = false;
    double rotation() const { return rotation_; }

signals:
    void rotationChanged();

private:
    double rotation_ = 0;
};

}  // namespace kestrelo

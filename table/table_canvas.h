#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQuaternion>
#include <QVariantList>
#include <QVector3D>
#include <functional>
#include <memory>

#include "core/panel.h"
#include "core/ui/widgets.h"
#include "engine/camera.h"

namespace kestrelo {

// A player's icon in the table's canvas: name, level text and user id, placed at an anchored
// position (anchor as fractions of the canvas from its bottom-left corner, position in canvas units
// from the anchor, y up).
class player_Icon : public ui::Node {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerIcon)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(double anchorX READ anchor_x CONSTANT)
    Q_PROPERTY(double anchorY READ anchor_y CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString level READ level NOTIFY changed)
    Q_PROPERTY(bool host READ is_host NOTIFY changed)
    Q_PROPERTY(bool turn READ turn NOTIFY changed)
    Q_PROPERTY(QColor nameColor READ name_color NOTIFY changed)
    Q_PROPERTY(QColor levelColor READ level_color CONSTANT)
    Q_PROPERTY(bool nameBold READ turn NOTIFY changed)
    Q_PROPERTY(int nameSpacing READ name_spacing NOTIFY changed)
    Q_PROPERTY(int levelFontSize READ level_font_size NOTIFY changed)
public:
    player_Icon(QPointF anchor, QObject* parent = nullptr) : ui::Node(parent), anchor_(anchor) {}

    // level_name: the level text, then the name.
    void init(bool host, const QString& id, const std::pair<QString, QString>& level_name);
    bool is_host() const { return host_; }
    QString id() const { return id_; }
    QString name() const { return name_; }
    QString level() const { return level_; }
    bool turn() const { return turn_; }
    void set_turn(bool t);
    QPointF anchor() const { return anchor_; }
    double anchor_x() const { return anchor_.x(); }
    double anchor_y() const { return anchor_.y(); }

    // Name and level in (1, 1, 1, 0.5); the name of the seat to act in (0, 1, 1, 1), bold, tight.
    QColor name_color() const { return turn_ ? QColor::fromRgbF(0, 1, 1, 1) : QColor::fromRgbF(1, 1, 1, 0.5); }
    QColor level_color() const { return QColor::fromRgbF(1, 1, 1, 0.5); }
    int name_spacing() const { return turn_ ? -5 : 0; }
    // 10, or 11 for a level that starts with a digit in a right-to-left language.
    int level_font_size() const { return rtl_ && !level_.isEmpty() && level_[0].isDigit() ? 11 : 10; }
    void set_rtl(bool rtl);
    // Flies to `target` (its anchored position) at `speed` units a second; step() moves it a frame.
    float speed = 500;
    bool anim = false;
    QPointF target;
    void fly_to(QPointF t);
    void step(double dt);

signals:
    void changed();

private:
    bool rtl_ = false;
    QPointF anchor_;
    bool host_ = false;
    bool turn_ = false;
    QString id_, name_, level_;
};

// What the table view draws: the 52 cards, the camera, the cloth, and the overlay (icons, hand
// counters, trump badge, crown, stop sign). The view reports its size; everything else flows from
// the controller.
class table_Canvas : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TableCanvas)
    QML_UNCREATABLE("owned by the table")
    Q_PROPERTY(QList<QObject*> cards READ cards CONSTANT)
    Q_PROPERTY(QList<QObject*> players READ players CONSTANT)
    Q_PROPERTY(QVector3D cardSize READ card_size CONSTANT)
    Q_PROPERTY(QVector3D cameraPosition READ camera_position NOTIFY cameraChanged)
    Q_PROPERTY(QQuaternion cameraRotation READ camera_rotation NOTIFY cameraChanged)
    Q_PROPERTY(double fieldOfView READ field_of_view NOTIFY cameraChanged)
    Q_PROPERTY(double clipNear READ clip_near NOTIFY cameraChanged)
    Q_PROPERTY(double clipFar READ clip_far NOTIFY cameraChanged)
    Q_PROPERTY(QVector3D clothPosition READ cloth_position CONSTANT)
    Q_PROPERTY(QVector3D clothSize READ cloth_size CONSTANT)
    Q_PROPERTY(QVariantList rails READ rails CONSTANT)
    Q_PROPERTY(QImage feltImage READ felt_image NOTIFY feltChanged)
    Q_PROPERTY(QString woodSource READ wood_source NOTIFY themeChanged)
    Q_PROPERTY(QImage backImage READ back_image NOTIFY themeChanged)
    Q_PROPERTY(int quality READ quality NOTIFY qualityChanged)
    Q_PROPERTY(QString facePictures READ face_pictures NOTIFY facePicturesChanged)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast_0 READ txt_dast_0 CONSTANT)
    Q_PROPERTY(kestrelo::ui::Text* txt_dast_1 READ txt_dast_1 CONSTANT)
    Q_PROPERTY(int counterFontSize READ counter_font_size NOTIFY counterFontSizeChanged)
    Q_PROPERTY(kestrelo::ui::Image* hokmSuit READ hokm_suit CONSTANT)
    Q_PROPERTY(kestrelo::ui::Image* crown READ crown CONSTANT)
    Q_PROPERTY(int crownSlot READ crown_slot NOTIFY crownSlotChanged)
    Q_PROPERTY(kestrelo::ui::Node* stop_GO READ stop_go CONSTANT)
    Q_PROPERTY(QObject* hud READ hud NOTIFY hudChanged)
public:
    enum class Quality : int { plain = 0, fine = 1 };

    explicit table_Canvas(QObject* parent = nullptr);
    ~table_Canvas() override;

    QList<QObject*> cards() const { return cards_; }
    void set_cards(QList<QObject*> c) { cards_ = std::move(c); }
    QList<QObject*> players() const { return players_; }
    void set_players(QList<QObject*> p) { players_ = std::move(p); }
    QVector3D card_size() const;

    engine::Camera& camera() { return camera_; }
    void camera_changed() { emit cameraChanged(); }
    QVector3D camera_position() const { return camera_.render_view().position; }
    QQuaternion camera_rotation() const { return camera_.render_view().rotation; }
    double field_of_view() const { return camera_.field_of_view(); }
    double clip_near() const { return camera_.near_plane(); }
    double clip_far() const { return camera_.far_plane(); }
    // The view's size in canvas units, as pointer events report positions.
    Q_INVOKABLE void set_viewport(double width, double height);
    // The view's size in the window's device pixels: it chooses the size of the face pictures.
    Q_INVOKABLE void set_pixels(double width, double height);
    // Where the face pictures are ("qrc:/images/" then N.png): half-size pictures while the cards
    // show smaller than those, full-size ones otherwise.
    QString face_pictures() const;
    bool small_faces() const { return small_faces_; }
    // The view's pointer over the table, in the same units as set_viewport: phase 0 press, 1 move,
    // 2 release, 3 cancel (the window took the pointer away: the held card goes back to the hand,
    // as if released where it was pressed).
    Q_INVOKABLE void pointer(int phase, double x, double y);
    std::function<void(int phase, float x, float y)> on_pointer;

    // The table in the render frame: the felt (its size is x by z), the centre cloth and the
    // rail's four pieces (each a map of position and size).
    QVector3D cloth_position() const;
    QVector3D cloth_size() const;
    QVector3D zamin_position() const;
    double zamin_size() const;
    QVariantList rails() const;
    QString wood_source() const { return wood_; }
    // The table's look from packaged pictures ("qrc:/images/...png"): the felt, the centre cloth,
    // the card back and the rail's wood.
    void set_theme(const QString& cloth, const QString& zamin, const QString& back, const QString& wood);
    // The theme's pictures. Each replaces, and so releases, the one it shows instead: the felt's
    // tile with the table units one tile covers, the centre cloth (a null picture hides the plane
    // and lets its texture go), the back of every card.
    QImage cloth_image() const { return cloth_; }
    double cloth_tile() const { return cloth_tile_; }
    QImage zamin_image() const;
    bool zamin_shown() const { return !zamin_.isNull() || !zamin_tile_.isNull(); }
    QImage back_image() const { return back_; }
    // What the view draws on the felt: the cloth's tile over the whole felt with the centre cloth
    // on it, one opaque picture made again whenever either changes. A theme sets both in one go:
    // the felt is made once, after the last change, on a worker thread (a frame's worth of
    // painting), and the view hears of it when it is ready. Read before then, it waits for it.
    QImage felt_image() const;
    // Waits for a felt being made and hands it over now, as its arrival would (tests, shutdown).
    void finish_felt();
    void set_cloth(const QImage& tile, double units);
    void set_zamin(const QImage& picture);
    // The centre cloth as `make` draws it from a theme's tile, drawn with the felt on the worker.
    void set_zamin_tile(const QImage& tile, std::function<QImage(const QImage&)> make);
    void set_back(const QImage& picture);

    int quality() const { return static_cast<int>(quality_); }
    void set_quality(Quality q);

    ui::Text* txt_dast_0() { return &txt_dast_0_; }
    ui::Text* txt_dast_1() { return &txt_dast_1_; }
    int counter_font_size() const { return counter_font_size_; }
    void set_counter_font_size(int s);
    ui::Image* hokm_suit() { return &hokm_suit_; }
    ui::Image* crown() { return &crown_; }
    // The icon slot the crown sits on (the hakem's).
    int crown_slot() const { return crown_slot_; }
    void set_crown_slot(int slot);
    ui::Node* stop_go() { return &stop_go_; }
    // The heads-up display's controllers (timer, crown, trump panel, end panel, ...), for the view.
    QObject* hud() const { return hud_; }
    void set_hud(QObject* h) {
        hud_ = h;
        emit hudChanged();
    }

signals:
    void hudChanged();
    void cameraChanged();
    void themeChanged();
    void feltChanged();
    void qualityChanged();
    void facePicturesChanged();
    void counterFontSizeChanged();
    void crownSlotChanged();

private:
public:
    struct Felt_job;  // a felt being made on a worker; shared with it, so either may go first

private:
    QList<QObject*> cards_, players_;
    engine::Camera camera_;
    QImage cloth_, back_, zamin_tile_;
    mutable QImage zamin_;
    std::function<QImage(const QImage&)> zamin_make_;
    mutable QImage felt_;
    bool felt_due_ = false;
    mutable std::shared_ptr<Felt_job> felt_job_;
    void felt_stale();
    void start_felt();
    void felt_made(const std::shared_ptr<Felt_job>& job);
    double cloth_tile_ = 7;
    QString wood_;
    Quality quality_ = Quality::plain;
    bool small_faces_ = false;
    ui::Text txt_dast_0_, txt_dast_1_;
    int counter_font_size_ = 16;
    ui::Image hokm_suit_, crown_;
    int crown_slot_ = -1;
    ui::Node stop_go_;
    QObject* hud_ = nullptr;
    QPointF pressed_at_;
};

// The render quality a machine can afford: plain (no antialiasing, no shadows) when the renderer is
// software and the machine has few cores, else fine. `setting` is the stored choice: "plain",
// "fine", or anything else for the automatic one.
// Whether half-size face pictures (140 by 196) show a card as sharply as full-size ones in a view
// of this many device pixels: a card of the hand is at most about a quarter of the view's shorter
// side tall.
bool small_faces_for(double width, double height);

table_Canvas::Quality choose_quality(const QString& setting, bool software_renderer, int cores);
// Whether the OpenGL renderer this process gets is a software one (llvmpipe, softpipe, SwiftShader).
bool software_renderer();

}  // namespace kestrelo

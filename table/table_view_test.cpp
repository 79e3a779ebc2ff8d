#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QPolygonF>
#include <QTest>
#include <iostream>
#include <map>
#include <QtQuick3D/qquick3dobject.h>

#include "card_touch.h"
#include "flow_fixture.h"
#include "geometry.h"
#include "hokm/cards.h"
#include "table_fixture.h"

Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_TablePlugin)

namespace kestrelo {
namespace {

// The table view built offscreen on a real controller: no QML warning, 52 card nodes bound to
// their card objects, and the camera taken from the controller's camera model.
TEST(TableView, CardNodesExistAndFollowTheirModels) {
    testing::TableFixture f;
    QQmlEngine engine;
    QList<QQmlError> warnings;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& w) { warnings += w; });
    QQmlComponent component(&engine, f.table.canvas().view());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(
        component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&f.table.canvas())}}));
    ASSERT_NE(view, nullptr);

    auto* repeater = view->findChild<QObject*>("cards");
    ASSERT_NE(repeater, nullptr);
    ASSERT_EQ(repeater->property("count").toInt(), 52);
    const auto node = [&](int i) {
        QQuick3DObject* n = nullptr;
        QMetaObject::invokeMethod(repeater, "objectAt", Q_RETURN_ARG(QQuick3DObject*, n), Q_ARG(int, i));
        return n;
    };
    for (int i = 0; i < 52; ++i) {
        QQuick3DObject* n = node(i);
        ASSERT_NE(n, nullptr) << i;
        EXPECT_EQ(n->objectName(), QStringLiteral("card_%1").arg(i));
        EXPECT_EQ(n->property("position").value<QVector3D>(), f.card(i).render_position());
        EXPECT_FALSE(n->property("visible").toBool());
    }

    // A card the table moves, shows and gives a face: its node follows.
    drag& c = f.card(7);
    c.set_face(14);
    c.set_active(true);
    c.set_pose({3, 1, 12}, {90, 0, 30});
    f.run(1.0 / 30);
    QQuick3DObject* n = node(7);
    EXPECT_EQ(n->property("position").value<QVector3D>(), QVector3D(3, 1, -12));  // the render frame's mirror
    EXPECT_EQ(n->property("rotation").value<QQuaternion>(), c.render_rotation());
    EXPECT_TRUE(n->property("visible").toBool());
    EXPECT_EQ(n->property("modelData").value<QObject*>(), &c);

    auto* camera = view->findChild<QObject*>("table_camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->property("position").value<QVector3D>(), f.table.canvas().camera_position());
    EXPECT_FLOAT_EQ(camera->property("fieldOfView").toFloat(), static_cast<float>(f.table.canvas().field_of_view()));
    for (const auto& w : warnings) ADD_FAILURE() << w.toString().toStdString();
}

// The heads-up display's views bind to their controllers: the timer's text, the trump panel's
// choices (4 and 5 absent, dimmed no-trump choices), the crown and the end panel.
TEST(TableView, HeadsUpDisplayViewsBindToTheirControllers) {
    testing::FlowFixture f;
    QQmlEngine engine;
    QList<QQmlError> warnings;
    engine.setOutputWarningsToStandardError(false);
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& w) { warnings += w; });
    QQmlComponent component(&engine, f.table.canvas().view());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{"controller", QVariant::fromValue<QObject*>(&f.table.canvas())}, {"width", 720}, {"height", 1280}}));
    ASSERT_NE(view, nullptr);
    // Repeaters' items are found through the visual tree.
    std::function<QObject*(QQuickItem*, const QString&)> find = [&](QQuickItem* at, const QString& name) -> QObject* {
        if (at->objectName() == name) return at;
        for (QQuickItem* c : at->childItems())
            if (QObject* o = find(c, name)) return o;
        return nullptr;
    };
    const auto item = [&](const char* name) -> QObject* {
        QObject* o = find(qobject_cast<QQuickItem*>(view.get()), QString::fromLatin1(name));
        EXPECT_NE(o, nullptr) << name;
        static QObject none;
        return o ? o : &none;
    };
    for (const char* name : {"turn_timer", "trump_panel", "end_game", "crown"})
        EXPECT_FALSE(item(name)->property("visible").toBool()) << name;

    f.start_game();
    EXPECT_TRUE(item("turn_timer")->property("visible").toBool());
    f.run(0.1);
    EXPECT_EQ(item("turn_timer_text")->property("text").toString(), f.hud().timer()->text());
    f.run(1.5);
    EXPECT_TRUE(item("crown")->property("visible").toBool());

    std::vector<int> touched;
    f.hud().suits()->init(&f.core(), [&](int s) { touched.push_back(s); });
    f.hud().suits()->set_active(true, false);
    f.core().time = true;
    EXPECT_TRUE(item("trump_panel")->property("visible").toBool());
    EXPECT_EQ(item("suit2")->property("source").toString(), "qrc:/images/suit2.png");
    EXPECT_NEAR(item("suit7")->property("opacity").toDouble(), 0.295, 1e-3);
    EXPECT_EQ(find(qobject_cast<QQuickItem*>(view.get()), "suit4"), nullptr);  // no place for 4 and 5

    f.core().players_Id = {"u_me", "u_b", "u_c", "u_a"};
    f.hud().end_game()->show(true, 100, 30, true, {"Ava", "Bahar", "Cyrus", "Ali"}, 3, 3, 1, 0, 0, 0, 0, "u_me,u_c",
                             "");
    EXPECT_TRUE(item("end_game")->property("visible").toBool());
    EXPECT_TRUE(item("btn_ok")->property("visible").toBool());
    EXPECT_TRUE(item("img_chip")->property("visible").toBool());
    for (const auto& w : warnings) ADD_FAILURE() << w.toString().toStdString();
}

// The table view in a window as the program shows it: a canvas of at least 720 by 1280 units
// scaled to fit the window (405 by 720 by default), and the mouse driven on the window itself.
struct WindowedTable {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    explicit WindowedTable(table_Canvas& canvas, QSize size = {405, 720}) {
        window.resize(size);
        const double scale = std::min(size.width() / 720.0, size.height() / 1280.0);
        const QSizeF units(size.width() / scale, size.height() / scale);
        auto* scaled = new QQuickItem(window.contentItem());
        scaled->setSize(units);
        scaled->setTransformOrigin(QQuickItem::TopLeft);
        scaled->setScale(scale);
        QQmlComponent component(&engine, canvas.view());
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        view.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&canvas)}})));
        view->setParentItem(scaled);
        view->setSize(units);
        window.show();
    }
    // The render thread may still be preparing a frame of the 3-D scene: hiding the window waits for
    // it, so the view is not destroyed under it.
    ~WindowedTable() {
        window.hide();
        view.reset();
    }
    // A point of the canvas (the camera's pixels), in the window.
    QPointF at_f(QPointF canvas_point) const { return view->mapToScene(canvas_point); }
    QPoint at(QPointF canvas_point) const { return at_f(canvas_point).toPoint(); }
    QPointF at_f(const engine::Camera& cam, QVector3D world) const {
        const QVector3D p = cam.world_to_screen(world);
        return at_f(QPointF(p.x(), p.y()));
    }
    QPoint at(const engine::Camera& cam, QVector3D world) const { return at_f(cam, world).toPoint(); }
    // Repeaters' items are found through the visual tree.
    static QQuickItem* find(QQuickItem* at, const QString& name) {
        if (at->objectName() == name) return at;
        for (QQuickItem* c : at->childItems())
            if (QQuickItem* o = find(c, name)) return o;
        return nullptr;
    }
    QPoint centre_of(const char* name) const {
        QQuickItem* item = find(view.get(), QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        if (!item) return {};
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void press(QPoint p) { QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(&window, p); }
    void release(QPoint p) { QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, p); }
    void click(QPoint p) {
        press(p);
        release(p);
    }
};

// A seated user's turn with a hand of thirteen (hearts trump), laid out and playable, his clock running.
void my_turn(testing::FlowFixture& f) {
    f.my_turn();
    f.core().time = true;
}

// The card of the fan drawn over the others.
int rightmost(testing::FlowFixture& f) {
    int best = -1;
    for (const auto& list : f.table.dast_Man)
        for (int o : list)
            if (best < 0 || f.card(o).chidan_Position_Index > f.card(best).chidan_Position_Index) best = o;
    return best;
}

// Where each card of the hand shows, found as a painter would: every card's outline projected to the
// view as a quadrilateral, the nearest one drawn at each pixel (depth interpolated across the face as
// perspective does: its reciprocal is linear on the screen). The centre of a card's visible part is its
// pixel farthest from anything else.
struct VisibleParts {
    int step = 2;  // pixels of the view between samples
    std::map<int, QPointF> centre;  // card object -> the centre of what shows of it

    VisibleParts(const engine::Camera& cam, const std::vector<const drag*>& cards) {
        struct Quad {
            int object;
            QPolygonF outline;
            QVector3D plane;  // 1/depth = a x + b y + c
        };
        std::vector<Quad> quads;
        QRectF box;
        for (const drag* c : cards) {
            const QVector3D h = geometry::card_size / 2;
            QPolygonF poly;
            QVector3D s[4];
            const QVector2D corners[4] = {{-h.x(), -h.y()}, {h.x(), -h.y()}, {h.x(), h.y()}, {-h.x(), h.y()}};
            for (int i = 0; i < 4; ++i) {
                s[i] = cam.world_to_screen(c->position() + c->rotation().rotatedVector({corners[i].x(), corners[i].y(), 0}));
                poly << QPointF(s[i].x(), s[i].y());
            }
            // Solve a x + b y + c = 1/z through three corners.
            const float rows[9] = {s[0].x(), s[0].y(), 1, s[1].x(), s[1].y(), 1, s[2].x(), s[2].y(), 1};
            QGenericMatrix<3, 3, float> a(rows);
            bool ok = false;
            const QMatrix4x4 inv = QMatrix4x4(a).inverted(&ok);
            const QVector4D k = inv.map(QVector4D(1 / s[0].z(), 1 / s[1].z(), 1 / s[2].z(), 0));
            quads.push_back({c->index(), poly, {k.x(), k.y(), k.z()}});
            box = box.united(poly.boundingRect());
        }
        box = box.intersected(QRectF(0, 0, cam.width(), cam.height()));
        const int w = static_cast<int>(box.width()) / step + 1, hgt = static_cast<int>(box.height()) / step + 1;
        std::vector<int> owner(static_cast<std::size_t>(w * hgt), -1);
        for (int j = 0; j < hgt; ++j)
            for (int i = 0; i < w; ++i) {
                const QPointF p(box.left() + i * step, box.top() + j * step);
                float best = 0;
                for (const Quad& q : quads) {
                    if (!q.outline.containsPoint(p, Qt::OddEvenFill)) continue;
                    const float inv_depth = q.plane.x() * static_cast<float>(p.x()) + q.plane.y() * static_cast<float>(p.y()) + q.plane.z();
                    if (inv_depth > best) {
                        best = inv_depth;
                        owner[static_cast<std::size_t>(j * w + i)] = q.object;
                    }
                }
            }
        // Distance (in samples, 8-connected) from each sample to one of another owner; the farthest wins.
        std::vector<int> dist(owner.size(), 0);
        const auto at = [&](int i, int j) -> int& { return dist[static_cast<std::size_t>(j * w + i)]; };
        const auto own = [&](int i, int j) { return i < 0 || j < 0 || i >= w || j >= hgt ? -2 : owner[static_cast<std::size_t>(j * w + i)]; };
        for (int j = 0; j < hgt; ++j)
            for (int i = 0; i < w; ++i) {
                if (own(i, j) < 0) continue;
                int d = 1 << 20;
                for (auto [di, dj] : {std::pair{-1, 0}, {0, -1}, {-1, -1}, {1, -1}})
                    d = std::min(d, own(i + di, j + dj) == own(i, j) ? at(i + di, j + dj) + 1 : 1);
                at(i, j) = d;
            }
        std::map<int, int> best;
        for (int j = hgt - 1; j >= 0; --j)
            for (int i = w - 1; i >= 0; --i) {
                if (own(i, j) < 0) continue;
                int d = at(i, j);
                for (auto [di, dj] : {std::pair{1, 0}, {0, 1}, {1, 1}, {-1, 1}})
                    d = std::min(d, own(i + di, j + dj) == own(i, j) ? at(i + di, j + dj) + 1 : 1);
                at(i, j) = d;
                if (d > best[own(i, j)]) {
                    best[own(i, j)] = d;
                    centre[own(i, j)] = QPointF(box.left() + i * step, box.top() + j * step);
                }
            }
    }
};

// A hand of `n` cards (hearts trump) laid out and playable at the user's turn: the first n of the
// thirteen dealt, the others gone as if played.
void my_turn_with(testing::FlowFixture& f, int n) {
    my_turn(f);
    for (int i = n; i < 13; ++i) {
        drag& c = f.card(i);
        c.set_layer(engine::Layer::cards);
        c.set_active(false);
        c.state = card_Status::lock_;
        c.set_collider(false);
    }
    f.table.trick_0 = 13 - n;
    f.table.dast_Man_Tafkik_Sort2();
    f.table.chidan_Dast_Man_Moratab(true);
    f.table.set_dast_play();
}

// What the player presses is what he gets: for every hand from 1 to 13 cards, in a portrait and
// a wide window, a press at the centre of each card's visible part takes that card, and a press on
// the cloth takes none.
TEST(TableViewMouse, APressTakesTheCardShownUnderIt) {
    for (const QSize size : {QSize(405, 720), QSize(1280, 720)}) {
        for (int n = 1; n <= 13; ++n) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " + std::to_string(n) + " cards");
            testing::FlowFixture f;
            my_turn_with(f, n);
            WindowedTable w(f.table.canvas(), size);
            const engine::Camera& cam = f.table.camera();
            std::vector<const drag*> hand;
            for (const auto& list : f.table.dast_Man)
                for (int o : list) hand.push_back(&f.card(o));
            ASSERT_EQ(hand.size(), static_cast<std::size_t>(n));
            const VisibleParts parts(cam, hand);
            ASSERT_EQ(parts.centre.size(), hand.size());
            for (const auto& [object, centre] : parts.centre) {
                const QPoint p = w.at(centre);
                w.press(p);
                EXPECT_EQ(f.table.touches().pressed(), &f.card(object)) << "card " << object << " at " << centre.x() << "," << centre.y();
                w.release(p);
                EXPECT_TRUE(f.sent("card").empty());
                f.run(0.5);  // back in its place
            }
            w.press(w.at(cam, {-4, 0, 26}));
            EXPECT_EQ(f.table.touches().pressed(), nullptr);
            w.release(w.at(cam, {-4, 0, 26}));
        }
    }
}

// Every part of the table lies inside the window, in portrait and wide windows: the icons, the
// counters, the timer, the trump badge, the own-turn plate, the trump panel, the end panel and its
// OK; every card of a trick and every won trick's pile; and a card on the table is drawn big enough
// to read.
TEST(TableViewLayout, EveryPartOfTheTableLiesInsideTheWindow) {
    for (const QSize size : {QSize(405, 720), QSize(720, 1280), QSize(1280, 720), QSize(1920, 1080)}) {
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        testing::FlowFixture f;
        my_turn(f);
        f.table.turn_show(0);
        f.table.hokm_badge_show(1);
        WindowedTable w(f.table.canvas(), size);
        f.run(0.1);
        const QRectF win(QPointF(0, 0), QSizeF(size));
        const auto inside = [&](const char* name) {
            QQuickItem* item = WindowedTable::find(w.view.get(), QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->isVisible()) << at << " " << name;
            // With what is shown hanging off it (an icon's name plate).
            std::function<QRectF(QQuickItem*)> drawn = [&](QQuickItem* i) {
                QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
                for (QQuickItem* c : i->childItems())
                    if (c->isVisible()) r = r.united(drawn(c));
                return r;
            };
            const QRectF r = drawn(item);
            EXPECT_TRUE(win.contains(r)) << at << " " << name << " at " << r.x() << "," << r.y() << " " << r.width() << "x"
                                         << r.height();
        };
        for (const char* name : {"player_1", "player_2", "player_3", "hand_counters", "trump_badge", "turn_timer", "own_turn"})
            inside(name);
        f.hud().suits()->set_active(true, true);
        f.run(0.1);
        inside("trump_panel");
        f.hud().suits()->set_active(false, false);
        f.core().players_Id = {"u_me", "u_b", "u_c", "u_a"};
        f.hud().end_game()->show(true, 100, 30, true, {"Ava", "Bahar", "Cyrus", "Ali"}, 3, 3, 1, 0, 0, 0, 0,
                                 "u_me,u_c", "");
        f.run(0.1);
        inside("end_game");
        inside("btn_ok");

        // The cards: a trick's four throws land around the middle of the cloth; seven piles a side.
        const engine::Camera& cam = f.table.camera();
        const auto card_inside = [&](QVector3D centre, QVector3D euler, const std::string& what) {
            const QQuaternion r = engine::rotation_from_euler(euler);
            const QVector3D h = geometry::card_size / 2;
            for (const QVector2D k : {QVector2D(-1, -1), QVector2D(1, -1), QVector2D(1, 1), QVector2D(-1, 1)}) {
                const QPointF p = w.at_f(cam, centre + r.rotatedVector({k.x() * h.x(), k.y() * h.y(), 0}));
                EXPECT_TRUE(win.contains(p)) << at << " " << what << " corner at " << p.x() << "," << p.y();
            }
        };
        for (const QVector3D spot : {QVector3D(0, 0, 2), QVector3D(8, 0, 9), QVector3D(0, 0, 16), QVector3D(-8, 0, 9)})
            card_inside(spot, {90, 0, 0}, "trick card");
        for (int t = 1; t <= 7; ++t) {
            card_inside(geometry::pile_02(t), geometry::pile_02_rotation, "pile 02/" + std::to_string(t));
            card_inside(geometry::pile_13(t), geometry::pile_13_rotation, "pile 13/" + std::to_string(t));
        }
        // A card lying in the middle of the trick, in the window's pixels: long side and short side.
        const QPointF top = w.at_f(cam, {0, 0, 9 + geometry::card_size.y() / 2});
        const QPointF bottom = w.at_f(cam, {0, 0, 9 - geometry::card_size.y() / 2});
        const QPointF left = w.at_f(cam, {-geometry::card_size.x() / 2, 0, 9});
        const QPointF right = w.at_f(cam, {geometry::card_size.x() / 2, 0, 9});
        const double tall = bottom.y() - top.y(), wide = right.x() - left.x();
        std::cout << at << ": a trick card is drawn " << wide << " x " << tall << " pixels\n";
        // At the phone's smallest window 45 by 43; its corner index, big at both ends, is what reads.
        EXPECT_GE(wide, 45) << at;
        EXPECT_GE(tall, 42) << at;
    }
}

// The mouse on the window: a press on a card of the hand, a drag onto the cloth and the release
// send that card, once; the camera sees the view at the canvas's size, whatever the window's.
TEST(TableViewMouse, ACardDraggedOntoTheClothIsPlayedOnce) {
    testing::FlowFixture f;
    my_turn(f);
    WindowedTable w(f.table.canvas());
    const engine::Camera& cam = f.table.camera();
    EXPECT_EQ(cam.width(), 720);
    EXPECT_EQ(cam.height(), 1280);

    const int target = rightmost(f);
    const int code = f.card(target).natural_code();
    const QPoint from = w.at(cam, f.card(target).position());
    w.press(from);
    ASSERT_EQ(f.table.touches().pressed(), &f.card(target));
    EXPECT_TRUE(f.core().uniq_touch);
    f.run(0.2);
    const QPoint to = w.at(cam, {0, 0, 8});
    w.move((from + to) / 2);
    w.move(to);
    EXPECT_TRUE(f.sent("card").empty());  // nothing before the release
    w.release(to);
    const auto sent = f.sent("card");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["card"], hokm::ordering_code(code, f.table.hokm));
    EXPECT_FALSE(f.core().uniq_touch);
    EXPECT_EQ(f.object_of(code), -1);

    // The hand is locked after the play: another drag sends nothing more.
    const int other = rightmost(f);
    w.press(w.at(cam, f.card(other).position()));
    w.move(to);
    w.release(to);
    EXPECT_EQ(f.sent("card").size(), 1u);
    EXPECT_EQ(f.card(other).layer(), engine::Layer::hand);
}

// A drag the window takes away (the mouse grab is lost) puts the card back in the hand and sends
// nothing; the next press is accepted again.
TEST(TableViewMouse, ACancelledDragReturnsTheCard) {
    testing::FlowFixture f;
    my_turn(f);
    WindowedTable w(f.table.canvas());
    const engine::Camera& cam = f.table.camera();
    const int target = rightmost(f);
    w.press(w.at(cam, f.card(target).position()));
    w.move(w.at(cam, {0, 0, 8}));
    ASSERT_NE(w.window.mouseGrabberItem(), nullptr);
    w.window.mouseGrabberItem()->ungrabMouse();
    EXPECT_FALSE(f.core().uniq_touch);
    EXPECT_EQ(f.card(target).drag_State, card_Drag_State::none);
    EXPECT_EQ(f.card(target).animation_State, card_Animation_State::bargasht_be_dast);
    w.release(w.at(cam, {0, 0, 8}));
    EXPECT_TRUE(f.sent("card").empty());
    f.run(1);
    w.press(w.at(cam, f.card(target).position()));
    EXPECT_EQ(f.table.touches().pressed(), &f.card(target));
}

// The heads-up display's panels lie over the table and take their own clicks, even over a card
// of the hand: a trump choice, the end panel's OK.
TEST(TableViewMouse, HeadsUpButtonsTakeTheirClicks) {
    testing::FlowFixture f;
    my_turn(f);
    WindowedTable w(f.table.canvas());
    std::vector<int> chosen;
    f.hud().suits()->init(&f.core(), [&](int s) { chosen.push_back(s); });
    f.hud().suits()->set_active(true, false);
    w.click(w.centre_of("suit2"));
    EXPECT_EQ(chosen, std::vector<int>{2});
    // Elsewhere on the panel a press goes nowhere, not to the table.
    w.click(w.centre_of("trump_panel") + QPoint(0, 60));
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(f.table.touches().pressed(), nullptr);
    f.hud().suits()->set_active(false, false);

    f.core().players_Id = {"u_me", "u_b", "u_c", "u_a"};
    f.hud().end_game()->show(true, 100, 30, true, {"Ava", "Bahar", "Cyrus", "Ali"}, 3, 3, 1, 0, 0, 0, 0, "u_me,u_c",
                             "");
    ASSERT_TRUE(f.hud().end_game()->active());
    // Over the hand the shade takes presses: no card is picked under the panel.
    w.click(w.at(f.table.camera(), f.card(rightmost(f)).position()));
    EXPECT_EQ(f.table.touches().pressed(), nullptr);
    EXPECT_FALSE(f.core().uniq_touch);
    w.click(w.centre_of("btn_ok"));
    EXPECT_FALSE(f.hud().end_game()->active());
    EXPECT_TRUE(f.sent("card").empty());
}

// The cutter clicks a card of the spread deck: the cut at that card's place is sent.
TEST(TableViewMouse, TheCutterCutsWithAClick) {
    testing::FlowFixture f;
    f.hakem_seat = 2;  // the user cuts
    f.start_game();
    ASSERT_TRUE(f.core().time);
    WindowedTable w(f.table.canvas());
    // Three cards of the spread deck, face down on the cloth, as the spread leaves them for the cutter.
    for (int k : {19, 20, 21}) {
        drag& c = f.card(k);
        c.set_pose({static_cast<float>(k - 20) * 8, geometry::card_size.z() / 2, 10}, {-90, 0, 0});
        c.set_active(true);
        c.set_collider(true);
        c.state = card_Status::cope;
        c.rank = k;
    }
    w.click(w.at(f.table.camera(), f.card(20).position()));
    const auto sent = f.sent("cope");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["num"], 20);
}

// Drawn on a display (the test script's Xvfb, run with a device pixel ratio of 2): every card of
// the hand is drawn where the table camera puts it, whatever the window's shape, so the mouse
// picks the card the user sees under it.
TEST(TableViewDrawn, TheMousePicksTheCardDrawnUnderIt) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "the 3-D view draws only on a display";
    for (const QSize size : {QSize(405, 720), QSize(600, 720)}) {
        SCOPED_TRACE(size.width());
        testing::FlowFixture f;
        my_turn(f);
        WindowedTable w(f.table.canvas(), size);
        f.run(1.0 / 30);
        ASSERT_FALSE(w.window.grabWindow().isNull());  // one frame drawn, the 3-D view synchronised
        auto* view3d = WindowedTable::find(w.view.get(), "table_3d");
        auto* repeater = w.view->findChild<QObject*>("cards");
        ASSERT_NE(view3d, nullptr);
        ASSERT_NE(repeater, nullptr);
        const engine::Camera& cam = f.table.camera();
        std::vector<int> hand;
        for (const auto& list : f.table.dast_Man) hand.insert(hand.end(), list.begin(), list.end());
        ASSERT_EQ(hand.size(), 13u);
        for (int o : hand) {
            QQuick3DObject* node = nullptr;
            QMetaObject::invokeMethod(repeater, "objectAt", Q_RETURN_ARG(QQuick3DObject*, node), Q_ARG(int, o));
            ASSERT_NE(node, nullptr);
            QVector3D drawn;
            QMetaObject::invokeMethod(view3d, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, drawn),
                                      Q_ARG(QVector3D, node->property("scenePosition").value<QVector3D>()));
            const QPointF on_window = view3d->mapToScene(QPointF(drawn.x(), drawn.y()));
            const QPointF expected = w.at_f(cam, f.card(o).position());
            EXPECT_NEAR(on_window.x(), expected.x(), 0.5) << o;
            EXPECT_NEAR(on_window.y(), expected.y(), 0.5) << o;
        }
        const int target = rightmost(f);
        w.press(w.at(cam, f.card(target).position()));
        EXPECT_EQ(f.table.touches().pressed(), &f.card(target));
        w.release(w.at(cam, f.card(target).position()));
    }
}

// Drawn on a display: where the camera model says a card of the hand shows, the picture does show
// it. Each card in turn is turned over where it lies (its back, red, to the camera; its outline the
// same), and the centre of its visible part must turn red; for hands of 13 and 6 in a portrait
// window and of 10 in a wide one. The press there takes that card.
TEST(TableViewDrawn, EachCardShowsWhereAPressTakesIt) {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "the 3-D view draws only on a display";
    for (const auto& [size, n] : {std::pair{QSize(405, 720), 13}, {QSize(405, 720), 6}, {QSize(1280, 720), 10}}) {
        {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", " + std::to_string(n));
            testing::FlowFixture f;
            my_turn_with(f, n);
            WindowedTable w(f.table.canvas(), size);
            const auto grab = [&] {
                f.run(1.0 / 30);
                return w.window.grabWindow().convertToFormat(QImage::Format_RGB32);
            };
            // Shown on the screen first: a window not yet exposed is grabbed at one pixel a unit.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
            (void)grab();
            const QImage base = grab();
            std::vector<const drag*> hand;
            for (const auto& list : f.table.dast_Man)
                for (int o : list) hand.push_back(&f.card(o));
            const VisibleParts parts(f.table.camera(), hand);
            for (const auto& [object, centre] : parts.centre) {
                drag& c = f.card(object);
                const QQuaternion lying = c.rotation();
                c.set_rotation(lying * QQuaternion::fromAxisAndAngle(0, 1, 0, 180));
                const QImage turned = grab();
                c.set_rotation(lying);
                const QPointF p = w.at_f(centre) * turned.devicePixelRatio();
                int red = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const QPoint q(static_cast<int>(p.x()) + dx, static_cast<int>(p.y()) + dy);
                        const QRgb x = turned.pixel(q), was = base.pixel(q);
                        // Now the back's red or its gold stars, where the face was before.
                        const bool back = (qRed(x) > 80 && qRed(x) > 2 * qGreen(x)) ||
                                          (qRed(x) > 150 && qGreen(x) > 100 && qRed(x) - qBlue(x) > 80);
                        if (back && x != was) ++red;
                    }
                EXPECT_GE(red, 13) << "card " << object << " is not drawn on top at " << centre.x() << "," << centre.y();
                f.run(1.0 / 30);
                w.press(w.at(centre));
                EXPECT_EQ(f.table.touches().pressed(), &f.card(object));
                w.release(w.at(centre));
                f.run(0.5);
            }
        }
    }
}

}  // namespace
}  // namespace kestrelo

int main(int argc, char** argv) {
    // Without a display the views are built offscreen (the drawn checks skip).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

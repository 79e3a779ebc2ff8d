#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuick3D/qquick3dobject.h>

#include "flow_fixture.h"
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

}  // namespace
}  // namespace kestrelo

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuick3D/qquick3dobject.h>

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

}  // namespace
}  // namespace kestrelo

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

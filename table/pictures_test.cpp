// The table's own pictures and meshes: the felt composed from the theme's cloth and centre cloth,
// the card sides' rounded mesh, and the face pictures' size for a window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QVector2D>
#include <cmath>

#include "card_shape.h"
#include "felt_picture.h"
#include "table_canvas.h"

namespace kestrelo {
namespace {

QImage filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// The felt: opaque everywhere, the cloth's colour away from the centre cloth, the centre cloth's
// colour where the layout puts it (the picture's top is the near side, so y up is up the picture).
TEST(FeltPicture, PaintsTheCentreClothWhereTheLayoutPutsIt) {
    const QImage tile = filled(64, 64, QColor(20, 90, 40));
    QImage runner = filled(100, 100, Qt::transparent);
    {
        QPainter g(&runner);
        g.setBrush(QColor(200, 30, 30));
        g.setPen(Qt::NoPen);
        g.drawEllipse(QRectF(0, 0, 100, 100));
    }
    const Felt_layout layout{.felt = {90, 100}, .tile_units = 7, .runner_centre = {10, 20}, .runner_size = 30,
                             .pixels_per_unit = 2};
    const QImage felt = felt_picture(tile, runner, layout);
    ASSERT_EQ(felt.size(), QSize(180, 200));
    EXPECT_FALSE(felt.hasAlphaChannel());
    const auto at = [&](double ux, double uy) {  // table units from the felt's centre, y up
        return felt.pixelColor(static_cast<int>((45 + ux) * 2), static_cast<int>((50 - uy) * 2));
    };
    EXPECT_EQ(at(10, 20), QColor(200, 30, 30));
    EXPECT_EQ(at(10, 20 + 12), QColor(200, 30, 30));
    EXPECT_EQ(at(10, -20), QColor(20, 90, 40));   // mirrored: still cloth
    EXPECT_EQ(at(-40, 45), QColor(20, 90, 40));   // a corner
    EXPECT_EQ(at(10 + 14, 20 + 14), QColor(20, 90, 40));  // the runner picture's transparent corner

    // Without a centre cloth the felt is all cloth; without a tile there is nothing to draw.
    const QImage plain = felt_picture(tile, {}, layout);
    EXPECT_EQ(plain.pixelColor(static_cast<int>(55 * 2), static_cast<int>(30 * 2)), QColor(20, 90, 40));
    EXPECT_TRUE(felt_picture({}, runner, layout).isNull());
}

// The canvas makes its felt again whenever the cloth or the centre cloth changes, and a theme that
// sets both tells the view once.
TEST(FeltPicture, TheCanvasFollowsTheTheme) {
    table_Canvas canvas;
    QSignalSpy told(&canvas, &table_Canvas::feltChanged);
    EXPECT_TRUE(canvas.felt_image().isNull());
    canvas.set_cloth(filled(32, 32, QColor(20, 90, 40)), 23);
    const QImage first = canvas.felt_image();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(canvas.felt_image().cacheKey(), first.cacheKey());  // made once, not per read
    canvas.set_zamin(filled(64, 64, QColor(200, 30, 30)));
    const QImage with_runner = canvas.felt_image();
    EXPECT_NE(with_runner.cacheKey(), first.cacheKey());
    EXPECT_NE(with_runner, first);
    canvas.set_zamin({});
    EXPECT_EQ(canvas.felt_image(), first);
    told.clear();
    canvas.set_cloth(filled(32, 32, QColor(90, 20, 40)), 23);
    canvas.set_zamin(filled(64, 64, QColor(200, 30, 30)));
    EXPECT_EQ(told.count(), 0);
    QCoreApplication::processEvents();  // the felt is made on a worker...
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();  // ...and handed to the canvas by the event loop
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(canvas.felt_image().pixelColor(0, 0), QColor(90, 20, 40));

    // A centre cloth drawn from a tile on the worker gives the felt a centre cloth drawn at once does.
    const QImage made_at_once = canvas.felt_image();
    canvas.set_zamin_tile(filled(8, 8, QColor(200, 30, 30)), [](const QImage& t) { return t.scaled(64, 64); });
    QCoreApplication::processEvents();
    canvas.finish_felt();
    EXPECT_EQ(canvas.felt_image(), made_at_once);
    EXPECT_EQ(canvas.zamin_image().size(), QSize(64, 64));
}

// A felt made for pictures the canvas no longer shows never reaches it, and a canvas that goes
// while its felt is being made takes nothing with it (the sanitizers' build checks the latter).
TEST(FeltPicture, AFeltMadeTooLateIsDropped) {
    table_Canvas canvas;
    QSignalSpy told(&canvas, &table_Canvas::feltChanged);
    canvas.set_cloth(filled(32, 32, QColor(20, 90, 40)), 23);
    QCoreApplication::processEvents();  // its felt is on its way
    canvas.set_cloth(filled(32, 32, QColor(90, 20, 40)), 23);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(told.count(), 0);  // the first felt was made, and not wanted
    canvas.finish_felt();
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(canvas.felt_image().pixelColor(0, 0), QColor(90, 20, 40));

    {
        table_Canvas going;
        going.set_cloth(filled(512, 512, QColor(20, 90, 40)), 23);
        QCoreApplication::processEvents();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// The card side's mesh: inside the card, the corners cut round, every point's picture coordinate
// the point's place on the card, and a fan of triangles all facing the same way.
TEST(CardShape, CutsRoundCornersAndMapsThePictureOverTheCard) {
    card_Shape shape;
    shape.set_width(5.6);
    shape.set_height(7.84);
    shape.set_radius(0.4);
    shape.set_inset(0.02);
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const QByteArray data = shape.vertexData();
    ASSERT_EQ(shape.stride(), static_cast<int>(sizeof(Vertex)));
    const auto* v = reinterpret_cast<const Vertex*>(data.constData());
    const auto n = static_cast<std::size_t>(data.size()) / sizeof(Vertex);
    ASSERT_EQ(n, 1 + 4 * (card_Shape::segments_per_corner + 1));
    double nearest_corner = 1e9;
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_LE(std::abs(v[i].x), 2.8f - 0.02f + 1e-5f);
        EXPECT_LE(std::abs(v[i].y), 3.92f - 0.02f + 1e-5f);
        EXPECT_NEAR(v[i].u, v[i].x / 5.6f + 0.5f, 1e-6);
        EXPECT_NEAR(v[i].v, v[i].y / 7.84f + 0.5f, 1e-6);
        EXPECT_EQ(v[i].nz, 1.0f);
        nearest_corner = std::min<double>(nearest_corner, QVector2D(std::abs(v[i].x) - 2.78f, std::abs(v[i].y) - 3.90f).length());
    }
    // A quarter circle of radius r keeps its middle r(sqrt 2 - 1) from the square corner.
    EXPECT_GT(nearest_corner, 0.4 * (std::sqrt(2.0) - 1) * 0.95);

    const QByteArray idx = shape.indexData();
    const auto* t = reinterpret_cast<const quint16*>(idx.constData());
    const auto count = static_cast<std::size_t>(idx.size()) / sizeof(quint16);
    ASSERT_EQ(count % 3, 0u);
    for (std::size_t i = 0; i < count; i += 3) {
        ASSERT_LT(std::max({t[i], t[i + 1], t[i + 2]}), n);
        const Vertex &a = v[t[i]], &b = v[t[i + 1]], &c = v[t[i + 2]];
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GE(cross, 0) << "triangle " << i / 3 << " faces away";
    }
}

// Face pictures: half size while the cards show small, full size on a large or dense screen.
TEST(FacePictures, SizeFollowsTheViewsDevicePixels) {
    const struct {
        double w, h;
        bool small;
    } cases[] = {{405, 720, true}, {1280, 720, true}, {720, 1280, true}, {810, 1440, false}, {1920, 1080, false}};
    for (const auto& c : cases) EXPECT_EQ(small_faces_for(c.w, c.h), c.small) << c.w << "x" << c.h;

    table_Canvas canvas;
    EXPECT_EQ(canvas.face_pictures(), "qrc:/images/");
    canvas.set_pixels(405, 720);
    EXPECT_EQ(canvas.face_pictures(), "qrc:/images/small/");
    EXPECT_TRUE(QImage(canvas.face_pictures().mid(3) + "51.png").size() == QSize(140, 196));
    canvas.set_pixels(1620, 2880);
    EXPECT_EQ(canvas.face_pictures(), "qrc:/images/");
    EXPECT_TRUE(QImage(canvas.face_pictures().mid(3) + "51.png").size() == QSize(280, 392));
}

}  // namespace
}  // namespace kestrelo

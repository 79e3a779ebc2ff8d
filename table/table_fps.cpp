// Frame rate of the table view while the demonstration hand is played out, then while all 52 cards
// gather on the deck at once (the heaviest motion the table has). Renders as fast as the machine
// allows in a phone-sized window and prints frames per second and frame times for both phases.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" kestrelo_table_fps [seconds]
//   KESTRELO_RENDER_QUALITY=plain|fine chooses the render quality (default: automatic).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickView>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/core_fixture.h"
#include "demo_table.h"
#include "hokm_main.h"
#include "table_scene.h"

Q_IMPORT_QML_PLUGIN(Kestrelo_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrelo_TablePlugin)

using namespace kestrelo;

namespace {
struct Phase {
    const char* name;
    std::vector<double> frames;  // seconds each

    void print() const {
        if (frames.empty()) return;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double f : frames) total += f;
        const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
        std::printf("%-28s %6zu frames  %6.1f fps  frame ms: median %5.1f  p95 %5.1f  max %5.1f\n", name, frames.size(),
                    static_cast<double>(frames.size()) / total, at(0.5) * 1e3, at(0.95) * 1e3, sorted.back() * 1e3);
    }
};
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 100;

    testing::CoreFixture f;
    install_table_scene(f.scenes);
    f.core().init();
    demo_table::start(f.core());
    for (int i = 0; i < 30 && !f.core().game_current_class; ++i) f.loop.tick(1.0 / 30);
    auto* table = dynamic_cast<hokm__main*>(f.core().game_current_class);
    if (!table) return 1;

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(405, 720);
    view.setInitialProperties({{"controller", QVariant::fromValue<QObject*>(&table->canvas())}});
    view.setSource(table->canvas().view());
    if (view.status() != QQuickView::Ready) return 1;
    view.show();

    Phase hand{"hand played out", {}}, gather{"52 cards gathering at once", {}};
    QElapsedTimer clock, total;
    clock.start();
    total.start();
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        const double dt = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        clock.restart();
        int moving = 0;
        for (drag* c : table->card) moving += c->animation_State != card_Animation_State::none;
        // The first second loads textures and compiles shaders; it is not play.
        if (total.elapsed() > 1000) (moving >= 40 ? gather : hand).frames.push_back(dt);
        f.loop.tick(std::min(dt, 0.1));
        view.update();
        if (static_cast<double>(total.elapsed()) / 1e3 > seconds) QCoreApplication::quit();
    });
    app.exec();
    std::printf("render quality %s, %d cores, window 405x720\n", table->canvas().quality() == 1 ? "fine" : "plain",
                QThread::idealThreadCount());
    hand.print();
    gather.print();
    return 0;
}

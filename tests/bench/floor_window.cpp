// The floors the program's start-up, quit time, peak memory and frame rate are read against: the
// least a Qt Quick 3D window can do on this machine.
//
//   floor_window first-frame   a View3D with one lit cube: prints when its first frame is on screen,
//                              then quits at once (the harness times exec, that mark and the end)
//   floor_window boxes [SECONDS] [fine|plain]
//                              52 card-sized boxes circling over a cloth, 405x720, MSAA and a
//                              shadow-casting light when fine (the default): prints frames per second
//
// Marks go to stderr as "mark NAME MICROSECONDS_SINCE_EPOCH", as `kestrelo --time-marks` prints them.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

long long now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void mark(const char* name) { std::fprintf(stderr, "mark %s %lld\n", name, now_us()); }

void peak_memory() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::fprintf(stderr, "peak_rss_kib %ld\n", u.ru_maxrss);
}

const char* kFirstFrame = R"(
import QtQuick
import QtQuick3D
Window {
    width: 405; height: 720; visible: true; color: "black"
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment { clearColor: "#140d09"; backgroundMode: SceneEnvironment.Color }
        PerspectiveCamera { position: Qt.vector3d(0, 0, 300) }
        DirectionalLight { eulerRotation.x: -30 }
        Model { source: "#Cube"; eulerRotation: Qt.vector3d(30, 30, 0); materials: PrincipledMaterial { baseColor: "#c0a060" } }
    }
}
)";

const char* kBoxes = R"(
import QtQuick
import QtQuick3D
Window {
    id: w
    property bool fine: true
    width: 405; height: 720; visible: true; color: "black"
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment {
            clearColor: "#140d09"; backgroundMode: SceneEnvironment.Color
            antialiasingMode: w.fine ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.Medium
        }
        PerspectiveCamera { position: Qt.vector3d(0, 260, 260); eulerRotation.x: -45; clipFar: 1000 }
        DirectionalLight {
            eulerRotation: Qt.vector3d(-62, -18, 0); brightness: 0.85
            castsShadow: w.fine; shadowFactor: 35; shadowMapQuality: Light.ShadowMapQualityMedium; shadowMapFar: 300
        }
        Model {
            source: "#Rectangle"; eulerRotation.x: -90; scale: Qt.vector3d(4, 4, 1); receivesShadows: w.fine
            materials: PrincipledMaterial { baseColor: "#1d5c34"; roughness: 1 }
        }
        Node {
            id: ring
            NumberAnimation on eulerRotation.y { from: 0; to: 360; duration: 6000; loops: Animation.Infinite }
            Repeater3D {
                model: 52
                delegate: Model {
                    required property int index
                    source: "#Cube"
                    position: Qt.vector3d(120 * Math.cos(index / 52 * 6.283), 20 + (index % 4) * 6, 120 * Math.sin(index / 52 * 6.283))
                    scale: Qt.vector3d(0.25, 0.01, 0.35)
                    castsShadows: w.fine; receivesShadows: w.fine
                    materials: PrincipledMaterial { baseColor: "#f4f0e6"; roughness: 0.6 }
                }
            }
        }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    const bool boxes = argc > 1 && std::strcmp(argv[1], "boxes") == 0;
    const double seconds = boxes && argc > 2 ? std::atof(argv[2]) : 10;
    const bool fine = !(boxes && argc > 3 && std::strcmp(argv[3], "plain") == 0);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(boxes ? kBoxes : kFirstFrame);
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return 1;
    window->setProperty("fine", fine);

    int frames = 0;
    QElapsedTimer clock;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!boxes) {
            if (frames++ == 0) mark("first_frame");
            QCoreApplication::quit();
            return;
        }
        // The first second compiles shaders and uploads meshes; it is not the steady rate.
        if (frames == 0) clock.start();
        ++frames;
        if (clock.elapsed() > 1000 + seconds * 1000) QCoreApplication::quit();
        window->update();
    });
    const int rc = app.exec();
    if (boxes) {
        const double s = static_cast<double>(clock.elapsed()) / 1e3;
        std::printf("52 moving boxes, %s, 405x720: %.1f fps over %.1f s\n", fine ? "fine" : "plain", frames / s, s);
    }
    mark("quit");
    peak_memory();
    return rc;
}

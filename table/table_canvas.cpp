/*
 * Holds what the table view draws and signals the view when it changes: camera, felt, rails, card
 * pictures and player icons. The felt is the involved part. A theme setter marks it stale, a
 * queued call starts one worker job for all changes made in that turn of the event loop, and the
 * result comes back through another queued call. Reading the felt earlier waits for that job or
 * paints it on the spot. The canvas's own members stay on its thread; only Felt_job is shared with
 * the worker, under its mutex.
 */
#include "table_canvas.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThreadPool>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "felt_picture.h"
#include "geometry.h"

namespace kestrelo {

void player_Icon::init(bool host, const QString& id, const std::pair<QString, QString>& level_name) {
    host_ = host;
    id_ = id;
    level_ = level_name.first;
    name_ = level_name.second;
    emit changed();
    set_active(true);
}

void player_Icon::set_rtl(bool rtl) {
    if (rtl == rtl_) return;
    rtl_ = rtl;
    emit changed();
}

void player_Icon::fly_to(QPointF t) {
    target = t;
    anim = true;
}

// Moves at most speed * dt: at 500 units a second a 0.02 s frame covers 10. With 10 or less to go
// the icon lands exactly on the target, which also keeps a zero distance out of the division
// below.
void player_Icon::step(double dt) {
    if (!anim) return;
    const QPointF d = target - position();
    const double len = std::hypot(d.x(), d.y()), max = speed * dt;
    if (len <= max) {
        set_position(target);
        anim = false;
        return;
    }
    set_position(position() + d * (max / len));
}

void player_Icon::set_turn(bool t) {
    if (t == turn_) return;
    turn_ = t;
    emit changed();
}

table_Canvas::table_Canvas(QObject* parent) : Panel("table_view", QUrl("qrc:/Kestrelo/Table/TableView.qml"), parent) {
    set_scene(SceneId::table);
    camera_.set_field_of_view(geometry::camera_field_of_view);
    camera_.set_clip_planes(geometry::camera_near, geometry::camera_far);
    camera_.set_position(geometry::camera_position);
    camera_.look_at(geometry::camera_target);
    // The overlay starts hidden, and the controller turns on each part when the game calls for it.
    hokm_suit_.set_active(false);
    crown_.set_active(false);
    stop_go_.set_active(false);
    txt_dast_0_.set_active(false);
    txt_dast_1_.set_active(false);
}

QVector3D table_Canvas::card_size() const { return geometry::card_size; }

void table_Canvas::set_viewport(double width, double height) {
    if (width <= 0 || height <= 0) return;
    const double half = qDegreesToRadians(geometry::camera_min_horizontal_field_of_view / 2.0);
    // The camera takes a vertical angle, so the least horizontal one is converted through the
    // aspect ratio. If that were 60 degrees, a view twice as high as wide would need 2 *
    // atan(0.577 * 2), about 98 degrees. Wide windows keep the normal angle through the max below.
    const double needed = 2 * qRadiansToDegrees(std::atan(std::tan(half) * height / width));
    const auto fov = static_cast<float>(std::max<double>(geometry::camera_field_of_view, needed));
    if (camera_.width() == static_cast<float>(width) && camera_.height() == static_cast<float>(height) &&
        camera_.field_of_view() == fov)
        return;
    camera_.set_viewport(static_cast<float>(width), static_cast<float>(height));
    camera_.set_field_of_view(fov);
    emit cameraChanged();
}

void table_Canvas::pointer(int phase, double x, double y) {
    if (!on_pointer) return;
    if (phase == 0) pressed_at_ = {x, y};
    // A cancel reaches the listener as a move back to the press point and a release there, so
    // listeners only have to know phases 0 to 2.
    if (phase == 3) {
        const auto px = static_cast<float>(pressed_at_.x()), py = static_cast<float>(pressed_at_.y());
        on_pointer(1, px, py);
        on_pointer(2, px, py);
        return;
    }
    on_pointer(phase, static_cast<float>(x), static_cast<float>(y));
}

namespace {
QVector3D render_point(QVector3D world) { return engine::to_render({world, {}}).position; }
}  // namespace

QVector3D table_Canvas::cloth_position() const { return render_point(geometry::felt_centre); }
QVector3D table_Canvas::cloth_size() const { return {geometry::felt_width, 0, geometry::felt_depth}; }
QVector3D table_Canvas::zamin_position() const { return render_point(geometry::zamin_centre); }
double table_Canvas::zamin_size() const { return geometry::zamin_diameter; }

QVariantList table_Canvas::rails() const {
    using namespace geometry;
    // Rail centres lie half a rail outside the felt's edge. With a felt 100 wide and rails of 10,
    // w is 55 and across is 120, so the front and back pieces also fill the corners while the side
    // pieces are only as long as the felt.
    const float w = felt_width / 2 + rail_width / 2, d = felt_depth / 2 + rail_width / 2, y = rail_height / 2;
    const float across = felt_width + 2 * rail_width;
    const struct {
        QVector3D centre, size;
    } pieces[] = {
        {felt_centre + QVector3D(0, y, d), {across, rail_height, rail_width}},
        {felt_centre + QVector3D(0, y, -d), {across, rail_height, rail_width}},
        {felt_centre + QVector3D(w, y, 0), {rail_width, rail_height, felt_depth}},
        {felt_centre + QVector3D(-w, y, 0), {rail_width, rail_height, felt_depth}},
    };
    QVariantList out;
    for (const auto& p : pieces) out << QVariantMap{{"position", render_point(p.centre)}, {"size", p.size}};
    return out;
}

// The mutex guards done, both pictures and receiver. The canvas and the worker each hold a shared
// pointer, so the job lives until the later of them lets go.
struct table_Canvas::Felt_job {
    std::mutex m;
    std::condition_variable made;
    bool done = false;
    QImage felt, zamin;
    table_Canvas* receiver = nullptr;  // cleared when the canvas goes or wants another felt
};

namespace {
// The centre cloth's position is given relative to the felt's centre, on the x and z axes of the
// render frame.
Felt_layout felt_layout(const table_Canvas& c, double tile_units) {
    const QVector3D cloth = c.cloth_position(), zamin = c.zamin_position();
    // About what the near side of the felt shows on a wide window; the tiles' own detail would
    // only be filtered away.
    constexpr double pixels_per_unit = 12;
    return {.felt = {geometry::felt_width, geometry::felt_depth},
            .tile_units = tile_units,
            .runner_centre = {zamin.x() - cloth.x(), zamin.z() - cloth.z()},
            .runner_size = c.zamin_size(),
            .pixels_per_unit = pixels_per_unit};
}

// Once this returns, the worker can no longer post to the canvas: it reads receiver under the same
// lock. A null job is allowed.
void forget(const std::shared_ptr<table_Canvas::Felt_job>& job) {
    if (!job) return;
    std::lock_guard lock(job->m);
    job->receiver = nullptr;
}

// The worker writes nothing more once `done` is seen under the lock.
void wait_done(table_Canvas::Felt_job& job) {
    std::unique_lock lock(job.m);
    job.made.wait(lock, [&] { return job.done; });
}
}  // namespace

table_Canvas::~table_Canvas() {
    // A felt still being made is dropped when the worker finishes it; nothing is posted to us.
    forget(felt_job_);
}

QImage table_Canvas::felt_image() const {
    if (felt_.isNull() && !cloth_.isNull()) {
        // The job is left in place after the wait, so its queued felt_made still runs and tells
        // the view.
        if (felt_job_) {
            wait_done(*felt_job_);
            felt_ = felt_job_->felt;
        } else {
            // No job is running, so the felt is painted on the calling thread. A start_felt still
            // queued then finds felt_ filled and only emits.
            felt_ = felt_picture(cloth_, zamin_image(), felt_layout(*this, cloth_tile_));
        }
    }
    return felt_;
}

QImage table_Canvas::zamin_image() const {
    if (zamin_.isNull() && !zamin_tile_.isNull()) {
        if (felt_job_) {
            // The centre cloth is handed over together with the felt, so this waits for both to be
            // painted.
            wait_done(*felt_job_);
            zamin_ = felt_job_->zamin;
        } else if (zamin_make_) {
            zamin_ = zamin_make_(zamin_tile_);
        }
    }
    return zamin_;
}

void table_Canvas::start_felt() {
    // Cleared first, so that a queued call arriving after finish_felt has already started the job
    // does nothing.
    felt_due_ = false;
    // Nothing to make (no cloth), or read before it was due and made then: the view only hears.
    if (cloth_.isNull() || !felt_.isNull()) {
        emit feltChanged();
        return;
    }
    auto job = std::make_shared<Felt_job>();
    job->receiver = this;
    felt_job_ = job;
    // The lambda captures copies of the pictures and a layout computed here, so the worker never
    // reads canvas members that a setter may be changing. The make function runs on the worker too
    // and must be fit for that.
    QThreadPool::globalInstance()->start(
        [job, tile = cloth_, runner = zamin_, runner_tile = zamin_tile_, make = zamin_make_,
         layout = felt_layout(*this, cloth_tile_)] {
            const QImage zamin = runner.isNull() && !runner_tile.isNull() && make ? make(runner_tile) : runner;
            QImage felt = felt_picture(tile, zamin, layout);
            // Painting is finished before the lock is taken, so forget() on the canvas's thread
            // never waits for a whole picture.
            std::lock_guard lock(job->m);
            job->felt = std::move(felt);
            job->zamin = zamin;
            job->done = true;
            job->made.notify_all();
            // Posted under the lock, so the canvas cannot go in between; if it goes before the
            // call runs, Qt drops the call with it.
            if (table_Canvas* to = job->receiver)
                QMetaObject::invokeMethod(to, [to, job] { to->felt_made(job); }, Qt::QueuedConnection);
        });
}

void table_Canvas::felt_made(const std::shared_ptr<Felt_job>& job) {
    // Also true when finish_felt has already taken this job over: felt_job_ is empty by then, and
    // the late queued call ends here without a second signal.
    if (job != felt_job_) return;  // a felt for pictures the canvas no longer shows
    {
        std::lock_guard lock(job->m);
        felt_ = job->felt;
        if (zamin_.isNull()) zamin_ = job->zamin;
    }
    felt_job_.reset();
    emit feltChanged();
}

void table_Canvas::finish_felt() {
    if (felt_due_) start_felt();
    if (!felt_job_) return;
    const std::shared_ptr<Felt_job> job = felt_job_;
    wait_done(*job);
    felt_made(job);
}

void table_Canvas::set_pixels(double width, double height) {
    if (width <= 0 || height <= 0) return;
    // Only crossing the size limit matters, so ordinary resizing does not make the view reload its
    // card faces.
    const bool small = small_faces_for(width, height);
    if (small == small_faces_) return;
    small_faces_ = small;
    emit facePicturesChanged();
}

QString table_Canvas::face_pictures() const {
    return small_faces_ ? QStringLiteral("qrc:/images/small/") : QStringLiteral("qrc:/images/");
}

// The shorter side decides: 1920 by 800 gets the small faces, 1920 by 801 the full ones.
bool small_faces_for(double width, double height) { return std::min(width, height) <= 800; }

void table_Canvas::felt_stale() {
    felt_ = QImage();
    forget(felt_job_);
    felt_job_.reset();
    // One queued call serves every change until it runs, since it reads the members only then.
    if (felt_due_) return;
    felt_due_ = true;
    // After the theme's last change, so the felt is made once for it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (felt_due_) start_felt();
        },
        Qt::QueuedConnection);
}

void table_Canvas::set_theme(const QString& cloth, const QString& zamin, const QString& back, const QString& wood) {
    // QImage wants a resource path, not a URL: "qrc:/images/a.png" loses three characters and
    // becomes ":/images/a.png".
    const auto load = [](const QString& url) { return QImage(url.startsWith("qrc:") ? url.mid(3) : url); };
    cloth_ = load(cloth);
    // Marking the felt stale before the other pictures are set is fine, because the queued start
    // runs after this function has returned.
    felt_stale();
    cloth_tile_ = 7;
    zamin_ = load(zamin);
    zamin_tile_ = QImage();
    zamin_make_ = nullptr;
    back_ = load(back);
    wood_ = wood;
    emit themeChanged();
}

void table_Canvas::set_cloth(const QImage& tile, double units) {
    cloth_ = tile;
    felt_stale();
    cloth_tile_ = units > 0 ? units : 7;
    emit themeChanged();
}

void table_Canvas::set_zamin(const QImage& picture) {
    zamin_ = picture;
    // The old tile and its maker must go as well, or a null picture would be drawn again from them
    // on the next read.
    zamin_tile_ = QImage();
    zamin_make_ = nullptr;
    felt_stale();
    emit themeChanged();
}

void table_Canvas::set_zamin_tile(const QImage& tile, std::function<QImage(const QImage&)> make) {
    // Nothing is drawn here. An empty zamin_ with a tile present means "still to be made", by the
    // worker or by the first read.
    zamin_ = QImage();
    zamin_tile_ = tile;
    zamin_make_ = std::move(make);
    felt_stale();
    emit themeChanged();
}

void table_Canvas::set_back(const QImage& picture) {
    // The back is not part of the felt picture, so the felt stays valid.
    back_ = picture;
    emit themeChanged();
}

void table_Canvas::set_quality(Quality q) {
    if (q == quality_) return;
    quality_ = q;
    emit qualityChanged();
}

void table_Canvas::set_counter_font_size(int s) {
    if (s == counter_font_size_) return;
    counter_font_size_ = s;
    emit counterFontSizeChanged();
}

void table_Canvas::set_crown_slot(int slot) {
    if (slot == crown_slot_) return;
    crown_slot_ = slot;
    emit crownSlotChanged();
}

table_Canvas::Quality choose_quality(const QString& setting, bool software, int cores) {
    if (setting == "plain") return table_Canvas::Quality::plain;
    if (setting == "fine") return table_Canvas::Quality::fine;
    // Multisampling and shadows cost a software renderer on a small machine a third of its frames.
    return software && cores <= 4 ? table_Canvas::Quality::plain : table_Canvas::Quality::fine;
}

bool software_renderer() {
    // Probed once and kept for the life of the process, so the first call must come after the
    // QGuiApplication exists; without one the answer is true from then on.
    static const bool software = [] {
        // Without a windowing platform nothing draws on a GPU.
        if (!qGuiApp || QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal")
            return true;
        // An offscreen surface lets the context become current before any window is open.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        // No OpenGL at all: whatever draws the scene does so without a GPU.
        if (!context.create() || !context.makeCurrent(&surface)) return true;
        const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        // A null renderer string counts as empty text, which matches none of the names below and
        // so reads as hardware.
        const QString renderer = QString::fromLatin1(text ? text : "").toLower();
        context.doneCurrent();
        return renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swiftshader") ||
               renderer.contains("software");
    }();
    return software;
}

}  // namespace kestrelo

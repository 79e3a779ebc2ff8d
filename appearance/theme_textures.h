#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <map>

namespace kestrelo {

// The theme pictures the table shows, by picture number ("images/tex/" + n): each is decoded when
// something first shows it and let go as soon as nothing does, so browsing every card back holds
// no more than the pictures on screen. A number without a picture shows picture 18.
class Theme_textures {
public:
    enum class Slot { cloth = 0, runner = 1, back = 2 };

    Theme_textures();

    // The picture `slot` now shows; the one it showed before goes when no other slot shows it.
    QImage show(Slot slot, int picture);
    // `slot` shows nothing any more.
    void release(Slot slot);
    // Drops every picture no slot shows (after each change, OK and Cancel of the theme panel).
    void unload_unused();

    int live() const { return static_cast<int>(held_.size()); }  // pictures held now
    int loads() const { return loads_; }                         // pictures decoded so far
    int shown(Slot slot) const { return shown_[static_cast<std::size_t>(slot)]; }

    // How a picture is read (tests count and fake it); an empty image for a number without one.
    std::function<QImage(int picture)> loader;
    static QImage packaged(int picture);

private:
    QImage load(int picture);

    std::map<int, QImage> held_;
    std::array<int, 3> shown_{0, 0, 0};  // 0: nothing
    int loads_ = 0;
};

// What the table draws from a theme picture: the centre cloth as a round runner with a rim, and
// the card back framed like the deck's other cards.
QImage runner_picture(const QImage& tile);
QImage back_picture(const QImage& tile);
// How many table units one tile of the main cloth covers.
inline constexpr double cloth_tile_units = 23;

}  // namespace kestrelo

// Draws the table's pictures at build time: the 52 card faces (images/0.png .. images/51.png), the
// card back, the trump badges (images/suit<hokm>.png), the crown, and the cloth textures
// (images/tex/...). Everything is vector drawing with QPainter, so the art has no binary sources.
//
// Suits by number: 0 spades, 1 hearts, 2 clubs, 3 diamonds. Dark (black spades, deep green clubs)
// and red alternate in number order, which the hand's suit order relies on to keep neighbouring
// suits in different colours.
// Face f shows suit f / 13 and, within the suit, the ace first, then 2 to king.
//
// Usage: kestrelo_card_art OUTPUT_DIR FONT_DIR
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <cstdio>

namespace {

constexpr int W = 280, H = 392;  // 5 : 7, like the card body
constexpr double corner = 20;

const QColor ink_black(0x1b, 0x1f, 0x2a);
// Clubs are a deep green: small on the table, a black club and a black spade are one blot.
const QColor ink_club(0x0b, 0x5e, 0x34);
const QColor ink_red(0xc8, 0x1e, 0x32);
const QColor gold(0xd4, 0xa2, 0x3c);
const QColor deep_blue(0x1f, 0x3f, 0x8a);
const QColor paper(0xfd, 0xfb, 0xf5);

bool is_red(int suit) { return suit == 1 || suit == 3; }
QColor suit_color(int suit) { return is_red(suit) ? ink_red : suit == 2 ? ink_club : ink_black; }

QString family_sans, family_serif, family_persian;

// Suit shapes in a box of [-1, 1] x [-1, 1], y down.
QPainterPath heart() {
    QPainterPath p;
    p.moveTo(0, -0.48);
    p.cubicTo(-0.08, -0.95, -0.62, -1.08, -0.88, -0.74);
    p.cubicTo(-1.12, -0.42, -1.0, 0.0, -0.62, 0.36);
    p.cubicTo(-0.38, 0.6, -0.12, 0.76, 0, 1.0);
    p.cubicTo(0.12, 0.76, 0.38, 0.6, 0.62, 0.36);
    p.cubicTo(1.0, 0.0, 1.12, -0.42, 0.88, -0.74);
    p.cubicTo(0.62, -1.08, 0.08, -0.95, 0, -0.48);
    p.closeSubpath();
    return p;
}

QPainterPath stem(double top, double half_width) {
    QPainterPath s;
    s.moveTo(-0.06, top);
    s.cubicTo(-0.08, 0.55, -0.22, 0.86, -half_width, 1.0);
    s.lineTo(half_width, 1.0);
    s.cubicTo(0.22, 0.86, 0.08, 0.55, 0.06, top);
    s.closeSubpath();
    return s;
}

QPainterPath spade() {
    QPainterPath p;
    p.moveTo(0, -1.0);
    p.cubicTo(-0.22, -0.62, -0.62, -0.4, -0.86, -0.08);
    p.cubicTo(-1.08, 0.22, -0.96, 0.62, -0.6, 0.66);
    p.cubicTo(-0.34, 0.69, -0.14, 0.55, -0.04, 0.38);
    p.lineTo(0.04, 0.38);
    p.cubicTo(0.14, 0.55, 0.34, 0.69, 0.6, 0.66);
    p.cubicTo(0.96, 0.62, 1.08, 0.22, 0.86, -0.08);
    p.cubicTo(0.62, -0.4, 0.22, -0.62, 0, -1.0);
    p.closeSubpath();
    return p.united(stem(0.3, 0.36));
}

QPainterPath club() {
    QPainterPath p;
    const double r = 0.43;
    p.addEllipse(QPointF(0, -0.52), r, r);
    p.addEllipse(QPointF(-0.5, 0.16), r, r);
    p.addEllipse(QPointF(0.5, 0.16), r, r);
    p.addEllipse(QPointF(0, 0.02), 0.26, 0.26);
    p.setFillRule(Qt::WindingFill);
    return p.simplified().united(stem(0.1, 0.34));
}

QPainterPath diamond() {
    QPainterPath p;
    p.moveTo(0, -1.0);
    p.quadTo(0.32, -0.5, 0.76, 0);
    p.quadTo(0.32, 0.5, 0, 1.0);
    p.quadTo(-0.32, 0.5, -0.76, 0);
    p.quadTo(-0.32, -0.5, 0, -1.0);
    p.closeSubpath();
    return p;
}

QPainterPath suit_shape(int suit) {
    switch (suit) {
        case 0: return spade();
        case 1: return heart();
        case 2: return club();
        default: return diamond();
    }
}

// A pip of height `size` centred at `c`, upside down when `flip`.
void pip(QPainter& g, int suit, QPointF c, double size, bool flip = false, const QColor* color = nullptr) {
    g.save();
    g.translate(c);
    g.scale(size / 2, size / 2);
    if (flip) g.rotate(180);
    g.setPen(Qt::NoPen);
    g.setBrush(color ? *color : suit_color(suit));
    g.drawPath(suit_shape(suit));
    g.restore();
}

QString rank_text(int rank) {
    switch (rank) {
        case 14: return "A";
        case 13: return "K";
        case 12: return "Q";
        case 11: return "J";
        default: return QString::number(rank);
    }
}

QImage blank(int w = W, int h = H) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QPainterPath card_outline(double inset = 1.5) {
    QPainterPath p;
    p.addRoundedRect(QRectF(inset, inset, W - 2 * inset, H - 2 * inset), corner - inset, corner - inset);
    return p;
}

void card_paper(QPainter& g) {
    QLinearGradient lg(0, 0, W, H);
    lg.setColorAt(0, paper);
    lg.setColorAt(1, QColor(0xf2, 0xee, 0xe4));
    g.setPen(QPen(QColor(0, 0, 0, 70), 2.5));
    g.setBrush(lg);
    g.drawPath(card_outline());
}

// Rank and suit in the top-left corner, big: in the fan of the hand only the left third of a card
// shows. The bottom-right corner repeats them turned round, big enough to read on a card thrown
// onto the table upside down.
void corner_index(QPainter& g, int suit, int rank) {
    QFont f(family_sans);
    f.setBold(true);
    f.setPixelSize(rank == 10 ? 70 : 80);
    if (rank == 10) f.setLetterSpacing(QFont::PercentageSpacing, 86);
    g.setFont(f);
    g.setPen(suit_color(suit));
    g.drawText(QRectF(rank == 10 ? 0 : 4, 2, 86, 86), Qt::AlignHCenter | Qt::AlignVCenter, rank_text(rank));
    pip(g, suit, QPointF(45, 116), 48);

    g.save();
    g.translate(W, H);
    g.rotate(180);
    f.setPixelSize(rank == 10 ? 40 : 46);
    g.setFont(f);
    g.drawText(QRectF(2, 4, 50, 50), Qt::AlignHCenter | Qt::AlignVCenter, rank_text(rank));
    pip(g, suit, QPointF(27, 78), 30);
    g.restore();
}

// Column and row places of the pips of 2 to 10 (columns -1, 0, 1; rows 0 top to 1 bottom).
struct Place {
    int col;
    double row;
};
std::vector<Place> pip_places(int rank) {
    const double t = 1.0 / 3, s = 1.0 / 6;
    switch (rank) {
        case 2: return {{0, 0}, {0, 1}};
        case 3: return {{0, 0}, {0, 0.5}, {0, 1}};
        case 4: return {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
        case 5: return {{-1, 0}, {1, 0}, {0, 0.5}, {-1, 1}, {1, 1}};
        case 6: return {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
        case 7: return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
        case 8: return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {0, 0.75}, {-1, 1}, {1, 1}};
        case 9: return {{-1, 0}, {1, 0}, {-1, t}, {1, t}, {0, 0.5}, {-1, 2 * t}, {1, 2 * t}, {-1, 1}, {1, 1}};
        default:
            return {{-1, 0}, {1, 0}, {0, s}, {-1, t}, {1, t}, {-1, 2 * t}, {1, 2 * t}, {0, 1 - s}, {-1, 1}, {1, 1}};
    }
}

void number_face(QPainter& g, int suit, int rank) {
    // Clear of both corners' indices.
    const double left = 112, right = 198, top = 64, bottom = H - 64;
    const double size = rank >= 9 ? 42 : 46;
    for (const Place& p : pip_places(rank)) {
        const double x = p.col < 0 ? left : p.col > 0 ? right : (left + right) / 2;
        const double y = top + (bottom - top) * p.row;
        pip(g, suit, QPointF(x, y), size, p.row > 0.5);
    }
}

// An eight-pointed star (the girih star of Persian tiling), as a path.
QPainterPath star8(QPointF c, double r_out, double r_in) {
    QPainterPath p;
    for (int i = 0; i < 16; ++i) {
        const double a = qDegreesToRadians(-90.0 + i * 22.5);
        const double r = i % 2 == 0 ? r_out : r_in;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.closeSubpath();
    return p;
}

void ace_face(QPainter& g, int suit) {
    const QPointF c(W / 2.0 + 14, H / 2.0);
    if (suit == 0) {
        // The ace of spades carries the deck's ornament.
        g.setPen(QPen(gold, 3));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(c, 92, 92);
        g.setPen(QPen(gold, 1.5));
        g.drawEllipse(c, 84, 84);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(gold.red(), gold.green(), gold.blue(), 60));
        g.drawPath(star8(c, 82, 56));
        pip(g, suit, c, 130);
    } else {
        pip(g, suit, c, 150);
    }
}

// A court card: a framed, double-ended panel with the letter, a headdress drawn from simple shapes,
// and the suit in the frame's corners.
void headdress(QPainter& g, int rank, QPointF base, const QColor& accent) {
    g.save();
    g.translate(base);
    g.setPen(QPen(ink_black, 2));
    if (rank == 13) {  // king: a five-pointed crown
        QPainterPath p;
        p.moveTo(-40, 0);
        p.lineTo(-44, -34);
        p.lineTo(-24, -16);
        p.lineTo(-12, -42);
        p.lineTo(0, -18);
        p.lineTo(12, -42);
        p.lineTo(24, -16);
        p.lineTo(44, -34);
        p.lineTo(40, 0);
        p.closeSubpath();
        g.setBrush(gold);
        g.drawPath(p);
        g.setBrush(accent);
        for (double x : {-44.0, -12.0, 12.0, 44.0}) g.drawEllipse(QPointF(x, x == -44 || x == 44 ? -36 : -44), 5, 5);
        g.drawRect(QRectF(-40, -6, 80, 8));
    } else if (rank == 12) {  // queen: a tiara with a jewel
        QPainterPath p;
        p.moveTo(-40, 0);
        p.cubicTo(-36, -26, -16, -38, 0, -40);
        p.cubicTo(16, -38, 36, -26, 40, 0);
        p.closeSubpath();
        g.setBrush(gold);
        g.drawPath(p);
        g.setBrush(accent);
        g.drawEllipse(QPointF(0, -20), 9, 11);
        g.setBrush(paper);
        for (double x : {-24.0, 24.0}) g.drawEllipse(QPointF(x, -12), 5, 5);
    } else {  // jack: a cap with a feather
        QPainterPath cap;
        cap.moveTo(-38, 0);
        cap.cubicTo(-36, -30, 30, -34, 40, 0);
        cap.closeSubpath();
        g.setBrush(accent);
        g.drawPath(cap);
        QPainterPath feather;
        feather.moveTo(10, -26);
        feather.cubicTo(30, -60, 56, -58, 62, -52);
        feather.cubicTo(46, -46, 30, -36, 16, -20);
        feather.closeSubpath();
        g.setBrush(gold);
        g.drawPath(feather);
        g.setBrush(gold);
        g.drawRect(QRectF(-38, -6, 78, 7));
    }
    g.restore();
}

void court_face(QPainter& g, int suit, int rank) {
    const QRectF frame(92, 24, W - 92 - 58, H - 48);
    const QColor accent = is_red(suit) ? deep_blue : ink_red;
    const QColor ink = suit_color(suit);
    QLinearGradient lg(frame.topLeft(), frame.bottomRight());
    lg.setColorAt(0, QColor(0xfb, 0xf3, 0xde));
    lg.setColorAt(1, QColor(0xf0, 0xe0, 0xba));
    g.setBrush(lg);
    g.setPen(QPen(ink, 3));
    g.drawRoundedRect(frame, 10, 10);
    g.setPen(QPen(gold, 2));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(frame.adjusted(7, 7, -7, -7), 6, 6);

    // Double-ended: the top half, and the same turned round about the centre.
    for (int end = 0; end < 2; ++end) {
        g.save();
        if (end == 1) {
            g.translate(frame.center());
            g.rotate(180);
            g.translate(-frame.center());
        }
        const double cx = frame.center().x();
        headdress(g, rank, QPointF(cx, frame.top() + 64), accent);
        QFont f(family_serif);
        f.setBold(true);
        f.setPixelSize(74);
        g.setFont(f);
        g.setPen(ink);
        g.drawText(QRectF(frame.left(), frame.top() + 66, frame.width(), 74), Qt::AlignCenter, rank_text(rank));
        pip(g, suit, QPointF(frame.left() + 24, frame.top() + 26), 24);
        pip(g, suit, QPointF(frame.right() - 24, frame.top() + 26), 24);
        g.restore();
    }
    // The waist: a gold band with the suit in a medallion.
    const QPointF c = frame.center();
    g.setPen(QPen(gold, 3));
    g.drawLine(QPointF(frame.left() + 10, c.y()), QPointF(frame.right() - 10, c.y()));
    g.setBrush(paper);
    g.drawEllipse(c, 26, 26);
    pip(g, suit, c, 32);
}

QImage face(int index) {
    const int suit = index / 13;
    const int r = index % 13;
    const int rank = r == 0 ? 14 : r + 1;
    QImage img = blank();
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    card_paper(g);
    g.setClipPath(card_outline(3));
    if (rank == 14)
        ace_face(g, suit);
    else if (rank >= 11)
        court_face(g, suit, rank);
    else
        number_face(g, suit, rank);
    corner_index(g, suit, rank);
    return img;
}

QImage back() {
    QImage img = blank();
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    card_paper(g);
    const QRectF field(14, 14, W - 28, H - 28);
    QPainterPath clip;
    clip.addRoundedRect(field, 12, 12);
    g.setClipPath(clip);
    QLinearGradient lg(field.topLeft(), field.bottomRight());
    lg.setColorAt(0, QColor(0x8e, 0x16, 0x24));
    lg.setColorAt(1, QColor(0x5c, 0x0c, 0x18));
    g.fillRect(field, lg);
    // A lattice of small stars.
    g.setPen(Qt::NoPen);
    const double step = 28;
    for (double y = field.top() - step; y < field.bottom() + step; y += step)
        for (double x = field.left() - step; x < field.right() + step; x += step) {
            const double off = (static_cast<int>((y - field.top()) / step) % 2) * step / 2;
            g.setBrush(QColor(255, 214, 140, 60));
            g.drawPath(star8(QPointF(x + off, y), 10, 5));
        }
    // Medallion.
    const QPointF c = field.center();
    g.setBrush(QColor(0x5c, 0x0c, 0x18));
    g.setPen(QPen(gold, 4));
    g.drawEllipse(c, 70, 70);
    g.setPen(QPen(gold, 1.5));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(c, 62, 62);
    g.setPen(Qt::NoPen);
    g.setBrush(gold);
    g.drawPath(star8(c, 56, 34));
    g.setBrush(QColor(0x8e, 0x16, 0x24));
    g.drawPath(star8(c, 36, 22));
    g.setBrush(gold);
    g.drawEllipse(c, 10, 10);
    g.setClipping(false);
    g.setPen(QPen(gold, 2));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(field, 12, 12);
    return img;
}

// A round badge for the trump: the suit, or the name of a no-trump mode.
QImage badge(int hokm) {
    constexpr int S = 160;
    QImage img = blank(S, S);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    const QPointF c(S / 2.0, S / 2.0);
    QRadialGradient rg(c - QPointF(20, 24), S * 0.7);
    rg.setColorAt(0, QColor(0xff, 0xff, 0xff));
    rg.setColorAt(1, QColor(0xe4, 0xdf, 0xd2));
    g.setPen(QPen(gold, 7));
    g.setBrush(rg);
    g.drawEllipse(c, S / 2.0 - 6, S / 2.0 - 6);
    if (hokm >= 0 && hokm < 4) {
        pip(g, hokm, c + QPointF(0, 2), 88);
    } else {
        static const char* names[] = {"سرآس", "نرس", "تک‌نرس"};
        QFont f(family_persian);
        f.setBold(true);
        f.setPixelSize(hokm == 8 ? 40 : 50);
        g.setFont(f);
        g.setPen(ink_black);
        g.drawText(QRectF(0, 0, S, S - 10), Qt::AlignCenter, QString::fromUtf8(names[hokm - 6]));
    }
    return img;
}

QImage crown() {
    QImage img = blank(160, 120);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(80, 100);
    g.scale(1.6, 1.6);
    headdress(g, 13, QPointF(0, 0), ink_red);
    return img;
}

// Felt: a mid green with fibre noise, seamless so it can repeat across the table.
QImage cloth() {
    constexpr int S = 512;
    QImage img(S, S, QImage::Format_RGB32);
    QRandomGenerator rnd(20240611);
    std::vector<float> n(S * S);
    for (float& v : n) v = static_cast<float>(rnd.generateDouble());
    // Two passes of a wrapping box blur give soft blotches; the raw noise adds the fibres.
    std::vector<float> soft(n);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> tmp(S * S);
        const int r = 6;
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) s += soft[y * S + (x + k + S) % S];
                tmp[y * S + x] = s / (2 * r + 1);
            }
        for (int y = 0; y < S; ++y)
            for (int x = 0; x < S; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) s += tmp[((y + k + S) % S) * S + x];
                soft[y * S + x] = s / (2 * r + 1);
            }
    }
    for (int y = 0; y < S; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < S; ++x) {
            const float v = (soft[y * S + x] - 0.5f) * 4.0f + (n[y * S + x] - 0.5f) * 0.12f;
            const auto ch = [&](int base, float k) { return std::clamp(static_cast<int>(base * (1.0f + v * k)), 0, 255); };
            line[x] = qRgb(ch(22, 0.9f), ch(104, 0.55f), ch(70, 0.6f));
        }
    }
    return img;
}

// The centre cloth: a darker round field with a gold rim and a faint star, drawn over the felt.
QImage zamin() {
    constexpr int S = 1024;
    QImage img = blank(S, S);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    const QPointF c(S / 2.0, S / 2.0);
    QRadialGradient rg(c, S / 2.0);
    rg.setColorAt(0, QColor(8, 60, 42, 150));
    rg.setColorAt(0.9, QColor(6, 48, 34, 170));
    rg.setColorAt(1, QColor(6, 48, 34, 0));
    g.setPen(Qt::NoPen);
    g.setBrush(rg);
    g.drawEllipse(c, S / 2.0 - 4, S / 2.0 - 4);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xd4, 0xa2, 0x3c, 200), 10));
    g.drawEllipse(c, S * 0.44, S * 0.44);
    g.setPen(QPen(QColor(0xd4, 0xa2, 0x3c, 120), 4));
    g.drawEllipse(c, S * 0.42, S * 0.42);
    // A ring of small stars between the two rims.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xd4, 0xa2, 0x3c, 90));
    for (int i = 0; i < 48; ++i) {
        const double a = qDegreesToRadians(i * 7.5);
        g.drawPath(star8(c + QPointF(std::cos(a), std::sin(a)) * (S * 0.395), 9, 4.5));
    }
    // A thin gold star in the middle, where the tricks fall.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(0xd4, 0xa2, 0x3c, 70), 4));
    g.drawPath(star8(c, S * 0.14, S * 0.09));
    g.setPen(QPen(QColor(0xd4, 0xa2, 0x3c, 40), 2));
    g.drawEllipse(c, S * 0.05, S * 0.05);
    return img;
}

// Dark polished wood for the table's rail, grain along its length; it repeats end to end.
QImage wood() {
    constexpr int w = 512, h = 128;
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rnd(7);
    std::vector<double> phase(h), amp(h);
    double p = 0;
    for (int y = 0; y < h; ++y) {
        p += rnd.generateDouble() * 0.9;
        phase[static_cast<std::size_t>(y)] = p;
        amp[static_cast<std::size_t>(y)] = 0.5 + rnd.generateDouble() * 0.5;
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double t = 2 * M_PI * x / w;
            const double grain = std::sin(phase[static_cast<std::size_t>(y)] + 3 * std::sin(t) + 2 * std::sin(2 * t + 1)) *
                                 amp[static_cast<std::size_t>(y)];
            const double k = 0.82 + 0.18 * grain;
            line[x] = qRgb(static_cast<int>(92 * k), static_cast<int>(46 * k), static_cast<int>(22 * k));
        }
    }
    return img;
}

// Darkens the screen's edges; drawn over the 3-D view.
QImage vignette() {
    constexpr int w = 360, h = 640;
    QImage img = blank(w, h);
    QPainter g(&img);
    QRadialGradient rg(QPointF(w / 2.0, h * 0.46), h * 0.62);
    rg.setColorAt(0, QColor(0, 0, 0, 0));
    rg.setColorAt(0.55, QColor(0, 0, 0, 0));
    rg.setColorAt(1, QColor(0, 0, 0, 150));
    g.fillRect(img.rect(), rg);
    return img;
}

bool save(const QImage& img, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "kestrelo_card_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QString load_font(const QString& dir, const char* file) {
    const int id = QFontDatabase::addApplicationFont(dir + "/" + QLatin1String(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(stderr, "kestrelo_card_art: cannot load %s/%s\n", qPrintable(dir), file);
        return {};
    }
    return families.first();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrelo_card_art OUTPUT_DIR FONT_DIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString fonts = QString::fromLocal8Bit(argv[2]);
    family_sans = load_font(fonts, "NotoSans-Bold.ttf");
    family_serif = load_font(fonts, "NotoSerifDisplay-Bold.ttf");
    family_persian = load_font(fonts, "NotoNaskhArabic-Bold.ttf");
    if (family_sans.isEmpty() || family_serif.isEmpty() || family_persian.isEmpty()) return 1;

    bool ok = true;
    for (int i = 0; i < 52; ++i) {
        const QImage f = face(i);
        ok &= save(f, QString("%1/images/%2.png").arg(out).arg(i));
        // Half size for windows whose cards show smaller than that: a quarter of the texture memory.
        ok &= save(f.scaled(W / 2, H / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   QString("%1/images/small/%2.png").arg(out).arg(i));
    }
    ok &= save(back(), out + "/images/card_back.png");
    for (int h : {0, 1, 2, 3, 6, 7, 8}) ok &= save(badge(h), QString("%1/images/suit%2.png").arg(out).arg(h));
    ok &= save(crown(), out + "/images/crown.png");
    ok &= save(cloth(), out + "/images/tex/cloth.png");
    ok &= save(zamin(), out + "/images/tex/zamin.png");
    ok &= save(vignette(), out + "/images/tex/vignette.png");
    ok &= save(wood(), out + "/images/tex/wood.png");
    return ok ? 0 : 1;
}

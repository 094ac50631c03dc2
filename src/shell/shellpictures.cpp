#include "shell/shellpictures.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace {
const QColor kOrange(255, 128, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kIdle(150, 150, 150);
const QColor kStateUp(30, 110, 220);
const QColor kStateDown(0, 150, 80);

// An arrow in the unit square: up on the left half, down on the right half.
void arrow(QPainter &p, bool up, const QColor &fill, bool lit)
{
    QPainterPath path;
    const qreal x = up ? 0.08 : 0.52;
    const qreal w = 0.40;
    if (up) {
        path.moveTo(x + w / 2, 0.08);
        path.lineTo(x + w, 0.48);
        path.lineTo(x + w * 0.68, 0.48);
        path.lineTo(x + w * 0.68, 0.92);
        path.lineTo(x + w * 0.32, 0.92);
        path.lineTo(x + w * 0.32, 0.48);
        path.lineTo(x, 0.48);
    } else {
        path.moveTo(x + w / 2, 0.92);
        path.lineTo(x + w, 0.52);
        path.lineTo(x + w * 0.68, 0.52);
        path.lineTo(x + w * 0.68, 0.08);
        path.lineTo(x + w * 0.32, 0.08);
        path.lineTo(x + w * 0.32, 0.52);
        path.lineTo(x, 0.52);
    }
    path.closeSubpath();
    QColor c = lit ? fill : kIdle;
    if (!lit)
        c.setAlpha(150);
    p.setBrush(c);
    p.setPen(QPen(lit ? fill.darker(160) : QColor(90, 90, 90, 160), 0.05));
    p.drawPath(path);
}

void plug(QPainter &p, const QColor &body, bool crossed)
{
    // A telephone handset: the shape people read as "dial-up".
    QPainterPath h;
    h.moveTo(0.10, 0.62);
    h.cubicTo(0.10, 0.30, 0.90, 0.30, 0.90, 0.62);
    h.lineTo(0.70, 0.70);
    h.lineTo(0.64, 0.56);
    h.cubicTo(0.55, 0.50, 0.45, 0.50, 0.36, 0.56);
    h.lineTo(0.30, 0.70);
    h.closeSubpath();
    p.setBrush(body);
    p.setPen(QPen(body.darker(170), 0.05));
    p.drawPath(h);
    if (crossed) {
        p.setPen(QPen(QColor(200, 0, 0), 0.10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0.18, 0.18), QPointF(0.82, 0.82));
    }
}

void globe(QPainter &p, const QColor &c)
{
    p.setBrush(c);
    p.setPen(QPen(c.darker(170), 0.06));
    p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), 0.05));
    p.drawEllipse(QRectF(0.32, 0.1, 0.36, 0.8));
    p.drawLine(QPointF(0.1, 0.5), QPointF(0.9, 0.5));
}
// An icon that draws its picture at the size it is shown at, once per size: a tray shows one
// size and a menu another, and each picture drawn at sizes nobody shows was wasted work (the
// larger ones even wake the painting threads).
class PictureEngine : public QIconEngine {
public:
    PictureEngine(int index, const QColor &background) : m_index(index), m_background(background) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = std::clamp(std::min(size.width(), size.height()), 1, 1024);
        const QPair<int, int> key{side, int(mode)};
        if (const auto found = m_drawn.constFind(key); found != m_drawn.constEnd())
            return *found;
        QPixmap pm = ShellPictures::picture(m_index, side, m_background);
        if (mode != QIcon::Normal) {
            // Greyed out (a disabled Connect entry) the way the style greys every icon.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        m_drawn.insert(key, pm);
        return pm;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect.topLeft(), pm);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QIconEngine *clone() const override { return new PictureEngine(*this); }
    QString key() const override { return QStringLiteral("WirepennyPicture"); }

private:
    int m_index;
    QColor m_background;
    QHash<QPair<int, int>, QPixmap> m_drawn; // by side in device pixels and mode
};
} // namespace

namespace ShellPictures {

QPixmap picture(int index, int size, const QColor &background, qreal dpr)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(background.isValid() ? background : QColor(Qt::transparent));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size, size);
    if (index >= 0 && index <= 8) {
        const QColor level[] = {kOrange, kRed, kGreen};
        const QColor c = level[index % 3];
        const int direction = index / 3; // 0 both, 1 receiving, 2 sending
        arrow(p, true, c, direction != 1);
        arrow(p, false, c, direction != 2);
    } else if (index == 9) {
        arrow(p, true, kGreen, false);
        arrow(p, false, kGreen, false);
    } else if (index >= 10 && index <= 12) {
        arrow(p, true, kStateUp, index != 11);
        arrow(p, false, kStateDown, index != 12);
    } else if (index == 13) {
        plug(p, QColor(130, 130, 130), true);
    } else if (index == 23) {
        plug(p, QColor(230, 180, 0), false);
    } else if (index == 26) {
        globe(p, kGreen);
    } else {
        plug(p, QColor(130, 130, 130), false);
    }
    return pm;
}

QIcon icon(int index, const QColor &background)
{
    // The tray and the Connect menu ask for the same few pictures every second: one icon per
    // picture and colour, each size drawn once when first asked for.
    static QHash<QPair<int, QRgb>, QIcon> made;
    const QPair<int, QRgb> key{index, background.isValid() ? background.rgba() : 0u};
    const auto found = made.constFind(key);
    if (found != made.constEnd())
        return *found;
    QIcon i(new PictureEngine(index, background));
    // Band colours come from a plan's few bands, so the cache stays small; a bound keeps a
    // hand-edited plan with many colours from growing it without end.
    if (made.size() >= 256)
        made.clear();
    made.insert(key, i);
    return i;
}

} // namespace ShellPictures

#include "windows/speedgraph.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr std::size_t kMaxPoints = 600;
// Columns repainted right of a scroll beyond the new step: the joint with the line already
// there is drawn again with both of its segments.
constexpr int kSeam = 4;
} // namespace

SpeedGraph::SpeedGraph(QWidget *parent) : QWidget(parent)
{
    m_colors[0] = QColor(220, 60, 60);
    m_colors[1] = QColor(40, 160, 60);
    setMinimumHeight(40);
    // Every pixel is painted here: nothing beneath needs painting first, and a scroll can move
    // the pixels already on screen.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpeedGraph::setLineVisible(int line, bool visible)
{
    if ((line == 1 || line == 2) && m_visible[line - 1] != visible) {
        m_visible[line - 1] = visible;
        update();
    }
}

bool SpeedGraph::lineVisible(int line) const
{
    return (line == 1 || line == 2) && m_visible[line - 1];
}

void SpeedGraph::setLineColor(int line, const QColor &color)
{
    if ((line == 1 || line == 2) && m_colors[line - 1] != color) {
        m_colors[line - 1] = color;
        update();
    }
}

void SpeedGraph::setMaximum(qint64 maximum)
{
    maximum = std::max<qint64>(0, maximum);
    if (maximum != m_maximum) {
        m_maximum = maximum;
        update();
    }
}

void SpeedGraph::addPoint(qint64 sent, qint64 received)
{
    m_points.push_back({sent, received});
    if (m_points.size() > kMaxPoints)
        m_points.pop_front();
    if (!isVisible())
        return; // the next show paints it all
    const QRect area = plotArea();
    scroll(-kStep, 0, area);
    update(QRect(area.right() + 1 - kStep - kSeam, area.top(), kStep + kSeam, area.height()));
}

void SpeedGraph::clear()
{
    if (m_points.empty() && m_maximum == 0)
        return;
    m_points.clear();
    m_maximum = 0;
    update();
}

void SpeedGraph::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QPalette pal = palette();
    const QRect area = plotArea();
    const QRect dirty = event->rect();
    p.fillRect(dirty, pal.color(QPalette::Base));
    QColor grid = pal.color(QPalette::Text);
    grid.setAlpha(40);
    // The frame and three lines across: the same in every column, so a scroll keeps them. One
    // pixel high fills: the lines are horizontal, and a fill costs far less than a stroke.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const int from = std::max(area.left(), dirty.left());
    const int to = std::min(area.right(), dirty.right());
    for (int i = 1; i < 4 && from <= to; ++i) {
        const int y = int(r.top() + r.height() * i / 4);
        p.fillRect(QRect(from, y, to - from + 1, 1), grid);
    }
    if (!area.contains(dirty)) {
        p.setPen(QPen(grid, 1));
        p.drawRect(r);
    }
    if (m_points.empty() || m_maximum <= 0 || area.isEmpty())
        return;
    // Point i (0 the newest) sits in the middle of column area.right() - i * kStep; the lines of
    // the dirty columns need the points just beyond them too.
    const qreal right = area.right() + 0.5;
    const int first = std::max(0, (area.right() - dirty.right()) / kStep - 1);
    const int last = std::min<int>(
        int(m_points.size()) - 1, (area.right() - std::max(dirty.left(), area.left())) / kStep + 2);
    if (first > last)
        return;
    p.setClipRect(area & dirty);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal top = area.top() + 0.5;
    const qreal height = area.height() - 1;
    for (int line = 0; line < 2; ++line) {
        if (!m_visible[line])
            continue;
        QPainterPath path;
        for (int i = first; i <= last; ++i) {
            const Point &pt = m_points[m_points.size() - 1 - std::size_t(i)];
            const qint64 v = line == 0 ? pt.sent : pt.received;
            const qreal y =
                top + height - height * std::min<qreal>(1.0, qreal(v) / qreal(m_maximum));
            const QPointF at(right - qreal(i) * kStep, y);
            if (i == first)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p.setPen(QPen(m_colors[line], 1.5));
        p.drawPath(path);
    }
}

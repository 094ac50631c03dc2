#include "windows/speedgraph.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr std::size_t kMaxPoints = 600;
} // namespace

SpeedGraph::SpeedGraph(QWidget *parent) : QWidget(parent)
{
    m_colors[0] = QColor(220, 60, 60);
    m_colors[1] = QColor(40, 160, 60);
    setMinimumHeight(40);
}

void SpeedGraph::setLineVisible(int line, bool visible)
{
    if (line == 1 || line == 2) {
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
    if (line == 1 || line == 2) {
        m_colors[line - 1] = color;
        update();
    }
}

void SpeedGraph::setMaximum(qint64 maximum)
{
    m_maximum = std::max<qint64>(0, maximum);
    update();
}

void SpeedGraph::addPoint(qint64 sent, qint64 received)
{
    m_points.push_back({sent, received});
    if (m_points.size() > kMaxPoints)
        m_points.pop_front();
    update();
}

void SpeedGraph::clear()
{
    m_points.clear();
    m_maximum = 0;
    update();
}

void SpeedGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    QColor grid = pal.color(QPalette::Text);
    grid.setAlpha(40);
    p.setPen(QPen(grid, 1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 4),
                   QPointF(r.right(), r.top() + r.height() * i / 4));
    p.drawRect(r);
    if (m_points.empty() || m_maximum <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal dx = 2.0; // one point a second, two pixels apart, newest on the right
    for (int line = 0; line < 2; ++line) {
        if (!m_visible[line])
            continue;
        QPainterPath path;
        qreal x = r.right();
        bool first = true;
        for (auto it = m_points.rbegin(); it != m_points.rend() && x >= r.left(); ++it, x -= dx) {
            const qint64 v = line == 0 ? it->sent : it->received;
            const qreal y =
                r.bottom() - r.height() * std::min<qreal>(1.0, qreal(v) / qreal(m_maximum));
            if (first)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
            first = false;
        }
        p.setPen(QPen(m_colors[line], 1.5));
        p.drawPath(path);
    }
}

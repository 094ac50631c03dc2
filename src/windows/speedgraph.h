#pragma once

#include <QColor>
#include <QWidget>
#include <deque>

// A light scrolling graph of two lines, one point a second: bytes sent and received.
// A new point moves the picture one step to the left and paints only the strip at the right;
// the whole graph is drawn again only when the scale, a colour or a line's visibility changes.
class SpeedGraph : public QWidget {
    Q_OBJECT
public:
    explicit SpeedGraph(QWidget *parent = nullptr);

    // Pixels between two points.
    static constexpr int kStep = 2;

    void setLineVisible(int line, bool visible); // line 1 sent, line 2 received
    bool lineVisible(int line) const;
    void setLineColor(int line, const QColor &color);
    QColor lineColor(int line) const
    {
        return line == 1 || line == 2 ? m_colors[line - 1] : QColor();
    }
    void setMaximum(qint64 maximum);
    qint64 maximum() const { return m_maximum; }
    void addPoint(qint64 sent, qint64 received);
    void clear();
    int pointCount() const { return int(m_points.size()); }
    // Inside the frame: where the lines are drawn and what a new point scrolls.
    QRect plotArea() const { return rect().adjusted(1, 1, -1, -1); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Point {
        qint64 sent;
        qint64 received;
    };
    std::deque<Point> m_points;
    bool m_visible[2] = {true, true};
    QColor m_colors[2];
    qint64 m_maximum = 0;
};

/*
 * Tests SpeedGraph's painting through CountingGraph, which counts each paint event and adds up its
 * area before the graph itself paints. One test adds points a second at a time, checks that each
 * paints under a tenth of the graph, then compares the picture the platform holds with a full
 * repaint. The others check that repeating current settings paints nothing while a new maximum
 * repaints everything, and that points added while hidden are kept and drawn once shown.
 */
#include "windows/speedgraph.h"

#include <QPaintEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Counts the pixels a graph paints: a scrolled second must paint a strip, not the graph.
class CountingGraph : public SpeedGraph {
public:
    using SpeedGraph::SpeedGraph;
    // The area of every rectangle of every paint region since a test last set it to 0, kept as
    // qint64 to match the area the tests compute.
    qint64 painted = 0;
    // Paint events received; tests compare it before and after a step and never reset it.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        for (const QRect &r : event->region())
            painted += qint64(r.width()) * r.height();
        SpeedGraph::paintEvent(event);
    }
};

// What the window really shows: the platform's copy, not a fresh rendering.
QImage onScreen(QWidget *window, QWidget *graph)
{
    // The graph's top-left in window coordinates, since grabWindow takes its area relative to the
    // native window.
    const QPoint at = graph->mapTo(window, QPoint(0, 0));
    // Converted to RGB32 so that two grabs compare pixel for pixel, whatever format the screen
    // returns.
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), graph->width(), graph->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
} // namespace

class SpeedGraphTest : public QObject {
    Q_OBJECT
private slots:
    // Seconds added one by one and scrolled leave the same picture as drawing it all at once,
    // and each of them paints only a strip at the right.
    void scrollingMatchesAFullDrawing_data()
    {
        QTest::addColumn<QList<qint64>>("sent");
        QTest::addColumn<QList<qint64>>("received");
        QList<qint64> zigzag, steady, bursts, quiet;
        for (int i = 0; i < 90; ++i) {
            zigzag.append(i % 2 ? 900 : 100);
            steady.append(500);
            // The value is 1000 when i % 17 is 0, 1 or 2, and (i * 37) % 120, from 0 to 119,
            // otherwise.
            bursts.append(i % 17 < 3 ? 1000 : (i * 37) % 120);
            quiet.append(0);
        }
        QTest::newRow("zigzag against steady") << zigzag << steady;
        QTest::newRow("bursts against nothing") << bursts << quiet;
        // Only the first 7 seconds of each series.
        QTest::newRow("fewer points than columns") << zigzag.mid(0, 7) << bursts.mid(0, 7);
    }
    void scrollingMatchesAFullDrawing()
    {
        QFETCH(QList<qint64>, sent);
        QFETCH(QList<qint64>, received);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(5, 5, 5, 5);
        auto *graph = new CountingGraph(&window);
        layout->addWidget(graph);
        window.resize(131, 61);
        // The maximum is set before showing, so the first paint already uses this scale.
        graph->setMaximum(1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets the first full paint finish before counting starts.
        QCoreApplication::processEvents();
        const qint64 whole = qint64(graph->width()) * graph->height();
        for (int i = 0; i < sent.size(); ++i) {
            graph->painted = 0;
            graph->addPoint(sent[i], received[i]);
            QCoreApplication::processEvents();
            // A full redraw would paint all of whole, so each second must stay under a tenth of
            // it.
            QVERIFY2(graph->painted * 10 < whole, qPrintable(QString::number(graph->painted)));
        }
        const QImage scrolled = onScreen(&window, graph);
        // repaint paints the whole graph at once, giving the reference picture the scrolled one
        // must equal.
        graph->repaint();
        const QImage full = onScreen(&window, graph);
        // A grab clipped by the window would be smaller than the graph.
        QCOMPARE(scrolled.size(), graph->size());
        QCOMPARE(scrolled, full);
    }

    // A new scale, colour or line choice draws everything again; the same one draws nothing.
    void changesRedrawOnlyWhenSomethingChanged()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *graph = new CountingGraph(&window);
        layout->addWidget(graph);
        window.resize(120, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        graph->setMaximum(100);
        graph->addPoint(10, 20);
        QCoreApplication::processEvents();
        // The count after the first point; the next three calls set values the graph already has
        // and must add no paint.
        const int paints = graph->paints;
        graph->setMaximum(100);
        graph->setLineVisible(1, true);
        graph->setLineColor(2, graph->lineColor(2));
        QCoreApplication::processEvents();
        QCOMPARE(graph->paints, paints);
        graph->painted = 0;
        graph->setMaximum(200);
        QCoreApplication::processEvents();
        // After a new maximum the paints cover exactly the graph's whole area.
        QCOMPARE(graph->painted, qint64(graph->width()) * graph->height());
    }

    // Hidden, the graph only keeps its points; shown, it draws them all.
    void hiddenGraphKeepsItsPoints()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *graph = new CountingGraph(&window);
        layout->addWidget(graph);
        window.resize(120, 60);
        graph->setMaximum(100);
        for (int i = 0; i < 5; ++i)
            graph->addPoint(i * 20, 100 - i * 20);
        // Points added before the window is shown cause no paint.
        QCOMPARE(graph->paints, 0);
        QCOMPARE(graph->pointCount(), 5);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const QImage shown = onScreen(&window, graph);
        graph->repaint();
        // A full repaint changes nothing, so the first paint after showing already drew all five
        // points.
        QCOMPARE(shown, onScreen(&window, graph));
        graph->clear();
        QCOMPARE(graph->pointCount(), 0);
    }
};

QTEST_MAIN(SpeedGraphTest)
#include "speedgraph_test.moc"

/*
 * Tests window placement on two fake screens: main writes a screen layout for Qt's offscreen
 * platform and then runs PlacementTest. The data rows give ClampToScreens and SnapToEdges plain
 * rectangles and compare the result. The widget tests place real windows with PlaceWindow,
 * CentreWindow or KeepOnScreen and read back their position or frame. Every expected value depends
 * on the layout being set before QApplication exists.
 */
#include "windows/placement.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Two screens side by side on the offscreen platform: A (primary) 1024 x 600 at 0,0 and B
// 800 x 480 at 1024,0. Window frames are on, so framed windows are placed by their frame.
class PlacementTest : public QObject {
    Q_OBJECT

    static bool wholeOnAScreen(const QRect &frame)
    {
        // True once any screen's available area holds the whole frame, so a frame that straddles A
        // and B fits neither and fails.
        for (const QScreen *s : QGuiApplication::screens())
            if (s->availableGeometry().contains(frame))
                return true;
        return false;
    }

private slots:
    void rule_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        const QRect a(0, 0, 1024, 600);
        const QRect b(1024, 0, 800, 480);
        const QList<QRect> both{a, b};
        const QList<QRect> onlyA{a};
        QTest::newRow("inside stays")
            << QRect(100, 100, 200, 300) << both << QRect(100, 100, 200, 300);
        // The right edge 900 + 200 = 1100 passes A's 1024, so x becomes 1024 - 200 = 824 and the
        // size is kept.
        QTest::newRow("partly off the right of A")
            << QRect(900, 100, 200, 300) << onlyA << QRect(824, 100, 200, 300);
        // The bottom 400 + 300 = 700 passes B's 480, so y becomes 480 - 300 = 180 and x stays on
        // B.
        QTest::newRow("partly off the bottom of B")
            << QRect(1500, 400, 200, 300) << both << QRect(1500, 180, 200, 300);
        QTest::newRow("on B, B removed")
            << QRect(1500, 100, 200, 300) << onlyA << QRect(824, 100, 200, 300);
        QTest::newRow("off every screen, far left")
            << QRect(-5000, -5000, 200, 300) << both << QRect(0, 0, 200, 300);
        // The corner 1100,500 is right of A and below B's bottom, so the primary A takes it: x =
        // 1024 - 200 = 824, y = 600 - 300 = 300.
        QTest::newRow("point in no screen goes to the primary")
            << QRect(1100, 500, 200, 300) << both << QRect(824, 300, 200, 300);
        // A rectangle bigger than its screen takes that screen's whole size and origin.
        QTest::newRow("larger than B, shrunk to it")
            << QRect(1100, 10, 2000, 900) << both << QRect(1024, 0, 800, 480);
        QTest::newRow("larger than A") << QRect(10, 10, 3000, 3000) << onlyA << a;
        QTest::newRow("no screens: unchanged")
            << QRect(-10, -10, 5, 5) << QList<QRect>{} << QRect(-10, -10, 5, 5);
    }

    void rule()
    {
        QFETCH(QRect, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        // value(0) gives a null QRect for the empty list of the last row, so no index goes out of
        // range.
        const QRect primary = screens.value(0);
        QCOMPARE(ClampToScreens(stored, screens, primary), expected);
    }

    void snapping_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        // Area 0,0 1024 x 600; windows 100 x 50; distance 5.
        QTest::newRow("5 from the left: onto it")
            << QRect(5, 200, 100, 50) << QRect(0, 200, 100, 50);
        // Together with the row above: a gap of 5 snaps and a gap of 6 does not, so the distance
        // counts inclusively.
        QTest::newRow("6 from the left: stays") << QRect(6, 200, 100, 50) << QRect(6, 200, 100, 50);
        // The right edge 927 + 100 = 1027 is 3 past 1024, so x returns to 924.
        QTest::newRow("just past the right edge: back onto it")
            << QRect(927, 200, 100, 50) << QRect(924, 200, 100, 50);
        // The right edge at 1021 and the bottom at 597 are both 3 short, so both snap: 924 and
        // 550.
        QTest::newRow("bottom-right corner")
            << QRect(921, 547, 100, 50) << QRect(924, 550, 100, 50);
        QTest::newRow("above the top by 3") << QRect(300, -3, 100, 50) << QRect(300, 0, 100, 50);
        QTest::newRow("middle stays") << QRect(400, 300, 100, 50) << QRect(400, 300, 100, 50);
    }
    void snapping()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(SnapToEdges(frame, QRect(0, 0, 1024, 600), 5), expected);
    }

    void windowsEndWhollyVisible_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("framed");
        // One size fits a screen and the other exceeds both, so placement must shrink as well as
        // move.
        const QRect sizes[] = {QRect(0, 0, 300, 200), QRect(0, 0, 3000, 2000)};
        const QPoint points[] = {QPoint(-4000, -4000), QPoint(950, 550), QPoint(1700, 400),
                                 QPoint(2500, 100), QPoint(1100, 550)};
        // 2 framings x 2 sizes x 5 points give 20 rows; the points lie off both screens, near A's
        // corner, on B, right of B and under B.
        for (bool framed : {false, true})
            for (const QRect &size : sizes)
                for (const QPoint &p : points)
                    QTest::addRow("%s %dx%d at %d,%d", framed ? "framed" : "frameless",
                                  size.width(), size.height(), p.x(), p.y())
                        << QRect(p, size.size()) << framed;
    }

    void windowsEndWhollyVisible()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, framed);
        QWidget window(nullptr, framed ? Qt::Window : Qt::Window | Qt::FramelessWindowHint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PlaceWindow(&window, stored);
        // QTRY_VERIFY2 processes events and retries until its timeout, so geometry applied after
        // PlaceWindow returns still counts; on failure the message prints the last frame.
        QTRY_VERIFY2(wholeOnAScreen(window.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(window.frameGeometry().x())
                                    .arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())));
    }

    void storedOnBStaysOnB()
    {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.resize(200, 100);
        // 200 x 100 at 1700,450 reaches 1900,550, past B's right edge at 1824 and its bottom at
        // 480, so it moves to 1624,380 and stays on B.
        PlaceWindow(&window, QPoint(1700, 450));
        QCOMPARE(window.pos(), QPoint(1624, 380));
    }

    void centredAndKeptOnScreen()
    {
        QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window.resize(2000, 200);
        // The width of 2000 is cut to A's 1024 and the height is centred: (600 - 200) / 2 = 200.
        CentreWindow(&window, QGuiApplication::primaryScreen());
        QCOMPARE(window.frameGeometry(), QRect(0, 200, 1024, 200));

        window.resize(100, 100);
        window.move(-300, 900);
        // x = -300 rises to 0 and y = 900 falls to 600 - 100 = 500.
        KeepOnScreen(&window);
        QCOMPARE(window.pos(), QPoint(0, 500));
        window.move(10, 10);
        // A window already wholly on a screen is left where it is.
        KeepOnScreen(&window);
        QCOMPARE(window.pos(), QPoint(10, 10));
    }
};

int main(int argc, char **argv)
{
    // The directory and the file in it last until main returns, which is after every test has run.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // windowFrameMargins gives windows a frame, so the framed and frameless rows differ.
    file.write(R"({"windowFrameMargins": true, "screens": [
        {"name": "A", "x": 0, "y": 0, "width": 1024, "height": 600},
        {"name": "B", "x": 1024, "y": 0, "width": 800, "height": 480}]})");
    file.close();
    // This has to be set before QApplication is built, because the platform plugin is loaded when
    // it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    // Without exactly these two screens every expected value above would be wrong, so the run
    // stops.
    if (QGuiApplication::screens().size() != 2)
        qFatal("the offscreen platform did not take the two screens");
    PlacementTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "placement_test.moc"

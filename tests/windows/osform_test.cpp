/*
 * Tests TOSForm, the frameless tool window that shows connection cost, durations, speed and a
 * traffic graph. Each test writes options through opt() before building the form. applySettings or
 * show then reads them, and cleanup frees them and goes back to English. Figures arrive through
 * resetDisplay, showPlanTick and showTraffic. The tests check the layout against the graph height,
 * translucency, background shades, display growth, what a hidden window keeps, position storing
 * and clamping, drag snapping with edge snap, the toggle command and text fit.
 */
#include "common/langtext.h"
#include "settings/colourswatch.h"
#include "settings/settings.h"
#include "windows/osform.h"
#include "windows/speedgraph.h"
#include "windows/textfit.h"

#include <QAction>
#include <QGuiApplication>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class OSFormTest : public QObject {
    Q_OBJECT

    static TOptionsOptions &opt() { return Settings(); }

private slots:
    // Starts each test in English, so titles compare against English text.
    void init() { LanguageSwitch::set(Language::English); }
    void cleanup()
    {
        FreeSettings();
        LanguageSwitch::set(Language::English);
    }

    // Each row pairs the stored option with the expected graph height. A negative expectation is
    // measured from the screen: it is added to the available height.
    void sizeFollowsTheGraphHeight_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("graph");
        QTest::newRow("default") << 15 << 15;
        QTest::newRow("30") << 30 << 30;
        QTest::newRow("negative") << -4 << 8;
        QTest::newRow("taller than the screen") << 5000 << -45; // screen height - 45
    }
    void sizeFollowsTheGraphHeight()
    {
        QFETCH(int, option);
        QFETCH(int, graph);
        // A row of -45 becomes the available height minus 45, so the whole window, graph plus 45,
        // is exactly as tall as the screen. On a 600-pixel screen the graph is 555.
        if (graph < 0)
            graph += QGuiApplication::primaryScreen()->availableGeometry().height();
        opt().setInt(QStringLiteral("InaltimeGraphOS"), option);
        TOSForm form;
        form.applySettings();
        // The width is fixed. The graph starts at y 44 and the window is graph plus 45 tall, so
        // one pixel stays below the graph. The button beside it is one pixel taller than the
        // graph.
        QCOMPARE(form.width(), 168);
        QCOMPARE(form.height(), graph + 45);
        QCOMPARE(form.graph()->geometry().top(), 44);
        QCOMPARE(form.graph()->height(), graph);
        QCOMPARE(form.graphButton()->height(), graph + 1);
        QVERIFY(form.graphButton()->geometry().right() < form.width());
    }

    void aToolWindowWithoutFrame()
    {
        TOSForm form;
        QCOMPARE(form.windowType(), Qt::Tool);
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.windowTitle(), QStringLiteral("Online status"));
        opt().setBool(QStringLiteral("OSOnTop"), true);
        form.applySettings();
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        // The popup's first action is "Show on top". Triggering it turns the option off in the
        // settings and drops the flag from the window at once.
        form.popupMenu()->actions().first()->trigger(); // "Show on top" off
        QVERIFY(!opt().getBool(QStringLiteral("OSOnTop")));
        QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
        // Changing the flags must not lose the Tool window type.
        QCOMPARE(form.windowType(), Qt::Tool);
    }

    void shadesOfTheBackground()
    {
        const QColor c(100, 200, 250);
        // The shade changes each channel by a percent and rounds the result: 250 less 5% is 237.5,
        // giving 238. Adding 20% to 250 gives 300, which is held at 255. Black stays black, as a
        // percent of 0 is 0.
        QCOMPARE(OsShade(c, -5), QColor(95, 190, 238));
        QCOMPARE(OsShade(c, 20), QColor(120, 240, 255));
        QCOMPARE(OsShade(QColor(0, 0, 0), 40), QColor(0, 0, 0));
    }

    void translucency_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("opacity");
        // Expected opacity is on the 0 to 255 scale. With translucency off the value is ignored.
        // With it on, 0 is raised to 30 so the window never vanishes, and 999 is out of range and
        // gives a fully opaque window.
        QTest::newRow("off ignores the value") << false << 10 << 255;
        QTest::newRow("on") << true << 160 << 160;
        QTest::newRow("never invisible") << true << 0 << 30;
        QTest::newRow("out of range") << true << 999 << 255;
    }
    void translucency()
    {
        QFETCH(bool, on);
        QFETCH(int, value);
        QFETCH(int, opacity);
        opt().setBool(QStringLiteral("TransparentaOS"), on);
        opt().setInt(QStringLiteral("VTransparentaOS"), value);
        TOSForm form;
        form.applySettings();
        // windowOpacity is on a 0 to 1 scale, so it is scaled by 255 and rounded before comparing.
        QCOMPARE(qRound(form.windowOpacity() * 255), opacity);
    }

    void displaysShowTheAmountsAndGrowPastTheirDigits()
    {
        // Four digits is the starting width of the connection display. The red colour is stored in
        // its option form.
        opt().setInt(QStringLiteral("DigitsOS"), 4);
        opt().setInt(QStringLiteral("CuloareCostRosuOS"), OptionFromColour(QColor(200, 0, 0)));
        TOSForm form;
        form.show();
        form.resetDisplay(QStringLiteral("0 00"), QStringLiteral("12 50"),
                          QStringLiteral("01:02:03"));
        QCOMPARE(form.connectionDisplay()->digitCount(), 4);
        // resetDisplay sets the connection time to zero, the total time to the given text and the
        // speed to 0 KB/s.
        QCOMPARE(form.label("lbDurataConexiune")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(form.label("lbDurataTotal")->text(), QStringLiteral("01:02:03"));
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("0 KB/s"));
        PlanTickView view;
        // displayDigits puts a space where the decimal point was and keeps two decimals. 1234.5
        // becomes "1234 50", seven characters, so the four-digit display grows to 7. 98765.25
        // becomes eight characters.
        view.connectionCostDigits = displayDigits(1234.5, 2);
        view.totalCostDigits = displayDigits(98765.25, 2);
        // The red flag paints the connection display in the colour set as CuloareCostRosuOS above.
        view.connectionCostRed = true;
        view.duration = QStringLiteral("00:10:00");
        view.stepLeft = QStringLiteral("12 sec.");
        form.showPlanTick(view, QStringLiteral("05:00:00"));
        QCOMPARE(view.connectionCostDigits, QStringLiteral("1234 50"));
        QCOMPARE(form.connectionDisplay()->digitCount(), 7);
        QCOMPARE(form.totalDisplay()->digitCount(), 8);
        QCOMPARE(form.connectionDisplay()->palette().color(QPalette::WindowText),
                 QColor(200, 0, 0));
        QCOMPARE(form.label("lbSecRam")->text(), QStringLiteral("12 sec."));
        QCOMPARE(form.label("lbDurataTotal")->text(), QStringLiteral("05:00:00"));
    }

    void speedAndGraphFollowTheWindowsOwnMode()
    {
        // Mode 0 shows both lines. The speed is sent plus received, 1024 + 3072 = 4096 bytes,
        // shown as 4.0 KB/s, and the graph scale is peakSum.
        opt().setInt(QStringLiteral("GraphOS"), 0);
        TOSForm form;
        form.show();
        TrafficView t;
        t.sentLast = 1024;
        t.receivedLast = 3072;
        t.peakSum = 4096;
        t.peakSent = 2048;
        t.peakReceived = 3072;
        form.showTraffic(t);
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("4.0 KB/s"));
        QVERIFY(form.graph()->lineVisible(1) && form.graph()->lineVisible(2));
        QCOMPARE(form.graph()->maximum(), 4096);
        // Send only, from the graph popup: stored, line 1 alone, the send peak as scale.
        form.graphMenu()->actions().at(1)->trigger();
        QCOMPARE(opt().getInt(QStringLiteral("GraphOS")), 1);
        QVERIFY(form.graph()->lineVisible(1) && !form.graph()->lineVisible(2));
        QCOMPARE(form.graph()->maximum(), 2048);
        form.showTraffic(t);
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("1.0 KB/s"));
        // A reset also empties the graph and puts the speed back to 0 KB/s.
        form.resetDisplay(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("00:00:00"));
        QCOMPARE(form.graph()->pointCount(), 0);
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("0 KB/s"));
    }

    // A hidden window keeps the figures without setting them; shown, it has the latest at once.
    void hiddenWindowShowsTheLatestFiguresWhenShown()
    {
        opt().setInt(QStringLiteral("GraphOS"), 0);
        TOSForm form;
        form.resetDisplay(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("00:00:00"));
        PlanTickView view;
        view.connectionCostDigits = QStringLiteral("1 25");
        view.totalCostDigits = QStringLiteral("9 75");
        TrafficView t;
        t.sentLast = t.peakSent = t.peakSum = 2048;
        // Three seconds of figures arrive while the window is hidden. The labels stay at the reset
        // values, but the graph takes a point each second.
        for (int s = 1; s <= 3; ++s) {
            view.duration = QStringLiteral("00:00:0%1").arg(s);
            view.stepLeft = QStringLiteral("%1 s").arg(60 - s);
            form.showPlanTick(view, QStringLiteral("01:00:0%1").arg(s));
            form.showTraffic(t);
        }
        QCOMPARE(form.label("lbDurataConexiune")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("0 KB/s"));
        QCOMPARE(form.graph()->pointCount(), 3); // the graph keeps every second
        // Showing the window applies the last tick, the third second, to every label and to both
        // displays.
        form.show();
        QCOMPARE(form.label("lbDurataConexiune")->text(), QStringLiteral("00:00:03"));
        QCOMPARE(form.label("lbDurataTotal")->text(), QStringLiteral("01:00:03"));
        QCOMPARE(form.label("lbSecRam")->text(), QStringLiteral("57 s"));
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("2.0 KB/s"));
        QCOMPARE(form.connectionDisplay()->property("text").toString(), QStringLiteral("1 25"));
        QCOMPARE(form.totalDisplay()->property("text").toString(), QStringLiteral("9 75"));
        // Gone offline while hidden: the rest texts, not the last online figures.
        form.hide();
        // A tick and then a reset arrive while the window is hidden. Showing it applies the reset,
        // because it came last.
        form.showPlanTick(view, QStringLiteral("02:00:00"));
        form.resetDisplay(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("01:00:04"));
        form.show();
        QCOMPARE(form.label("lbDurataConexiune")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(form.label("lbDurataTotal")->text(), QStringLiteral("01:00:04"));
        QCOMPARE(form.label("lbVitezaCurenta")->text(), QStringLiteral("0 KB/s"));
    }

    void storedPositionUnlessRememberIsOff()
    {
        opt().setInt(QStringLiteral("OSStanga"), 100);
        opt().setInt(QStringLiteral("OSSus"), 50);
        // With remembering off, the stored place is used to position the window, a drag is not
        // written back, and the next show returns to the stored place.
        opt().setBool(QStringLiteral("SalveazaPozitieOS"), false);
        TOSForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pos(), QPoint(100, 50));
        form.move(200, 80); // a drag
        QCOMPARE(opt().getInt(QStringLiteral("OSStanga")), 100);
        form.hide();
        form.show();
        QCOMPARE(form.pos(), QPoint(100, 50));
        // Remembered: the drag's end is stored.
        opt().setBool(QStringLiteral("SalveazaPozitieOS"), true);
        // With remembering on, the move is written to both options at once.
        form.move(210, 90);
        QCOMPARE(opt().getInt(QStringLiteral("OSStanga")), 210);
        QCOMPARE(opt().getInt(QStringLiteral("OSSus")), 90);
    }

    // Each row is a stored position that leaves at least part of the window off the screen.
    void aStoredPlaceOffEveryScreenComesBackWhole_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("far right and below") << QPoint(5000, 4000);
        QTest::newRow("negative") << QPoint(-3000, -200);
        QTest::newRow("half off the right edge") << QPoint(750, 100);
    }
    void aStoredPlaceOffEveryScreenComesBackWhole()
    {
        QFETCH(QPoint, stored);
        opt().setInt(QStringLiteral("OSStanga"), stored.x());
        opt().setInt(QStringLiteral("OSSus"), stored.y());
        opt().setInt(QStringLiteral("InaltimeGraphOS"), 40);
        TOSForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole frame must lie inside the available area. The failure message gives the
        // position the window got.
        QVERIFY2(screen.contains(form.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(form.x()).arg(form.y())));
        // Bringing the window back on screen moves it without shrinking it.
        QCOMPARE(form.height(), 40 + 45);
    }

    void dragByHandStoresAndSnapsToTheEdges()
    {
        opt().setInt(QStringLiteral("OSStanga"), 100);
        opt().setInt(QStringLiteral("OSSus"), 100);
        opt().setBool(QStringLiteral("SalveazaPozitieOS"), true);
        TOSForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // By the time label: a drag by hand (the offscreen platform cannot move windows).
        QLabel *label = form.label("lbDurataConexiune");
        const QPoint at(3, 3);
        // The pointer where it takes the window to `place`.
        const auto dragTo = [&](const QPoint &place) {
            // mapTo gives the press point in form coordinates. Adding the target place gives the
            // global pointer position that keeps that offset and puts the form's corner at place.
            // mapFromGlobal turns that into label coordinates for mouseMove.
            QTest::mouseMove(label, label->mapFromGlobal(place + label->mapTo(&form, at)));
        };
        QTest::mousePress(label, Qt::LeftButton, {}, at);
        dragTo(QPoint(120, 110));
        // The drag goes through the label and stores the new place, since remembering is on.
        QTRY_COMPARE(form.pos(), QPoint(120, 110));
        QCOMPARE(opt().getInt(QStringLiteral("OSStanga")), 120);
        QCOMPARE(opt().getInt(QStringLiteral("OSSus")), 110);
        // Within 5 pixels of the left edge: onto it; 6 away from the top: left there.
        dragTo(QPoint(screen.left() + 4, screen.top() + 6));
        QTRY_COMPARE(form.pos(), QPoint(screen.left(), screen.top() + 6));
        QCOMPARE(opt().getInt(QStringLiteral("OSStanga")), screen.left());
        QTest::mouseRelease(label, Qt::LeftButton);
        // The button keeps its presses.
        QTest::mousePress(form.findChild<QPushButton *>(QStringLiteral("btnGrafic")),
                          Qt::LeftButton);
        QCOMPARE(form.x(), screen.left());
    }

    void doubleClickOrCloseRunTheCommand()
    {
        TOSForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy toggled(&form, &TOSForm::toggleRequested);
        // Each of the three routes, a double click on the display, a double click on the window
        // itself, and the popup's last action, emits toggleRequested once.
        QTest::mouseDClick(form.connectionDisplay(), Qt::LeftButton);
        QTest::mouseDClick(&form, Qt::LeftButton, {}, QPoint(2, 30));
        form.popupMenu()->actions().last()->trigger();
        QCOMPARE(toggled.count(), 3);
        QAction disconnect(QStringLiteral("Disconnect"));
        // The disconnect action given here is added to the popup menu.
        form.setDisconnectAction(&disconnect);
        QVERIFY(form.popupMenu()->actions().contains(&disconnect));
    }

    void textsFitInBothLanguages_data() { AddLanguageRows(); }
    void textsFitInBothLanguages()
    {
        const bool romanian = SwitchToRowLanguage();
        TOSForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        PlanTickView view;
        view.connectionCostDigits = QStringLiteral("0 00");
        view.totalCostDigits = QStringLiteral("0 00");
        // The longest expected figures: three-digit hours, a byte step with two decimals and a
        // speed of 99 MB per second. The labels must hold them unclipped in both languages.
        view.duration = QStringLiteral("100:59:59");
        view.stepLeft = QStringLiteral("1023.99 KB");
        form.showPlanTick(view, QStringLiteral("999:59:59"));
        TrafficView t;
        t.sentLast = t.peakSum = t.peakSent = 99 * 1024 * 1024; // 99 MB a second
        form.showTraffic(t);
        SaveShot(&form, romanian);
        const QStringList clipped = ClippedTexts(&form);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(OSFormTest)
#include "osform_test.moc"

/*
 * Tests the fade-in helper attached to a window. On each show it starts the window at opacity 0
 * and raises it by a step per tick until it reaches 255. It reads its on/off switch and its step
 * from the settings. Most tests drive step() by hand with a large DurataFade, so the timer never
 * fires first; one test sets a small value and lets the timer run. Actions given to whenOpaque run
 * once the window is opaque, and are dropped if it is hidden first. init frees the settings, so
 * each test sets its own.
 */
#include "settings/settings.h"
#include "windows/fadein.h"

#include <QWidget>
#include <QtTest>

class FadeInTest : public QObject {
    Q_OBJECT
private slots:
    void init() { FreeSettings(); }

    void ticksUpByTheStepAndStopAt255()
    {
        // With a step of 100 the opacity goes 100, 200, then 300 would pass 255, so three ticks
        // end the fade.
        Settings().setBool(QStringLiteral("EfectFade"), true);
        Settings().setInt(QStringLiteral("DurataFade"), 1000); // ticked by hand below
        Settings().setInt(QStringLiteral("TreaptaFade"), 100);
        QWidget window;
        FadeIn *fade = FadeIn::attach(&window);
        QSignalSpy finished(fade, &FadeIn::finished);
        window.show();
        QVERIFY(fade->running());
        // Showing the window makes it fully transparent before any tick.
        QCOMPARE(window.windowOpacity(), 0.0);
        QList<int> seen;
        while (fade->running()) {
            fade->step();
            seen.append(fade->opacity());
        }
        // The last tick would pass 255: the opacity is set to 255 and the timer stops.
        QCOMPARE(seen, (QList<int>{100, 200, 255}));
        // windowOpacity is on a 0 to 1 scale, so 255 reads back as 1.0.
        QCOMPARE(window.windowOpacity(), 1.0);
        QCOMPARE(finished.count(), 1);

        // Every show fades again.
        window.hide();
        window.show();
        QVERIFY(fade->running());
        // Hiding and showing again resets the opacity to 0 and restarts the fade.
        QCOMPARE(fade->opacity(), 0);
    }

    void fixedStepIgnoresTheOption()
    {
        Settings().setBool(QStringLiteral("EfectFade"), true);
        Settings().setInt(QStringLiteral("DurataFade"), 1000);
        Settings().setInt(QStringLiteral("TreaptaFade"), 200);
        QWidget window;
        // The second argument fixes the step at 20. The TreaptaFade value of 200 would have ended
        // the fade in two ticks.
        FadeIn *fade = FadeIn::attach(&window, 20);
        window.show();
        int ticks = 0;
        while (fade->running()) {
            fade->step();
            ++ticks;
        }
        QCOMPARE(ticks, 13); // 20 x 12 = 240, then 255
    }

    void timerRunsTheFadeAndActionsWaitForIt()
    {
        Settings().setBool(QStringLiteral("EfectFade"), true);
        // A short interval lets QTRY_COMPARE see the whole fade end within its timeout.
        Settings().setInt(QStringLiteral("DurataFade"), 5);
        Settings().setInt(QStringLiteral("TreaptaFade"), 40);
        QWidget window;
        FadeIn *fade = FadeIn::attach(&window);
        window.show();
        double opacityWhenRun = -1;
        fade->whenOpaque([&] { opacityWhenRun = window.windowOpacity(); });
        // The action does not run while the window is still fading.
        QCOMPARE(opacityWhenRun, -1.0);
        QTRY_COMPARE(opacityWhenRun, 1.0);
        QVERIFY(!fade->running());

        // Already opaque: the action runs on the next turn of the event loop.
        bool ran = false;
        fade->whenOpaque([&] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    void fadeOffShowsAtOnce()
    {
        Settings().setBool(QStringLiteral("EfectFade"), false);
        QWidget window;
        // The opacity is set below 1 beforehand, to show that the show itself forces full opacity
        // when fading is off.
        window.setWindowOpacity(0.5);
        FadeIn *fade = FadeIn::attach(&window);
        QSignalSpy finished(fade, &FadeIn::finished);
        bool ran = false;
        fade->whenOpaque([&] { ran = true; });
        window.show();
        QVERIFY(!fade->running());
        QCOMPARE(window.windowOpacity(), 1.0);
        // Even without fading, the action is deferred to the event loop, and finished is still
        // emitted once.
        QTRY_VERIFY(ran);
        QCOMPARE(finished.count(), 1);
    }

    void hiddenWindowDropsItsActions()
    {
        Settings().setBool(QStringLiteral("EfectFade"), true);
        Settings().setInt(QStringLiteral("DurataFade"), 1000);
        QWidget window;
        FadeIn *fade = FadeIn::attach(&window);
        window.show();
        bool ran = false;
        fade->whenOpaque([&] { ran = true; });
        // Hiding stops the fade and drops the pending action, so the next fade ends without
        // running it.
        window.hide();
        QVERIFY(!fade->running());
        window.show();
        while (fade->running())
            fade->step();
        // Flushes any deferred call before the check, so a queued action would have run by now.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

// There is no QTEST_MAIN here: this function runs the tests and returns the qExec result, which is
// 0 when all pass.
int runFadeInTest(int argc, char **argv)
{
    FadeInTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fadein_test.moc"

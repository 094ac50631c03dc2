// Every window of the connection-time tools fits a 1024x600 screen with its texts whole, in
// both languages. With WIREPENNY_SHOTS=folder the windows are also saved as pictures.
#include "common/clock.h"
#include "common/langtext.h"
#include "settings/settings.h"
#include "tools/clocksynchronizer.h"
#include "tools/ipsform.h"
#include "tools/programsforms.h"
#include "tools/reminderforms.h"
#include "tools/timesyncform.h"
#include "windows/textfit.h"

#include <QPlainTextEdit>
#include <QtTest>
#include <functional>
#include <memory>

// Each slot builds one or more windows and passes each to check, which runs it through English and
// then Romanian.
class ToolWindowsFitTest : public QObject {
    Q_OBJECT

    void check(QWidget *w)
    {
        for (const bool romanian : {false, true}) {
            // The language is switched before adjustSize, so the size is taken from that
            // language's texts.
            LanguageSwitch::set(romanian ? Language::Romanian : Language::English);
            w->adjustSize();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::qWait(400); // past the fade-in
            // The frame geometry, which includes any window decorations, must fit 1024x600. The
            // window's objectName is the failure message.
            QVERIFY2(w->frameGeometry().width() <= 1024 && w->frameGeometry().height() <= 600,
                     qPrintable(w->objectName()));
            const QStringList clipped = ClippedTexts(w);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
            // The picture is saved only after both checks pass.
            SaveShot(w, romanian);
            w->hide();
        }
        // Goes back to English, so the next slot starts there whichever language check ended on.
        LanguageSwitch::set(Language::English);
    }

private slots:
    // Frees the settings after each slot, so options a window changed do not reach the next slot.
    void cleanup() { FreeSettings(); }

    void timeSync()
    {
        ClockSynchronizer clock;
        TTimeSyncForm w(clock);
        check(&w);
    }
    void programs()
    {
        TPornireOnlineForm w;
        check(&w);
        TPornireOnlineParamsForm d;
        // The arguments hold a quoted part with a space, so the parameters window is measured with
        // a longer filled-in text.
        d.setEntry(
            {QStringLiteral("/usr/bin/thunderbird"), QStringLiteral("-P \"work mail\""), 1, true});
        check(&d);
    }
    void reminders()
    {
        TReminderForm w;
        check(&w);
        TReminderObjPropertiesForm d;
        TReminderObj r;
        r.date = dt::dateOf(Clock::now());
        r.message = QStringLiteral("Pay the phone bill\nbefore Friday");
        d.setEntry(r, Clock::now());
        check(&d);
        // The event window is taken from the reminder form rather than built alone.
        TEvenimentAtinsForm *event = w.eventWindow();
        event->showReminder(QStringLiteral("16.12.2026, 10:30:00"), r.message);
        check(event);
    }
    void ipWindow()
    {
        TIPsForm w({true, QStringLiteral("10.64.1.2"), QStringLiteral("10.64.0.1")});
        // w lives on the stack, so it must not be deleted when it is closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        check(&w);
        // The window is checked a second time, after lookup, so it must also fit with whatever
        // lookup puts into it.
        w.lookup();
        check(&w);
    }
};

QTEST_MAIN(ToolWindowsFitTest)
#include "toolwindowsfit_test.moc"

// The reminder windows: firing, the event window, the properties dialog.
#include "common/clock.h"
#include "common/inifile.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "settings/settings.h"
#include "tools/reminderforms.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Fixed moment for every test; init sets the manual clock to it, so due checks never depend on the
// real time.
const TDateTime kNow = dt::encodeDateTime(2026, 12, 16, 10, 30, 0);

// Builds a reminder of the default kind at moment, split into its date and time parts.
TReminderObj at(TDateTime moment, const QString &message, bool active = true)
{
    TReminderObj r;
    r.date = dt::dateOf(moment);
    r.time = dt::timeOf(moment);
    r.message = message;
    r.active = active;
    return r;
}

// Reads the Activ flag of entry i straight from the saved file, which is what a restart would see.
bool activeInFile(int i)
{
    return IniFile(ReminderList::filePath())
        .readBool(QStringLiteral("Item") + QString::number(i), QStringLiteral("Activ"));
}
} // namespace

class ReminderFormTest : public QObject {
    Q_OBJECT

    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

    // Writes items to the reminder file that forms created afterwards read.
    static void writeList(const QList<TReminderObj> &items)
    {
        ReminderList list;
        list.items = items;
        QVERIFY(list.save(ReminderList::filePath()));
    }

private slots:
    void init()
    {
        Clock::setManual(kNow);
        MessageSeam::activate();
        // Romanian makes the captions below Romanian ("Da", "Urmatoarea conectare"); cleanup
        // switches back to English.
        LanguageSwitch::set(Language::Romanian);
    }
    void cleanup()
    {
        QFile::remove(ReminderList::filePath());
        MessageSeam::deactivate();
        Clock::useSystem();
        FreeSettings();
        LanguageSwitch::set(Language::English);
    }

    void dueRemindersFireOneAtATimeAndOnlyOnce()
    {
        // Two are due (an hour and a minute ago), one is inactive and one lies an hour ahead.
        writeList({at(kNow - dt::kHour, QStringLiteral("first\nline two")),
                   at(kNow - dt::kMinute, QStringLiteral("second")),
                   at(kNow - dt::kHour, QStringLiteral("inactive"), false),
                   at(kNow + dt::kHour, QStringLiteral("future"))});
        QWidget main;
        {
            TReminderForm reminders(&main);
            // Both due reminders qualify, but the first in list order is shown.
            reminders.checkReminders(); // the first check after start-up
            TEvenimentAtinsForm *event = reminders.eventWindow();
            QVERIFY(event->isVisible());
            QCOMPARE(event->windowTitle(), QStringLiteral("Memento"));
            QVERIFY(event->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(child<QPlainTextEdit>(event, "mmEveniment")->toPlainText(),
                     QStringLiteral("first\nline two"));
            QVERIFY(!child<QLabel>(event, "lbMomentActivare")->text().isEmpty());
            // Entry 0 is marked inactive in the file as soon as it fires, so a restart does not
            // show it again.
            QVERIFY(!activeInFile(0)); // in the file at once
            QVERIFY(activeInFile(1));
            // The second waits while the first shows.
            reminders.checkReminders();
            // While the event window is visible, another check leaves the second due reminder
            // untouched.
            QVERIFY(activeInFile(1));
            QCOMPARE(child<QPlainTextEdit>(event, "mmEveniment")->toPlainText(),
                     QStringLiteral("first\nline two"));
            // The block ends so the first form is destroyed before a new one loads the same file.
            event->hide();
        }
        // A restart: the second fires, the first never again, the others stay quiet.
        TReminderForm again(&main);
        again.checkReminders();
        TEvenimentAtinsForm *event = again.eventWindow();
        QVERIFY(event->isVisible());
        QCOMPARE(child<QPlainTextEdit>(event, "mmEveniment")->toPlainText(),
                 QStringLiteral("second"));
        child<QPushButton>(event, "btOK")->click();
        QVERIFY(!event->isVisible());
        // After the clock moves on nothing else fires: the fired ones are inactive and the future
        // one is still ahead.
        Clock::advance(2);
        again.checkReminders();
        QVERIFY(!event->isVisible());
        // Fired reminders stay in the list as inactive entries rather than being removed.
        QCOMPARE(again.list().items.size(), 4);
    }

    void nextConnectionFiresOnTheNextConnectionAndDeleteRemovesIt()
    {
        TReminderObj r = at(kNow - dt::kMinute, QStringLiteral("call home"));
        r.kind = TReminderObj::NextConnection;
        writeList({r});
        QWidget main;
        TReminderForm reminders(&main);
        TDateTime since = 0;
        // Replaces the source of the connection start; 0 means offline in these tests.
        reminders.onlineSince = [&] { return since; };
        reminders.checkReminders(); // offline
        QVERIFY(!reminders.eventWindow()->isVisible());
        // The reminder was saved a minute ago and the link has been up for two, so it belongs to
        // this connection and waits.
        since = kNow - 2 * dt::kMinute; // online since before it was saved: same connection
        reminders.checkReminders();
        QVERIFY(!reminders.eventWindow()->isVisible());
        // A connection starting at kNow began after the reminder was saved, so it fires.
        since = kNow; // the next connection
        reminders.checkReminders();
        TEvenimentAtinsForm *event = reminders.eventWindow();
        QVERIFY(event->isVisible());
        QCOMPARE(child<QLabel>(event, "lbMomentActivare")->text(),
                 QStringLiteral("Urmatoarea conectare"));
        child<QPushButton>(event, "btDelete")->click();
        QVERIFY(!event->isVisible());
        QVERIFY(reminders.list().items.isEmpty());
        // The default of -1 tells a missing key apart from a written count of 0.
        QCOMPARE(IniFile(ReminderList::filePath())
                     .readInteger(QStringLiteral("Reminder"), QStringLiteral("Items"), -1),
                 0);
    }

    void listWindowAddsEditsDeletesAndSavesOnClose()
    {
        writeList({at(kNow + dt::kHour, QStringLiteral("a\nb"))});
        QWidget main;
        TReminderForm reminders(&main);
        QList<TReminderObj> answers{at(kNow + 2 * dt::kHour, QStringLiteral("new"))};
        // Stands in for the properties dialog: one accepted answer, then cancel.
        reminders.editEntry = [&](TReminderObj &e) {
            if (answers.isEmpty())
                return false;
            e = answers.takeFirst();
            return true;
        };
        reminders.open();
        auto *view = child<QTreeWidget>(&reminders, "lvReminder");
        QCOMPARE(view->topLevelItemCount(), 1);
        // The lines of the message are joined with " ; ", and column 2 shows the active flag.
        QCOMPARE(view->topLevelItem(0)->text(1), QStringLiteral("a ; b"));
        QCOMPARE(view->topLevelItem(0)->text(2), QStringLiteral("Da"));
        reminders.add();
        QCOMPARE(view->topLevelItemCount(), 2);
        reminders.add(); // cancelled
        QCOMPARE(view->topLevelItemCount(), 2);
        view->setCurrentItem(view->topLevelItem(0));
        // Confirms deleting row 0, the original reminder, leaving only the new one.
        MessageSeam::queueAnswer(true);
        reminders.remove();
        QCOMPARE(view->topLevelItemCount(), 1);
        child<QPushButton>(&reminders, "btClose")->click();
        QVERIFY(!reminders.isVisible());
        ReminderList saved;
        // The second argument is the moment used to fill in bad dates or times while loading.
        saved.load(ReminderList::filePath(), kNow);
        QCOMPARE(saved.items.size(), 1);
        QCOMPARE(saved.items[0].message, QStringLiteral("new"));
    }

    void propertiesDialogKeepsTheMomentANextConnectionReminderIsSaved()
    {
        TReminderObjPropertiesForm d;
        // TDateTime counts days, so adding 1 gives the same time on the next day: 17 December,
        // 10:30.
        TReminderObj r = at(kNow + 1, QStringLiteral("x"));
        d.setEntry(r, kNow);
        auto *date = child<QDateEdit>(&d, "dtpData");
        auto *time = child<QTimeEdit>(&d, "dtpTimp");
        QVERIFY(date->isEnabled());
        QCOMPARE(date->date(), QDate(2026, 12, 17));
        QCOMPARE(time->time(), QTime(10, 30, 0));
        // rbMA2 selects the next-connection kind, which has no date or time to edit.
        child<QRadioButton>(&d, "rbMA2")->setChecked(true);
        QVERIFY(!date->isEnabled());
        QVERIFY(!time->isEnabled());
        child<QRadioButton>(&d, "rbActiv2")->setChecked(true);
        // rbActiv2 clears active; for a next-connection reminder entry() stores the given moment
        // kNow as date plus time, the moment a later connection start is compared with.
        const TReminderObj next = d.entry(kNow);
        QCOMPARE(next.kind, int(TReminderObj::NextConnection));
        QCOMPARE(next.date + next.time, kNow);
        QVERIFY(!next.active);
        child<QRadioButton>(&d, "rbMA1")->setChecked(true);
        // Back to a fixed moment: the date field still holds 17 December, so only the time
        // changes.
        time->setTime(QTime(23, 59, 58));
        const TReminderObj later = d.entry(kNow);
        QCOMPARE(later.kind, int(TReminderObj::AtMoment));
        QCOMPARE(later.date, dt::encodeDate(2026, 12, 17));
        QCOMPARE(later.time, dt::encodeTime(23, 59, 58));
    }
};

QTEST_MAIN(ReminderFormTest)
#include "reminderform_test.moc"

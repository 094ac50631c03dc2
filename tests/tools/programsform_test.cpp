// The windows of the programs launched on connect.
#include "common/dialogs.h"
#include "common/langtext.h"
#include "common/messagebox.h"
#include "settings/settings.h"
#include "tools/onlineprograms.h"
#include "tools/programsforms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

// Qt Test class for the program list window and its properties dialog; the seams switched on in
// init answer message boxes and file choosers, so no test waits on a user.
class ProgramsFormTest : public QObject {
    Q_OBJECT

    template <typename T> static T *child(QWidget *w, const char *name)
    {
        // Looks up a control by object name; qFatal stops the whole run when it is absent, so a
        // renamed control is reported by its name.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }

private slots:
    void init()
    {
        MessageSeam::activate();
        DialogSeam::activate();
        // English fixes the captions compared below, such as "Minimized" and "Yes".
        LanguageSwitch::set(Language::English);
    }
    void cleanup()
    {
        MessageSeam::deactivate();
        DialogSeam::deactivate();
        // Removes the list file each test saves, so the next test starts without it.
        QFile::remove(OnlinePrograms::filePath());
        FreeSettings();
    }

    void listIsReadShownEditedAndWrittenOnClose()
    {
        // Two entries: /bin/sh with mode 1 and close-on-disconnect set, and true with mode 0 and
        // the flag clear.
        QVERIFY(OnlinePrograms::save(
            OnlinePrograms::filePath(),
            {{QStringLiteral("/bin/sh"), QStringLiteral("-c \"sleep 1\""), 1, true},
             {QStringLiteral("true"), QString(), 0, false}}));
        TPornireOnlineForm w;
        QList<TPornireOnlineObj> answers{
            {QStringLiteral("/bin/true"), QStringLiteral("x"), 2, true}};
        // Stands in for the properties dialog: the first call fills the entry with /bin/true and
        // accepts, each later call cancels.
        w.editEntry = [&](TPornireOnlineObj &e) {
            if (answers.isEmpty())
                return false; // Cancel
            e = answers.takeFirst();
            return true;
        };
        bool checked = false;
        // open() returns only after the window has closed, so the checks run from a zero-delay
        // timer inside its event loop and end by clicking OK; checked proves they ran through.
        QTimer::singleShot(0, &w, [&] {
            auto *list = child<QTreeWidget>(&w, "lvPrograme");
            QCOMPARE(list->topLevelItemCount(), 2);
            // The whole parameter text is wrapped in double quotes even though it holds quotes
            // itself.
            QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("/bin/sh \"-c \"sleep 1\"\""));
            // Column 1 shows the display mode as text (mode 1 Minimized, mode 2 Maximized) and
            // column 2 the close-on-disconnect flag as Yes or No.
            QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Minimized"));
            QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Yes"));
            QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("No"));
            w.add(); // the dialog answers with a new program
            QCOMPARE(list->topLevelItemCount(), 3);
            QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Maximized"));
            w.add(); // cancelled: no row
            QCOMPARE(list->topLevelItemCount(), 3);
            list->setCurrentItem(list->topLevelItem(1));
            // remove asks for confirmation: the queued false keeps the row, then true deletes row
            // 1, the "true" entry.
            MessageSeam::queueAnswer(false);
            w.remove();
            QCOMPARE(list->topLevelItemCount(), 3);
            MessageSeam::queueAnswer(true);
            w.remove();
            QCOMPARE(list->topLevelItemCount(), 2);
            checked = true;
            child<QPushButton>(&w, "btOK")->click();
        });
        w.open();
        QVERIFY(checked);
        // OK writes the list: /bin/sh stays first and the added /bin/true follows with mode 2.
        const QList<TPornireOnlineObj> saved = OnlinePrograms::load(OnlinePrograms::filePath());
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[0].path, QStringLiteral("/bin/sh"));
        QCOMPARE(saved[1].path, QStringLiteral("/bin/true"));
        QCOMPARE(saved[1].displayMode, 2);
    }

    void propertiesDialogChoosesAtOnceAndRefusesWhatCannotRun()
    {
        TPornireOnlineParamsForm d;
        // An empty entry makes the dialog open the file chooser as soon as it is shown; the seam
        // answers /bin/sh, and QTRY_COMPARE polls because the chooser runs after show() returns.
        d.setEntry({});
        DialogSeam::setNextFileName(QStringLiteral("/bin/sh"));
        d.show();
        QTRY_COMPARE(child<QLineEdit>(&d, "edCale")->text(), QStringLiteral("/bin/sh"));
        QCOMPARE(DialogSeam::fileRequests().size(), 1);

        // An unclosed double quote shows the warning label; closing the quote hides it again.
        child<QLineEdit>(&d, "edParametrii")->setText(QStringLiteral("-c \"echo hi"));
        QVERIFY(child<QLabel>(&d, "lbQuoteWarning")->isVisible());
        child<QLineEdit>(&d, "edParametrii")->setText(QStringLiteral("-c \"echo hi\""));
        QVERIFY(!child<QLabel>(&d, "lbQuoteWarning")->isVisible());

        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An existing file without execute permission: OK is refused, the dialog stays open and
        // exactly one message naming the path is shown.
        child<QLineEdit>(&d, "edCale")->setText(plain);
        child<QPushButton>(&d, "btOK")->click();
        QVERIFY(d.isVisible());
        QCOMPARE(MessageSeam::shown().size(), 1);
        QVERIFY(MessageSeam::shown().first().text.contains(plain));

        // A bare name found in PATH is accepted and stored as typed.
        child<QLineEdit>(&d, "edCale")->setText(QStringLiteral("sh"));
        child<QRadioButton>(&d, "rbInchide1")->setChecked(true);
        // rbMP2 maps to display mode 1 and rbInchide1 sets closeOnDisconnect.
        child<QRadioButton>(&d, "rbMP2")->setChecked(true);
        child<QPushButton>(&d, "btOK")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const TPornireOnlineObj e = d.entry();
        QCOMPARE(e.path, QStringLiteral("sh"));
        QCOMPARE(e.parameters, QStringLiteral("-c \"echo hi\""));
        QCOMPARE(e.displayMode, 1);
        QVERIFY(e.closeOnDisconnect);

        // An existing entry does not open the chooser.
        TPornireOnlineParamsForm again;
        again.setEntry(e);
        again.show();
        // Gives the dialog time to open a chooser; the request count must stay at one.
        QTest::qWait(50);
        QCOMPARE(DialogSeam::fileRequests().size(), 1);
    }
};

QTEST_MAIN(ProgramsFormTest)
#include "programsform_test.moc"

/*
 * Tests the tariff plan manager window and the EditorLauncher that starts an external plan editor.
 * init() gives each test an empty plan folder, English texts, no default plan, and message boxes
 * whose answers the test queues and whose texts it can read back. A shell script from
 * writeFakeEditor takes the editor's place. It records its pid and arguments in a temporary folder
 * and runs until the test creates a release file, so each test decides when the editor ends and
 * the finished signal fires.
 */
#include "common/langtext.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "settings/settings.h"
#include "tariff/editorlauncher.h"
#include "tariff/managertarifeform.h"
#include "tariff/planfile.h"
#include "tariff/plantree.h"
#include "tariff/planwriter.h"
#include "windows/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <csignal>

namespace {
// A stand-in editor: writes its pid and its arguments (one per line), then waits until the
// test creates the "release" file beside it (or removes its folder).
QString writeFakeEditor(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("fake-editor"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The arguments go to args.tmp and are then renamed to args, so a test waiting for args never
    // reads a half-written list. The wait loop also ends once the folder is removed, so the script
    // ends along with the QTemporaryDir.
    f.write(QStringLiteral("#!/bin/sh\n"
                           "d='%1'\n"
                           "echo $$ > \"$d/pid\"\n"
                           "for a in \"$@\"; do echo \"$a\"; done > \"$d/args.tmp\"\n"
                           "mv \"$d/args.tmp\" \"$d/args\"\n"
                           "while [ -d \"$d\" ] && [ ! -e \"$d/release\" ]; do sleep 0.05; done\n")
                .arg(dir.path())
                .toUtf8());
    f.close();
    // The execute bit is needed for the launcher to run the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Gives an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Creates an empty file, or empties an existing one; the file closes when f leaves scope.
void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

TestPlan planOf(const QString &provider, const QString &description)
{
    TestPlan p;
    p.provider = provider;
    p.description = description;
    return p;
}
} // namespace

class ManagerTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The plan folder is emptied and then made again, so listing finds a folder with nothing
        // in it. An empty TarifImplicit means no default plan.
        ClearPlanFolder();
        QDir().mkpath(Paths::planFolder());
        MessageSeam::activate();
        LanguageSwitch::set(Language::English);
        Settings().setString(QStringLiteral("TarifImplicit"), QString());
    }
    void cleanup() { MessageSeam::deactivate(); }

    void launcherWatchesAnEditorThatOutlivesIt()
    {
        QTemporaryDir dir;
        // Both the folder and the file name hold blanks and parentheses. The file need not exist
        // for the launch.
        const QString plan = dir.filePath(QStringLiteral("my plans (2)/Home plan.wp5"));
        auto *launcher = new EditorLauncher;
        launcher->setProgram(writeFakeEditor(dir));
        QSignalSpy finished(launcher, &EditorLauncher::finished);
        QVERIFY(launcher->launch(plan));
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("args"))));
        // The path reaches the editor as one argument, blanks and parentheses as they are.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("args"))), plan.toUtf8() + '\n');
        // One editor still runs. After 200 ms with no finished signal, the launcher has not taken
        // the editor's start for its end.
        QCOMPARE(launcher->running(), 1);
        QTest::qWait(200);
        QCOMPARE(finished.size(), 0);
        touch(dir.filePath(QStringLiteral("release")));
        QTRY_COMPARE(finished.size(), 1);
        // The finished signal carries the plan path the editor was started with.
        QCOMPARE(finished[0][0].toString(), plan);
        QCOMPARE(launcher->running(), 0);

        // Ending the launcher (the window or the program that started the editor) leaves the
        // editor running.
        QFile::remove(dir.filePath(QStringLiteral("release")));
        QFile::remove(dir.filePath(QStringLiteral("args")));
        // An empty path starts the editor with no argument at all rather than with an empty one.
        // An empty argument would have written a single newline to args.
        QVERIFY(launcher->launch(QString()));
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("args"))));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("args"))), QByteArray()); // a new plan
        const pid_t pid = pid_t(readAll(dir.filePath(QStringLiteral("pid"))).trimmed().toInt());
        delete launcher;
        QTest::qWait(200);
        // Signal 0 only tests that the process exists. A result of 0 means the editor outlived the
        // deleted launcher.
        QCOMPARE(::kill(pid, 0), 0);
        // Lets the editor end, so it does not linger after the test.
        touch(dir.filePath(QStringLiteral("release")));

        // The program path names no file, so launch returns false and fills the error text.
        EditorLauncher missing;
        missing.setProgram(dir.filePath(QStringLiteral("none")));
        QString error;
        QVERIFY(!missing.launch(QString(), &error));
        QVERIFY(!error.isEmpty());
    }

    void planNameOfFile()
    {
        const QString folder = Paths::planFolder();
        // The name is the file name without its extension, and only for files in the plan folder.
        // Upper-case .WP5 counts, only the last dot is cut (a.b), and .wpt files or paths
        // elsewhere give an empty name.
        QCOMPARE(PlanNameOfFile(folder + QStringLiteral("/Home.wp5")), QStringLiteral("Home"));
        QCOMPARE(PlanNameOfFile(folder + QStringLiteral("/a.b.WP5")), QStringLiteral("a.b"));
        QCOMPARE(PlanNameOfFile(folder + QStringLiteral("/old.wpt")), QString());
        QCOMPARE(PlanNameOfFile(QStringLiteral("/tmp/Home.wp5")), QString());
        QCOMPARE(PlanNameOfFile(QString()), QString());
    }

    void emptyFolderShowsNothingToChoose()
    {
        TManagerTarifeForm form(nullptr);
        QCOMPARE(form.findChild<QTreeView *>(QStringLiteral("tv"))->model()->rowCount(), 0);
        QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("cbTarifImplicit"))->count(), 0);
        QVERIFY(!form.findChild<QLineEdit *>(QStringLiteral("edProvider"))->isEnabled());
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("btnDelete"))->isEnabled());
        // Without an editor beside the program the editing commands are off.
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("btnNew"))->isEnabled());
    }

    void selectionDefaultAndCancel()
    {
        WriteTestPlan(QStringLiteral("a"), planOf(QStringLiteral("Alpha"), QStringLiteral("A1")));
        WriteTestPlan(QStringLiteral("b"), planOf(QStringLiteral("Beta"), QStringLiteral("B1")));
        Settings().setString(QStringLiteral("TarifImplicit"), QStringLiteral("a"));
        {
            TManagerTarifeForm form(nullptr);
            auto *defaults = form.findChild<QComboBox *>(QStringLiteral("cbTarifImplicit"));
            QCOMPARE(defaults->currentText(), QStringLiteral("a"));
            // Selecting a plan fills the fields from that plan's file; cbIaCurs stays unchecked
            // for a plan that leaves it at its default.
            form.selectPlan(QStringLiteral("b"));
            QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edProvider"))->text(),
                     QStringLiteral("Beta"));
            QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edDescriere"))->text(),
                     QStringLiteral("B1"));
            QCOMPARE(form.findChild<QCheckBox *>(QStringLiteral("cbIaCurs"))->isChecked(), false);
            form.setSelectedAsDefault();
            QCOMPARE(defaults->currentText(), QStringLiteral("b"));
            // Making b the default only changed the combo. reject() drops the change, so the
            // setting still reads a.
            form.reject();
        }
        QCOMPARE(Settings().getString(QStringLiteral("TarifImplicit")), QStringLiteral("a"));
        {
            TManagerTarifeForm form(nullptr);
            form.selectPlan(QStringLiteral("b"));
            form.setSelectedAsDefault();
            // accept() writes the combo's choice to TarifImplicit.
            form.accept();
        }
        QCOMPARE(Settings().getString(QStringLiteral("TarifImplicit")), QStringLiteral("b"));
    }

    void deleteAsksAndRefills()
    {
        const QString path =
            WriteTestPlan(QStringLiteral("gone"), planOf(QStringLiteral("P"), QStringLiteral("G")));
        WriteTestPlan(QStringLiteral("kept"), planOf(QStringLiteral("P"), QStringLiteral("K")));
        TManagerTarifeForm form(nullptr);
        form.selectPlan(QStringLiteral("gone"));
        // The queued false answers the delete question with no, so the file stays. The question
        // names the plan by its description, G.
        MessageSeam::queueAnswer(false);
        form.deleteSelected();
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(MessageSeam::shown()[0].text.contains(QStringLiteral("G tariff plan file")));
        // This time yes deletes the file, and the default list is filled again from the folder, so
        // only kept remains.
        MessageSeam::queueAnswer(true);
        form.deleteSelected();
        QVERIFY(!QFileInfo::exists(path));
        auto *defaults = form.findChild<QComboBox *>(QStringLiteral("cbTarifImplicit"));
        QCOMPARE(defaults->count(), 1);
    }

    void editorEndRefreshesAndSelectsThePlan()
    {
        QTemporaryDir dir;
        const QString path = WriteTestPlan(QStringLiteral("home"),
                                           planOf(QStringLiteral("P"), QStringLiteral("Old")));
        WriteTestPlan(QStringLiteral("other"), planOf(QStringLiteral("P"), QStringLiteral("Z")));
        EditorLauncher launcher;
        launcher.setProgram(writeFakeEditor(dir));
        TManagerTarifeForm form(&launcher);
        form.show();
        form.selectPlan(QStringLiteral("home"));
        // Enter edits the selected plan.
        auto *tree = form.findChild<QTreeView *>(QStringLiteral("tv"));
        // Return on the tree starts the editor with the selected plan's full path as its only
        // argument.
        QTest::keyClick(tree, Qt::Key_Return);
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("args"))));
        QCOMPARE(readAll(dir.filePath(QStringLiteral("args"))), path.toUtf8() + '\n');
        // The plan is changed meanwhile, and another node selected.
        TestPlan changed = planOf(QStringLiteral("P"), QStringLiteral("New"));
        // Rewriting home and selecting other while the editor runs shows that the editor's end
        // reloads the plans from disk. It also reselects the edited plan instead of keeping the
        // current selection.
        WriteTestPlan(QStringLiteral("home"), changed);
        form.selectPlan(QStringLiteral("other"));
        touch(dir.filePath(QStringLiteral("release")));
        // QTRY keeps polling until the finished signal has reached the form.
        QTRY_COMPARE(form.selectedPlan(), QStringLiteral("home"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("edDescriere"))->text(),
                 QStringLiteral("New"));
    }

    void fitsASmallScreenInBothLanguages()
    {
        WriteTestPlan(QStringLiteral("a"), planOf(QStringLiteral("Alpha"), QStringLiteral("A1")));
        EditorLauncher launcher;
        TManagerTarifeForm form(&launcher);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // In each language, the minimum size must fit a 1024 by 600 screen and no text may be
        // clipped.
        for (Language language : {Language::English, Language::Romanian}) {
            LanguageSwitch::set(language);
            QApplication::processEvents();
            QVERIFY(form.minimumSizeHint().width() <= 1024);
            QVERIFY(form.minimumSizeHint().height() <= 600);
            // The list of texts that do not fit their widgets becomes the failure message.
            const QStringList clipped = ClippedTexts(&form);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
            // Screenshots are saved only when WIREPENNY_SHOTS names a folder, one file per
            // language.
            if (const QByteArray shots = qgetenv("WIREPENNY_SHOTS"); !shots.isEmpty())
                form.grab().save(QStringLiteral("%1/manager-%2.png")
                                     .arg(QString::fromLocal8Bit(shots),
                                          language == Language::English ? QStringLiteral("en")
                                                                        : QStringLiteral("ro")));
        }
        // Restores English, the language this test started in.
        LanguageSwitch::set(Language::English);
    }
};

QTEST_MAIN(ManagerTest)
#include "managertarife_test.moc"

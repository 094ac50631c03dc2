// The version the programs print is the one the main window shows.
#include "common/format.h"
#include "common/identity.h"
#include "shell/mainform.h"
#include "windows/textfader.h"

#include <QProcess>
#include <QTest>

class VersionTest : public QObject {
    Q_OBJECT

    static QString versionOf(const QString &program)
    {
        QProcess p;
        p.start(program, {QStringLiteral("--version")});
        // A run that takes over ten seconds, crashes or exits non-zero yields a text naming the
        // program. That text never equals the expected line, so QCOMPARE shows which program
        // failed.
        if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return QStringLiteral("(failed: %1)").arg(program);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void programsPrintTheVersionOfTheMainWindow()
    {
        TWirepennyMF main;
        auto *fader = main.findChild<TextFader *>(QStringLiteral("lbNumeProgram"));
        QVERIFY(fader);
        // The version sits on the fader's second line. value() gives an empty string when there
        // are fewer lines, so the check fails instead of crashing.
        const QString shown = fader->lines().value(1);
        QVERIFY2(shown.contains(QStringLiteral(": ") + Identity::version() + QStringLiteral("  (") +
                                FormatShortDate(Identity::releaseMoment()) + QLatin1Char(')')),
                 qPrintable(shown));

        // The whole standard output must be exactly the version line plus one newline.
        const QString expected = Identity::versionLine() + QLatin1Char('\n');
        QCOMPARE(versionOf(QStringLiteral(WIREPENNY_EXE)), expected);
        QCOMPARE(versionOf(QStringLiteral(WIREPENNY_CLI_EXE)), expected);
    }
};

QTEST_MAIN(VersionTest)
#include "version_test.moc"

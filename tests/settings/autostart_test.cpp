/*
 * Tests how Autostart writes, rewrites and removes desktop entries in the user autostart folder,
 * and the startup-entry writer that runs when settings are saved. The fixture points
 * XDG_CONFIG_DIRS at a temporary directory, so it controls which system entries exist, and empties
 * the user folder before each test. entry() builds a path inside that folder. validate() runs
 * desktop-file-validate if it is on the PATH. Results are checked by reading the entry back
 * through DesktopEntry or by matching raw file bytes.
 */
#include "common/desktopentry.h"
#include "settings/autostart.h"
#include "settingsfixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class AutostartTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // QTemporaryDir creates its directory on construction; isValid is false if that failed.
        ASSERT_TRUE(system.isValid());
        // systemFolders is derived from this variable, as the first test checks.
        qputenv("XDG_CONFIG_DIRS", system.path().toLocal8Bit());
        // Clears entries left by an earlier test, since the "unchanged, not rewritten" checks
        // depend on what is already there.
        QDir(Autostart::folder()).removeRecursively();
    }
    void TearDown() override
    {
        // Unset, because the temporary directory is deleted along with the fixture.
        qunsetenv("XDG_CONFIG_DIRS");
        SettingsTest::TearDown();
    }
    static QString entry(const char *name)
    {
        return Autostart::folder() + QLatin1Char('/') + QString::fromLatin1(name);
    }
    // desktop-file-validate, when installed, accepts the entry.
    static void validate(const QString &path)
    {
        const QString tool =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // Skipped silently when the tool is absent, so the test still passes without it.
        if (tool.isEmpty())
            return;
        QProcess p;
        p.start(tool, {path});
        ASSERT_TRUE(p.waitForFinished(10000));
        // A failing validation prints the tool's report.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }

    QTemporaryDir system;
};

TEST_F(AutostartTest, TheFolderIsUnderTheHomeOfTheTest)
{
    // The folder is "autostart" under the cleaned WIREPENNY_HOME path.
    EXPECT_EQ(Autostart::folder(),
              QDir::cleanPath(QString::fromLocal8Bit(qgetenv("WIREPENNY_HOME"))) +
                  QStringLiteral("/autostart"));
    EXPECT_EQ(Autostart::systemFolders(),
              QStringList{system.path() + QStringLiteral("/autostart")});
}

TEST_F(AutostartTest, ExecQuotesAndEscapesThePath)
{
    // A path with blanks, "$", a quote and "%" reads back as the one program it names.
    const QString program = QStringLiteral("/opt/my apps/w$p\"%");
    // The whole path is quoted because it has blanks.
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"), program, true));
    const std::optional<DesktopEntry> e = DesktopEntry::read(entry("wirepenny.desktop"));
    ASSERT_TRUE(e);
    // Reading the entry back yields a single argument equal to the original path.
    EXPECT_EQ(e->exec, QStringList{program});
    // In the file, the argument-level backslash before "$" and before the quote is itself escaped,
    // giving \\$ and \\". The "%" is doubled to "%%".
    EXPECT_TRUE(
        fileBytes(entry("wirepenny.desktop")).contains("Exec=\"/opt/my apps/w\\\\$p\\\\\"%%\"\n"));
    validate(entry("wirepenny.desktop"));
}

TEST_F(AutostartTest, OnWritesTheEntryOnceOffRemovesIt)
{
    const QString program = QStringLiteral("/opt/wire penny/wirepenny");
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"), program, true));
    const QString path = entry("wirepenny.desktop");
    const QByteArray text = fileBytes(path);
    EXPECT_TRUE(text.contains("Type=Application\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/wire penny/wirepenny\"\n"));
    validate(path);

    // Unchanged: not rewritten (a marker added by hand stays).
    writeFile(path, text + "X-Marker=1\n");
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"), program, true));
    EXPECT_TRUE(fileBytes(path).contains("X-Marker=1"));
    // Another program path: rewritten.
    ASSERT_TRUE(
        Autostart::apply(QStringLiteral("wirepenny.desktop"), QStringLiteral("/x/w"), true));
    // A different program path rewrites the file from scratch, dropping the marker.
    EXPECT_FALSE(fileBytes(path).contains("X-Marker=1"));
    EXPECT_TRUE(fileBytes(path).contains("Exec=/x/w\n"));

    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"), program, false));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Switching off an entry that is already gone still succeeds.
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"), program, false));
}

TEST_F(AutostartTest, OffBesideASystemEntryWritesAHiddenOverride)
{
    QDir(system.path()).mkpath(QStringLiteral("autostart"));
    // A system entry with the same name would still start the program. Under the XDG autostart
    // rules, a user entry of that name marked Hidden=true masks it.
    writeFile(system.path() + QStringLiteral("/autostart/wpshield.desktop"),
              "[Desktop Entry]\nType=Application\nName=x\nExec=/usr/bin/wpshield\n");
    ASSERT_TRUE(
        Autostart::apply(QStringLiteral("wpshield.desktop"), QStringLiteral("/p/wpshield"), false));
    const QString path = entry("wpshield.desktop");
    EXPECT_TRUE(fileBytes(path).contains("Hidden=true\n"));
    validate(path);
    // On again: our own entry, not hidden.
    ASSERT_TRUE(
        Autostart::apply(QStringLiteral("wpshield.desktop"), QStringLiteral("/p/wpshield"), true));
    // Switched on again, the override is replaced by a plain entry without Hidden.
    EXPECT_FALSE(fileBytes(path).contains("Hidden"));
    EXPECT_TRUE(fileBytes(path).contains("Exec=/p/wpshield\n"));
}

TEST_F(AutostartTest, ALinkedOrBrokenEntryIsReplacedByARegularFile)
{
    QDir().mkpath(Autostart::folder());
    const QString target = system.path() + QStringLiteral("/elsewhere.desktop");
    writeFile(target, "[Desktop Entry]\nType=Application\nName=x\nExec=\"/p/wirepenny\"\n");
    const QString path = entry("wirepenny.desktop");
    // The user entry is a symlink to a file whose content already matches.
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"),
                                 QStringLiteral("/p/wirepenny"), true));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(QFileInfo(path).isFile());
    // The target's bytes are unchanged, so the new file was not written through the link.
    EXPECT_EQ(fileBytes(target),
              "[Desktop Entry]\nType=Application\nName=x\nExec=\"/p/wirepenny\"\n");

    // A link switched off is removed, its target left alone.
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"),
                                 QStringLiteral("/p/wirepenny"), false));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // Only the link is removed; the file it pointed to stays.
    EXPECT_TRUE(QFileInfo::exists(target));

    // Broken content is rewritten.
    writeFile(path, "garbage\n\0\n");
    ASSERT_TRUE(Autostart::apply(QStringLiteral("wirepenny.desktop"),
                                 QStringLiteral("/p/wirepenny"), true));
    // Content that is not a valid entry is replaced by a fresh one.
    EXPECT_TRUE(fileBytes(path).startsWith("[Desktop Entry]\n"));
}

TEST_F(AutostartTest, SavingTheSettingsFollowsAutoStartAndForceRun)
{
    // Installs the writer that SaveSettings uses to apply AutoStart and ForceRun.
    InstallStartupEntriesWriter();
    Settings().setBool(QStringLiteral("AutoStart"), true);
    Settings().setBool(QStringLiteral("ForceRun"), false);
    ASSERT_TRUE(SaveSettings());
    EXPECT_TRUE(QFileInfo::exists(entry("wirepenny.desktop")));
    // With ForceRun off, no wpshield entry is written.
    EXPECT_FALSE(QFileInfo::exists(entry("wpshield.desktop")));

    Settings().setBool(QStringLiteral("AutoStart"), false);
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(QFileInfo::exists(entry("wirepenny.desktop")));

    // A failed entry is reported once, naming the file; the settings are saved all the same.
    QDir().mkpath(entry("wirepenny.desktop") + QStringLiteral("/blocker"));
    Settings().setBool(QStringLiteral("AutoStart"), true);
    Settings().setInt(QStringLiteral("PingTimeout"), 33);
    MessageSeam::clear();
    EXPECT_TRUE(SaveSettings());
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_TRUE(MessageSeam::shown()[0].text.contains(entry("wirepenny.desktop")));
    // The options file was still written with the new PingTimeout.
    EXPECT_TRUE(fileBytes(OptionsSettingsPath()).contains("PingTimeout=33"));
    // Removed so later tests save without touching autostart entries.
    SetStartupEntriesWriter({});
}

} // namespace

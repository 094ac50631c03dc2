/*
 * Tests OpenDocument, which either hands a target to xdg-open or starts it directly as a program.
 * The fixture swaps in a process launcher that records each program and its arguments instead of
 * running anything. It also turns on MessageSeam so that error boxes are captured. Setting
 * failWith makes the recorded launch fail with that reason. The last test leaves the launcher
 * alone and really starts /bin/true.
 */
#include "common/launch.h"
#include "common/messagebox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Started {
    QString program;
    QStringList arguments;
};

// Records what would be started instead of starting it.
class OpenDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // When failWith is empty the lambda leaves *error untouched and reports success. Otherwise
        // it writes the reason and reports failure.
        SetProcessLauncher([this](const QString &program, const QStringList &args, QString *error) {
            started.append({program, args});
            if (!failWith.isEmpty())
                *error = failWith;
            return failWith.isEmpty();
        });
        MessageSeam::activate();
    }
    void TearDown() override
    {
        // The lambda captures this, so it is removed before the fixture and its members are
        // destroyed.
        SetProcessLauncher({});
        MessageSeam::deactivate();
    }

    // The owner execute bit is the only difference between the files made here. It decides whether
    // OpenDocument starts the file as a program or hands it to xdg-open.
    QString makeFile(const QString &name, bool executable)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir dir;
    QList<Started> started;
    QString failWith;
};
} // namespace

TEST_F(OpenDocumentTest, UrlsAndDocumentsGoToTheDesktopOpener)
{
    // A non-executable file, URLs of two schemes and a folder all go to xdg-open, each as its
    // single argument.
    const QString doc = makeFile(QStringLiteral("changelog.html"), false);
    const QString targets[] = {QStringLiteral("https://example.org/download"),
                               QStringLiteral("mailto:support@example.org?subject=Bug"), doc,
                               dir.path()};
    for (const QString &target : targets) {
        started.clear();
        EXPECT_TRUE(OpenDocument(target, true)) << target.toStdString();
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(started[0].arguments, QStringList{target});
    }
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
}

TEST_F(OpenDocumentTest, ProgramsStartDirectlyWithTheirArguments)
{
    const QString editor = makeFile(QStringLiteral("wirepenny-te"), true);
    const QStringList args{QStringLiteral("/plans/My plan.wp5")};
    // The argument containing a blank arrives as one list element, unchanged.
    EXPECT_TRUE(OpenDocument(editor, true, {}, args));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].program, editor);
    EXPECT_EQ(started[0].arguments, args);
}

TEST_F(OpenDocumentTest, FailuresAreReportedOnlyWhenAsked)
{
    const QString missing = dir.filePath(QStringLiteral("Help/WPHelp.html"));
    // A missing file or an empty target fails before the launcher is reached, so started stays
    // empty.
    EXPECT_FALSE(OpenDocument(missing, false));
    EXPECT_FALSE(OpenDocument(QString(), false));
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_TRUE(started.isEmpty());

    EXPECT_FALSE(OpenDocument(missing, true));
    // A caller-supplied message replaces the whole default text, including the reason.
    EXPECT_FALSE(OpenDocument(missing, true, QStringLiteral("The help is missing")));
    failWith = QStringLiteral("Permission denied");
    EXPECT_FALSE(OpenDocument(makeFile(QStringLiteral("tool"), true), true));

    const auto &shown = MessageSeam::shown();
    // Three boxes appear: two for the missing file, and one for the launch that failed with
    // failWith as its reason.
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(shown[0].text,
              QStringLiteral("Error launching program!\n\nReason: No such file or directory"));
    EXPECT_EQ(shown[1].text, QStringLiteral("The help is missing"));
    EXPECT_EQ(shown[2].text,
              QStringLiteral("Error launching program!\n\nReason: Permission denied"));
}

TEST(OpenDocumentReal, StartsAProgram)
{
    MessageSeam::activate();
    EXPECT_TRUE(OpenDocument(QStringLiteral("/bin/true"), true));
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    MessageSeam::deactivate();
}

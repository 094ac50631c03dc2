/*
 * Checks DesktopEntry three ways: text written by toText parses back to the same fields, Exec
 * arguments are quoted and split as the desktop entry format requires, and entries written to a
 * path can be read back and removed. The round trip runs every field through the same difficult
 * texts, so any character that toText fails to escape, or that parse fails to unescape, shows up
 * as a mismatch.
 */
#include "common/desktopentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Names and arguments with everything the format reserves come back exactly.
TEST(DesktopEntry, TextRoundTripsReservedCharacters)
{
    // The texts cover shell and quoting characters, percent field codes, spaces at both ends,
    // newline, tab and carriage return, non-ASCII letters, a leading '#' with brackets and '=',
    // and a null string.
    const QStringList texts = {QStringLiteral("Demo ISP"),
                               QStringLiteral("Odd $name `x` 100% \"q\" \\ back"),
                               QStringLiteral(" blank at both ends "),
                               QStringLiteral("two\nlines\tand\rreturn"),
                               QStringLiteral("Ţară ăîșț"),
                               QStringLiteral("%f %% %u"),
                               QStringLiteral("#not a comment [x] a=b"),
                               QString()};
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        DesktopEntry e;
        e.name = t;
        e.comment = t;
        // A program path containing a space, plus the text as one argument, checks that quoting
        // keeps each item as a single argument after parsing.
        e.exec = {QStringLiteral("/opt/my programs/wirepenny"), t, QStringLiteral("2")};
        e.path = t;
        e.extra = {{QStringLiteral("X-Wirepenny-Test"), t}};
        const QString text = e.toText();
        EXPECT_EQ(text.count(QLatin1Char('\n')), text.split(QLatin1Char('\n')).size() - 1);
        const std::optional<DesktopEntry> back = DesktopEntry::parse(text);
        ASSERT_TRUE(back);
        // e.type is never set here, yet parse must report Application.
        EXPECT_EQ(back->type, QStringLiteral("Application"));
        EXPECT_EQ(back->name, t);
        EXPECT_EQ(back->comment, t);
        EXPECT_EQ(back->exec, e.exec);
        EXPECT_EQ(back->path, t);
        ASSERT_EQ(back->extra.size(), 1);
        EXPECT_EQ(back->extra[0].second, t);
    }
}

TEST(DesktopEntry, ExecIsQuotedAsTheFormatWants)
{
    // A plain word stays bare, '%' is doubled, an empty argument becomes a pair of quotes, and a
    // space forces quotes.
    EXPECT_EQ(DesktopEntry::quoteExecArgument(QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_EQ(DesktopEntry::quoteExecArgument(QStringLiteral("100%")), QStringLiteral("100%%"));
    EXPECT_EQ(DesktopEntry::quoteExecArgument(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(DesktopEntry::quoteExecArgument(QStringLiteral("a b")), QStringLiteral("\"a b\""));
    // Inside quotes, $, backtick and double quote each get a backslash that is itself escaped, so
    // two backslashes appear in the file text, while '%' is still doubled.
    EXPECT_EQ(DesktopEntry::quoteExecArgument(QStringLiteral("$x`y\"%")),
              QStringLiteral("\"\\\\$x\\\\`y\\\\\"%%\""));
    // Entries written by others: plain words, quoted words, field codes.
    EXPECT_EQ(DesktopEntry::splitExec(QStringLiteral("wpshield --quiet \"my arg\" 100%%")),
              (QStringList{QStringLiteral("wpshield"), QStringLiteral("--quiet"),
                           QStringLiteral("my arg"), QStringLiteral("100%")}));
}

TEST(DesktopEntry, WritesAtomicallyReadsBackAndRemoves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("autostart/wirepenny.desktop"));
    DesktopEntry e;
    e.name = QStringLiteral("Wirepenny");
    e.exec = {QStringLiteral("/usr/bin/wirepenny")};
    e.icon = QStringLiteral("wirepenny");
    e.extra = {{QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true")}};
    // The autostart folder does not exist yet, so writeTo has to create it.
    ASSERT_TRUE(e.writeTo(path));
    // Without the second argument the file gets no execute bit; passing true sets it.
    EXPECT_FALSE(QFileInfo(path).isExecutable());
    std::optional<DesktopEntry> back = DesktopEntry::read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->exec, e.exec);
    EXPECT_EQ(back->icon, QStringLiteral("wirepenny"));
    EXPECT_FALSE(back->terminal);
    EXPECT_EQ(back->extra, e.extra);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("autostart"))).entryList(QDir::Files),
              QStringList{QStringLiteral("wirepenny.desktop")}); // no temporary left

    ASSERT_TRUE(e.writeTo(path, true));
    EXPECT_TRUE(QFileInfo(path).isExecutable());

    EXPECT_TRUE(DesktopEntry::remove(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Removing a file that is already gone still counts as success.
    EXPECT_TRUE(DesktopEntry::remove(path)); // already gone
    EXPECT_FALSE(DesktopEntry::read(path));
    // Text whose group heading is not the expected one is rejected.
    EXPECT_FALSE(DesktopEntry::parse(QStringLiteral("[Other]\nName=x\n")));
}

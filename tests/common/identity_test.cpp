/*
 * Checks the identity strings against the newest entry of the shipped change log, found under the
 * data folder named by an environment variable. It also checks that the log holds no markup that
 * runs code or loads anything from elsewhere. newestChangelogEntry takes the first h2 heading and
 * splits it into a version and an ISO date. The second test lowercases the whole file and searches
 * it for banned tags, attributes and event-handler attributes.
 */
#include "common/identity.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// The first "<h2>" of the shipped change log: its version and date.
struct NewestEntry {
    QString version;
    QDate date;
};

NewestEntry newestChangelogEntry()
{
    QFile file(QString::fromLocal8Bit(qgetenv("WIREPENNY_DATA_DIR")) +
               QStringLiteral("/Doc/changelog.html"));
    // An unreadable file returns an empty entry, whose invalid date then fails the assertion in
    // the test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    // The lazy .*? stops at the first closing tag, and DotMatchesEverything lets a heading span
    // several lines.
    static const QRegularExpression heading(QStringLiteral("<h2>(.*?)</h2>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = heading.match(html);
    if (!m.hasMatch())
        return {};
    // simplified turns a heading broken over lines into single-blank text, which the anchored
    // pattern below needs: "version (YYYY-MM-DD)".
    const QString text = m.captured(1).simplified();
    static const QRegularExpression parts(QStringLiteral("^(\\S+) \\((\\d{4}-\\d{2}-\\d{2})\\)$"));
    const QRegularExpressionMatch p = parts.match(text);
    // A heading of another shape keeps its whole text as the version with an invalid date, so the
    // assertion message prints that heading.
    if (!p.hasMatch())
        return {text, {}};
    return {p.captured(1), QDate::fromString(p.captured(2), Qt::ISODate)};
}
} // namespace

// The release date is the newest change log entry's, and that entry is this version's.
TEST(Identity, ReleaseDateAndVersionAreTheNewestChangelogEntrys)
{
    const NewestEntry newest = newestChangelogEntry();
    // Stops here on a missing or malformed entry, since the comparisons below would only repeat
    // that failure.
    ASSERT_TRUE(newest.date.isValid()) << newest.version.toStdString();
    EXPECT_EQ(Identity::releaseDate(), newest.date);
    EXPECT_EQ(Identity::version(), newest.version);
    EXPECT_EQ(Identity::versionString(), QStringLiteral("Wirepenny ") + newest.version);
    EXPECT_EQ(
        Identity::versionLine(),
        QStringLiteral("Wirepenny %1 (%2)").arg(newest.version, newest.date.toString(Qt::ISODate)));
}

// The change log is shown by a rich-text viewer: nothing that runs or reaches out.
TEST(Identity, ChangelogHoldsNoScriptsNorRemoteResources)
{
    QFile file(QString::fromLocal8Bit(qgetenv("WIREPENNY_DATA_DIR")) +
               QStringLiteral("/Doc/changelog.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lowercasing first makes "<SCRIPT" or "SRC=" count as well.
    const QString html = QString::fromUtf8(file.readAll()).toLower();
    for (const char *banned : {"<script", "<iframe", "<object", "<embed", "<link", "<img",
                               "src=", "url(", "javascript:"})
        EXPECT_FALSE(html.contains(QLatin1String(banned))) << banned;
    // Needs whitespace before "on", so attributes such as ' onclick =' match while a word like
    // "button=" does not.
    static const QRegularExpression handler(QStringLiteral("\\son[a-z]+\\s*="));
    EXPECT_FALSE(html.contains(handler));
}

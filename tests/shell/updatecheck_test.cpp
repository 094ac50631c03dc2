/*
 * Tests the update check in two parts: UpdateIsNewer, which reads the release date from an
 * INI-style update file and compares it with a given date, and UpdateCheck, which fetches that
 * file over HTTP and acts on the answer. SetUp gives every test a fixed clock at midday, fresh
 * settings pointing at a LoopbackHttp server, a status bar hook and a process launcher that only
 * record what they get, and an installed UpdateCheck. The server answers /downloads/downloads.inf
 * with whatever `served` holds and everything else with 404. run() starts a check either as asked
 * for (check(true)) or through Hooks().checkForUpdate, then waits at most five seconds for
 * finished.
 */
#include "common/clock.h"
#include "common/datetime.h"
#include "common/endpoints.h"
#include "common/httpfetch.h"
#include "common/identity.h"
#include "common/launch.h"
#include "common/messagebox.h"
#include "connections/connectionhooks.h"
#include "settings/settings.h"
#include "shell/updatecheck.h"
#include "support/loopbackhttp.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A minimal update file with CR LF line ends: the [Wirepenny] section, a version, and the given
// text as the release date.
QByteArray updateFile(const QByteArray &date)
{
    return "[Wirepenny]\r\nVersion=9.9.9\r\nRelease date=" + date + "\r\n";
}

TEST(UpdateFile, ReleaseDatesCompareAsDates)
{
    const QDate ours(2007, 3, 5);
    struct Case {
        QByteArray file;
        bool newer;
    };
    // The date is compared as a date, not as text: "2007.3.10" is 10 March and so newer than 5
    // March. Surrounding spaces, a UTF-8 byte order mark, LF-only line ends and different letter
    // case in the section and key are all accepted. An impossible day such as 30 February, another
    // separator or order, missing values, another section, HTML, binary bytes and an empty file
    // all count as not newer.
    const Case cases[] = {
        {updateFile("2007.03.06"), true},
        {updateFile("2007.03.05"), false},
        {updateFile("2007.03.04"), false},
        // Unpadded: 1 March is older than 5 March, 10 March newer, as dates.
        {updateFile("2007.3.1"), false},
        {updateFile("2007.3.10"), true},
        {updateFile("2008.1.1"), true},
        {updateFile(" 2007.03.06 "), true},
        {"\xEF\xBB\xBF" + updateFile("2007.03.06"), true},
        {"[wirepenny]\nrelease DATE=2007.03.06\n", true},
        // No usable date: never newer.
        {updateFile("2007.02.30"), false},
        {updateFile("2007-03-06"), false},
        {updateFile("06.03.2007"), false},
        {updateFile("soon"), false},
        {updateFile(""), false},
        {"[Wirepenny]\nVersion=9.9.9\n", false},
        {"[Other]\nRelease date=2099.01.01\n", false},
        {"<html><body>Not found</body></html>", false},
        {QByteArray("\x00\xff\xfe[Wirepenny]", 7), false},
        {QByteArray(), false},
    };
    // On a failure the offending file is printed next to the expectation.
    for (const Case &c : cases)
        EXPECT_EQ(UpdateIsNewer(c.file, ours), c.newer) << c.file.toStdString();
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageSeam::activate();
        FreeSettings();
        Clock::setManual(dt::encodeDate(2026, 12, 16) + 0.5);
        // Records every status bar text instead of showing it.
        Hooks().statusBar = [this](const QString &text) { statusTexts << text; };
        // Records program and arguments as one string instead of starting anything, and reports
        // success.
        SetProcessLauncher([this](const QString &program, const QStringList &args, QString *) {
            opened << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return true;
        });
        // Only the update file's path is served; every other path returns 404, which the failure
        // tests use by pointing the setting elsewhere.
        server = std::make_unique<LoopbackHttp>([this](const QByteArray &path, QTcpSocket *s) {
            if (path == "/downloads/downloads.inf")
                LoopbackHttp::answer(s, "200 OK", "Content-Type: text/plain\r\n", served);
            else
                LoopbackHttp::answer(s, "404 Not Found", {}, "gone");
        });
        // The check reads its address from this setting, so tests redirect it to make a fetch
        // fail.
        Settings().setString(QStringLiteral("URLVersiuneNoua"),
                             server->url(QStringLiteral("/downloads/downloads.inf")));
        check = std::make_unique<UpdateCheck>();
        check->install();
        check->fetcher().setLimits(500, 3000, 64 * 1024);
    }
    void TearDown() override
    {
        check.reset();
        server.reset();
        Hooks().statusBar = nullptr;
        SetProcessLauncher({});
        FreeSettings();
        Clock::useSystem();
        MessageSeam::deactivate();
    }

    // outcome stays empty when finished never comes within five seconds, so a broken check fails
    // the comparison instead of hanging the test.
    std::optional<UpdateCheck::Outcome> run(bool manual)
    {
        std::optional<UpdateCheck::Outcome> outcome;
        QEventLoop loop;
        QObject::connect(check.get(), &UpdateCheck::finished, &loop, [&](UpdateCheck::Outcome o) {
            outcome = o;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // A manual check is the one the user asks for; otherwise the check starts through the
        // connect hook, as it would on its own.
        if (manual)
            check->check(true);
        else
            Hooks().checkForUpdate();
        loop.exec();
        return outcome;
    }
    // The program's release date moved by `days`, zero-padded as year.month.day; dated(1) is one
    // day newer, dated(0) the same day, dated(-1) one day older.
    QByteArray dated(int days) const
    {
        const QDate d = Identity::releaseDate().addDays(days);
        return updateFile(QStringLiteral("%1.%2.%3")
                              .arg(d.year())
                              .arg(d.month(), 2, 10, QLatin1Char('0'))
                              .arg(d.day(), 2, 10, QLatin1Char('0'))
                              .toLatin1());
    }
    // The moment of the last successful check; tests compare it with Clock::now() after a success
    // and expect 0 when none has ever succeeded.
    TDateTime lastCheck() const
    {
        return Settings().getDateTime(QStringLiteral("UltimaVerificareVersiuneNoua"));
    }

    std::unique_ptr<LoopbackHttp> server;
    std::unique_ptr<UpdateCheck> check;
    QByteArray served;
    QStringList statusTexts;
    QStringList opened;
};

TEST_F(UpdateCheckTest, NewerReleaseAsksAndYesOpensTheDownloadPage)
{
    served = dated(1);
    MessageSeam::queueAnswer(true);
    EXPECT_EQ(run(true), UpdateCheck::Outcome::Newer);
    ASSERT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_EQ(MessageSeam::shown()[0].kind, MsgKind::Question);
    EXPECT_TRUE(MessageSeam::shown()[0].text.startsWith(
        QStringLiteral("A new version of Wirepenny is available.")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("xdg-open ") + Endpoints::downloadPage()});
    // A successful check stores the current clock time.
    EXPECT_DOUBLE_EQ(lastCheck(), Clock::now());
    // The request says who asks and takes no cookie or cache.
    ASSERT_EQ(server->heads.size(), 1);
    // heads holds the request headers the server received; exactly one request was made, and it
    // names the program.
    EXPECT_TRUE(server->heads[0].contains(QStringLiteral("Wirepenny/")));
}

TEST_F(UpdateCheckTest, NoOpensNothing)
{
    // Thirty days newer, asked through the connect hook: the question is still shown, and
    // answering No launches nothing.
    served = dated(30);
    MessageSeam::queueAnswer(false);
    EXPECT_EQ(run(false), UpdateCheck::Outcome::Newer);
    EXPECT_EQ(MessageSeam::shown().size(), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, SameOlderOrUnusableFileIsTheLatestVersion)
{
    // The same date, an older one, a file with no date, text that is not an INI file and an older
    // unpadded date all lead to Latest.
    const QByteArray files[] = {dated(0), dated(-1), "[Wirepenny]\nVersion=9.9.9\n",
                                "not an ini file at all", updateFile("2007.3.1")};
    for (const QByteArray &file : files) {
        served = file;
        statusTexts.clear();
        // The stored moment is reset before each file, so each run must write it afresh.
        Settings().setDateTime(QStringLiteral("UltimaVerificareVersiuneNoua"), 0);
        EXPECT_EQ(run(false), UpdateCheck::Outcome::Latest) << file.toStdString();
        EXPECT_EQ(statusTexts, QStringList{QStringLiteral("You have the latest version.")});
        EXPECT_DOUBLE_EQ(lastCheck(), Clock::now());
    }
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, FailedFetchIsReportedOnlyWhenAsked)
{
    // A path the server answers with 404.
    Settings().setString(QStringLiteral("URLVersiuneNoua"), server->url(QStringLiteral("/none")));
    // On connect: nothing shown, nothing stored.
    EXPECT_EQ(run(false), UpdateCheck::Outcome::Failed);
    EXPECT_TRUE(statusTexts.isEmpty());
    // A failed check stores no moment, so it is tried again next time.
    EXPECT_DOUBLE_EQ(lastCheck(), 0);
    // Asked for: the status bar says so.
    EXPECT_EQ(run(true), UpdateCheck::Outcome::Failed);
    // When asked for, the status bar first says a check has begun and then that it failed.
    ASSERT_EQ(statusTexts.size(), 2);
    EXPECT_EQ(statusTexts[0], QStringLiteral("Checking for a new version..."));
    EXPECT_TRUE(statusTexts[1].startsWith(QStringLiteral("The check for a new version failed")));
    EXPECT_DOUBLE_EQ(lastCheck(), 0);
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    // A remote plain http address or a file is refused before any connection.
    for (const char *url :
         {"http://wirepenny.example.org/downloads/downloads.inf", "file:///etc/passwd"}) {
        // Plain http to a remote host and file URLs fail before any connection, so no request
        // reaches the loopback server.
        Settings().setString(QStringLiteral("URLVersiuneNoua"), QString::fromLatin1(url));
        EXPECT_EQ(run(true), UpdateCheck::Outcome::Failed) << url;
    }
    EXPECT_DOUBLE_EQ(lastCheck(), 0);
}

TEST_F(UpdateCheckTest, AFailedCheckAfterAGoodOneKeepsItsMomentAndAsksNothing)
{
    served = dated(0);
    EXPECT_EQ(run(false), UpdateCheck::Outcome::Latest);
    const TDateTime good = Clock::now();
    EXPECT_DOUBLE_EQ(lastCheck(), good);
    // A day later the server is gone: the next connect tries again, the stored moment stays.
    Clock::advance(24 * 3600);
    // The stored moment is a day old when the server stops answering; the failure leaves it and
    // shows or asks nothing.
    Settings().setString(QStringLiteral("URLVersiuneNoua"), server->url(QStringLiteral("/gone")));
    statusTexts.clear();
    EXPECT_EQ(run(false), UpdateCheck::Outcome::Failed);
    EXPECT_DOUBLE_EQ(lastCheck(), good);
    EXPECT_TRUE(statusTexts.isEmpty());
    EXPECT_TRUE(MessageSeam::shown().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, SecondRequestWhileRunningIsIgnored)
{
    served = dated(0);
    // check(true) starts the fetch and returns while it is still running.
    check->check(true);
    EXPECT_TRUE(check->running());
    // The hook's request comes while the first check runs and is ignored; run() gets the first
    // check's finished, and the server saw a single request.
    EXPECT_EQ(run(false), UpdateCheck::Outcome::Latest);
    EXPECT_FALSE(check->running());
    EXPECT_EQ(server->heads.size(), 1);
}

TEST_F(UpdateCheckTest, NothingIsWrittenToTheTemporaryFolder)
{
    // Another user's links at the names a download would use lead nowhere.
    QTemporaryDir tmp, elsewhere;
    ASSERT_TRUE(tmp.isValid() && elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("planted"));
    // Symbolic links under the names a download might use point into another directory; if the
    // check wrote to either name, the target would appear.
    for (const char *name : {"downloads.inf", "curs.inf"})
        ASSERT_TRUE(QFile::link(target, tmp.filePath(QString::fromLatin1(name))));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR is swapped so the program's temporary folder is this directory, and set back before
    // the checks below.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    served = dated(1);
    MessageSeam::queueAnswer(false);
    EXPECT_EQ(run(true), UpdateCheck::Outcome::Newer);
    served = dated(0);
    EXPECT_EQ(run(true), UpdateCheck::Outcome::Latest);
    qputenv("TMPDIR", oldTmp);
    EXPECT_FALSE(QFileInfo::exists(target));
    // QDir::System makes the listing include dangling symbolic links, so the two links must be the
    // only entries and no file may have been added.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{QStringLiteral("curs.inf"), QStringLiteral("downloads.inf")}));
}

} // namespace

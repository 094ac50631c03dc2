/*
 * Tests the exchange-rate updater: after a connect it fetches the page named by the ServerCurs
 * setting, here served by a loopback HTTP server, and writes the EUR rate into the connection's
 * plan both in memory and in its file. The fixture writes a "Curs" plan with rate 4.5, assigns it
 * to Demo ISP in the file and in memory, installs the updater with short fetch limits and stores
 * each finished outcome in seen, which outcome() consumes. Good pages must change only the plan's
 * Paritate line. Bad, stalled or endless replies, file URLs and a failed fetch after a good one
 * must leave the rate and the file bytes as they were.
 */
#include "common/httpfetch.h"
#include "common/inifile.h"
#include "connections/exchangerate.h"
#include "dialfixture.h"
#include "support/loopbackhttp.h"
#include "tariff/planwriter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

namespace {

const QString kDemo = QStringLiteral("Demo ISP");

// Builds a small table: a first row holding only EUR, then a row whose first cell is EUR followed
// by an HTML comment and whose bold cell holds the given text, so each case varies only the
// number.
QByteArray ratePage(const QByteArray &eur)
{
    return "<table>\n<tr><td>EUR</td></tr><tr><td>EUR<!-- code --></td>\n"
           "<td class=\"bold\">" +
           eur + "</td></tr>\n</table>\n";
}

class ExchangeRate : public DialFixture {
protected:
    void SetUp() override
    {
        DialFixture::SetUp();
        TestPlan plan;
        plan.currencyMC = QStringLiteral("EUR (Euro)");
        plan.currencyMA = QStringLiteral("RON (Lei)");
        // The starting rate 4.5 is what every refusing case expects to find afterwards.
        plan.rate = QStringLiteral("4.5");
        plan.everyDay({{QString(), QString(), 0.01, 60}});
        QByteArray text = plan.text();
        // The flag is switched from 0 to 1 on the generated bytes before the file is written.
        text.replace("Ia curs=0", "Ia curs=1");
        WriteTestPlanBytes(QStringLiteral("Curs"), text);
        // Kept so planBytes can read the raw file after each connect.
        planPath = PlanFilePath(QStringLiteral("Curs"));
        IniFile assignments(ConnectionAssignmentsPath());
        assignments.writeString(QStringLiteral("Conexiuni"), kDemo, QStringLiteral("Curs"));
        ASSERT_TRUE(assignments.save());
        // The fixture already loaded the list with Default, so the plan is also assigned in memory
        // and not only in the file.
        conn(kDemo).Tariff->AssignPlan(QStringLiteral("Curs"));
        updater = std::make_unique<ExchangeRateUpdater>();
        updater->install();
        // Short limits, so the stalled and endless servers end well inside the 5-second bound; the
        // last value is 64 KiB.
        updater->fetcher().setLimits(300, 2000, 64 * 1024);
        QObject::connect(updater.get(), &ExchangeRateUpdater::finished,
                         [this](RateOutcome o) { seen = o; });
    }
    void TearDown() override
    {
        // The updater goes before the base TearDown, while the hooks, dialer and list still exist.
        updater.reset();
        DialFixture::TearDown();
    }

    // Seven simulated seconds are 70 steps, which is enough for Demo ISP to come online here.
    // EXPECT rather than ASSERT is used because the helper returns a reference.
    TConnection &online()
    {
        select(kDemo);
        dialer->ConnectCommand();
        seconds(7);
        dialer->SetWindowVisible(false);
        TConnection &c = conn(kDemo);
        EXPECT_TRUE(c.Online);
        return c;
    }
    // Waits for the update the connect sequence started (it may have ended while dialing).
    std::optional<RateOutcome> outcome()
    {
        // The fixture's lambda was connected first, so seen is already set when this quit runs. If
        // the update ended during dialing, seen is set and no loop runs. Otherwise the loop waits
        // up to 5 s, and a timeout returns nullopt, which fails the comparison. std::exchange
        // clears seen so the next call waits for a new update.
        QEventLoop loop;
        QObject::connect(updater.get(), &ExchangeRateUpdater::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (!seen)
            loop.exec();
        return std::exchange(seen, std::nullopt);
    }
    QByteArray planBytes() const
    {
        QFile file(planPath);
        // Empty bytes when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<ExchangeRateUpdater> updater;
    QString planPath;
    std::optional<RateOutcome> seen;
};

} // namespace

TEST_F(ExchangeRate, ConnectGivesThePlanTheNewRateInMemoryAndFile)
{
    LoopbackHttp server([](const QByteArray &, QTcpSocket *socket) {
        // A comma decimal: "4,9750" must be read as 4.975.
        LoopbackHttp::answer(socket, "200 OK", {}, ratePage("4,9750"));
    });
    Settings().setString(QStringLiteral("ServerCurs"), server.url(QStringLiteral("/curs")));
    const QByteArray before = planBytes();
    TConnection &c = online();
    ASSERT_EQ(c.Tariff->CurrencyMA(), QStringLiteral("RON"));
    ASSERT_EQ(outcome(), RateOutcome::Changed);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.975);
    // Only the rate line of the file changed.
    auto lines = [](const QByteArray &bytes) {
        QList<QByteArray> out;
        for (const QByteArray &line : bytes.split('\n'))
            if (!line.trimmed().isEmpty())
                out << line.trimmed();
        return out;
    };
    const QList<QByteArray> oldLines = lines(before);
    const QList<QByteArray> newLines = lines(planBytes());
    ASSERT_EQ(oldLines.size(), newLines.size());
    for (int i = 0; i < oldLines.size(); ++i) {
        // The rate line is written without trailing zeros: "4,9750" becomes "Paritate=4.975".
        if (oldLines[i].startsWith("Paritate="))
            EXPECT_EQ(newLines[i], "Paritate=4.975");
        else
            EXPECT_EQ(newLines[i], oldLines[i]);
    }
    // The server saw at least one request.
    EXPECT_FALSE(server.heads.isEmpty());
}

TEST_F(ExchangeRate, BadSourcesLeaveThePlanUntouched)
{
    struct Case {
        QByteArray status;
        QByteArray body;
    };
    // A 404 with a valid number, a dash, zero, inf, a negative, a grouped "1.234,5" and a page
    // with no table: each must end as Missing.
    const Case cases[] = {
        {"404 Not Found", ratePage("4.9750")},   {"200 OK", ratePage("-")},
        {"200 OK", ratePage("0,0000")},          {"200 OK", ratePage("inf")},
        {"200 OK", ratePage("-4.97")},           {"200 OK", ratePage("1.234,5")},
        {"200 OK", "<html>nothing here</html>"},
    };
    const QByteArray before = planBytes();
    // Each case gets a fresh server and a fresh connect, and then a hang-up and two seconds so the
    // next online() starts from offline.
    for (const Case &k : cases) {
        LoopbackHttp server([&k](const QByteArray &, QTcpSocket *socket) {
            LoopbackHttp::answer(socket, k.status, {}, k.body);
        });
        Settings().setString(QStringLiteral("ServerCurs"), server.url(QStringLiteral("/curs")));
        TConnection &c = online();
        EXPECT_EQ(outcome(), RateOutcome::Missing) << k.body.constData();
        EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.5);
        EXPECT_EQ(planBytes(), before);
        dialer->HangUp(c, false, 0);
        seconds(2);
    }
}

TEST_F(ExchangeRate, AStalledOrEndlessSourceEndsWithinTheLimits)
{
    // A server that answers a head and then nothing, and one whose body never ends: both are
    // cut off by the fetcher's limits (short here), and the plan keeps its rate.
    const LoopbackHttp::Handler handlers[] = {
        [](const QByteArray &, QTcpSocket *socket) {
            // Promises 1000 bytes, sends fewer and then goes silent.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<table>\nEUR<");
        },
        [](const QByteArray &, QTcpSocket *socket) {
            // No length and Connection: close, then 4096 more bytes every millisecond; the timer
            // is a child of the socket, so it dies with the socket.
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + ratePage("5.1"));
            auto *timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket,
                             [socket] { socket->write(QByteArray(4096, 'x')); });
            timer->start(1);
        },
    };
    const QByteArray before = planBytes();
    for (const LoopbackHttp::Handler &handler : handlers) {
        LoopbackHttp server(handler);
        Settings().setString(QStringLiteral("ServerCurs"), server.url(QStringLiteral("/curs")));
        QElapsedTimer took;
        took.start();
        TConnection &c = online();
        EXPECT_EQ(outcome(), RateOutcome::Missing);
        // The whole connect and fetch must end inside 5 s.
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.5);
        EXPECT_EQ(planBytes(), before);
        dialer->HangUp(c, false, 0);
        seconds(2);
    }
}

TEST_F(ExchangeRate, AFailedFetchAfterAGoodOneKeepsTheNewRate)
{
    // Under a Romanian locale, where "." groups digits: the page's comma and the file's point
    // both still mean the decimal mark.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("ro_RO")));
    // The guard restores the default locale even when an ASSERT returns early.
    const auto restore = qScopeGuard([saved] { QLocale::setDefault(saved); });
    bool good = true;
    // good is captured by reference, so flipping it changes the reply for the second connect.
    LoopbackHttp server([&good](const QByteArray &, QTcpSocket *socket) {
        if (good)
            LoopbackHttp::answer(socket, "200 OK", {}, ratePage("4,9750"));
        else
            LoopbackHttp::answer(socket, "503 Service Unavailable", {}, ratePage("9.9"));
    });
    Settings().setString(QStringLiteral("ServerCurs"), server.url(QStringLiteral("/curs")));
    TConnection &c = online();
    ASSERT_EQ(outcome(), RateOutcome::Changed);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.975);
    const QByteArray after = planBytes();
    // Either line ending is accepted.
    EXPECT_TRUE(after.contains("Paritate=4.975\n") || after.contains("Paritate=4.975\r\n"));
    dialer->HangUp(c, false, 0);
    seconds(2);

    // The second connect gets a 503, which must leave the rate at 4.975 in memory and the file
    // bytes equal to those after the first update.
    good = false;
    TConnection &again = online();
    EXPECT_EQ(outcome(), RateOutcome::Missing);
    EXPECT_DOUBLE_EQ(again.Tariff->Rate(), 4.975);
    EXPECT_EQ(planBytes(), after);
}

TEST_F(ExchangeRate, NothingIsWrittenToTheTemporaryFolder)
{
    // Another user's links at the name a download to a file would use lead nowhere.
    QTemporaryDir tmp, elsewhere;
    ASSERT_TRUE(tmp.isValid() && elsewhere.isValid());
    const QString target = elsewhere.filePath(QStringLiteral("planted"));
    // Links named curs.inf and downloads.inf in the temporary folder point to a file that does not
    // exist yet in another folder.
    for (const char *name : {"curs.inf", "downloads.inf"})
        ASSERT_TRUE(QFile::link(target, tmp.filePath(QString::fromLatin1(name))));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    // TMPDIR is restored even if an assertion ends the test early.
    const auto restore = qScopeGuard([oldTmp] { qputenv("TMPDIR", oldTmp); });
    LoopbackHttp server([](const QByteArray &, QTcpSocket *socket) {
        LoopbackHttp::answer(socket, "200 OK", {}, ratePage("4.9750"));
    });
    Settings().setString(QStringLiteral("ServerCurs"), server.url(QStringLiteral("/curs")));
    TConnection &c = online();
    ASSERT_EQ(outcome(), RateOutcome::Changed);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.975);
    EXPECT_FALSE(QFileInfo::exists(target));
    // QDir::System is needed for broken links to be listed. The folder must hold only the two
    // planted links.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{QStringLiteral("curs.inf"), QStringLiteral("downloads.inf")}));
}

TEST_F(ExchangeRate, FileUrlsAreRefused)
{
    QFile page(dir.filePath(QStringLiteral("curs.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(ratePage("4.9750"));
    page.close();
    // A file URL to a page with a valid rate must still end as Missing.
    Settings().setString(QStringLiteral("ServerCurs"),
                         QUrl::fromLocalFile(page.fileName()).toString());
    const QByteArray before = planBytes();
    TConnection &c = online();
    EXPECT_EQ(outcome(), RateOutcome::Missing);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.5);
    EXPECT_EQ(planBytes(), before);
}

TEST_F(ExchangeRate, TheRateGoesToThePlanThatAsked)
{
    TConnection &c = conn(kDemo);
    ASSERT_TRUE(c.Tariff->Loaded());
    const BankRates rates{{QStringLiteral("EUR"), 5.0}};
    // The connection now holds another plan than the one that asked: that one's file only.
    TestPlan other;
    other.currencyMC = QStringLiteral("EUR (Euro)");
    other.currencyMA = QStringLiteral("RON (Lei)");
    other.rate = QStringLiteral("4");
    other.everyDay({{QString(), QString(), 0.01, 60}});
    WriteTestPlan(QStringLiteral("Other"), other);
    // The request names the Other plan with an old rate of 4.0, while the connection holds Curs at
    // 4.5.
    RateRequest asked{kDemo, QStringLiteral("Other"), QStringLiteral("EUR"), QStringLiteral("RON"),
                      4.0};
    EXPECT_EQ(ApplyBankRates(asked, rates), RateOutcome::Changed);
    // The connection holds Curs, so its in-memory rate stays 4.5 and only the Other plan's file
    // gets the new rate.
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.5);
    IniFile file(PlanFilePath(QStringLiteral("Other")));
    // The rate 5.0 is written as "5".
    EXPECT_EQ(file.readString(QStringLiteral("Info"), QStringLiteral("Paritate")),
              QStringLiteral("5"));
    // The connection still holds the plan that asked: in memory and in its file.
    asked.planName = QStringLiteral("Curs");
    asked.oldRate = 4.5;
    // Now the request names the connection's own plan, so the in-memory rate becomes 5.0. Applying
    // the same rates again reports Unchanged.
    EXPECT_EQ(ApplyBankRates(asked, rates), RateOutcome::Changed);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 5.0);
    EXPECT_EQ(ApplyBankRates(asked, rates), RateOutcome::Unchanged);
}

#include "common/httpfetch.h"
#include "common/inifile.h"
#include "connections/exchangerate.h"
#include "dialfixture.h"
#include "support/loopbackhttp.h"
#include "tariff/planwriter.h"

#include <QEventLoop>
#include <QTimer>

namespace {

const QString kDemo = QStringLiteral("Demo ISP");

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
        plan.rate = QStringLiteral("4.5");
        plan.everyDay({{QString(), QString(), 0.01, 60}});
        QByteArray text = plan.text();
        text.replace("Ia curs=0", "Ia curs=1");
        WriteTestPlanBytes(QStringLiteral("Curs"), text);
        planPath = PlanFilePath(QStringLiteral("Curs"));
        IniFile assignments(ConnectionAssignmentsPath());
        assignments.writeString(QStringLiteral("Conexiuni"), kDemo, QStringLiteral("Curs"));
        ASSERT_TRUE(assignments.save());
        conn(kDemo).Tariff->AssignPlan(QStringLiteral("Curs"));
        updater = std::make_unique<ExchangeRateUpdater>();
        updater->install();
        updater->fetcher().setLimits(300, 2000, 64 * 1024);
        QObject::connect(updater.get(), &ExchangeRateUpdater::finished,
                         [this](RateOutcome o) { seen = o; });
    }
    void TearDown() override
    {
        updater.reset();
        DialFixture::TearDown();
    }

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
        if (oldLines[i].startsWith("Paritate="))
            EXPECT_EQ(newLines[i], "Paritate=4.975");
        else
            EXPECT_EQ(newLines[i], oldLines[i]);
    }
    EXPECT_FALSE(server.heads.isEmpty());
}

TEST_F(ExchangeRate, BadSourcesLeaveThePlanUntouched)
{
    struct Case {
        QByteArray status;
        QByteArray body;
    };
    const Case cases[] = {
        {"404 Not Found", ratePage("4.9750")},   {"200 OK", ratePage("-")},
        {"200 OK", ratePage("0,0000")},          {"200 OK", ratePage("inf")},
        {"200 OK", ratePage("-4.97")},           {"200 OK", ratePage("1.234,5")},
        {"200 OK", "<html>nothing here</html>"},
    };
    const QByteArray before = planBytes();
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

TEST_F(ExchangeRate, FileUrlsAreRefused)
{
    QFile page(dir.filePath(QStringLiteral("curs.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(ratePage("4.9750"));
    page.close();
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
    RateRequest asked{kDemo, QStringLiteral("Other"), QStringLiteral("EUR"), QStringLiteral("RON"),
                      4.0};
    EXPECT_EQ(ApplyBankRates(asked, rates), RateOutcome::Changed);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 4.5);
    IniFile file(PlanFilePath(QStringLiteral("Other")));
    EXPECT_EQ(file.readString(QStringLiteral("Info"), QStringLiteral("Paritate")),
              QStringLiteral("5"));
    // The connection still holds the plan that asked: in memory and in its file.
    asked.planName = QStringLiteral("Curs");
    asked.oldRate = 4.5;
    EXPECT_EQ(ApplyBankRates(asked, rates), RateOutcome::Changed);
    EXPECT_DOUBLE_EQ(c.Tariff->Rate(), 5.0);
    EXPECT_EQ(ApplyBankRates(asked, rates), RateOutcome::Unchanged);
}

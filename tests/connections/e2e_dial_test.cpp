// End to end: the real program on the simulated dial-up service, driven from outside the way a
// user and another program would: a dial request through a second instance, a lost line
// through wirepenny-cli, and the connection table checked afterwards.
#include "common/inifile.h"
#include "common/paths.h"
#include "connections/connections.h"
#include "database/connectiondb.h"
#include "settings/settings.h"
#include "support/testhome.h"
#include "tariff/planfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(WIREPENNY_EXE);
const QString kCli = QStringLiteral(WIREPENNY_CLI_EXE);
const QString kDemo = QStringLiteral("Demo ISP");

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs a short command to its end; its standard output.
QString run(const QString &program, const QStringList &args, int *status = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, args);
    p.waitForFinished(10000);
    if (status)
        *status = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The simulator's view of the entry: "idle", a state text, or "failed N".
QString simState()
{
    int status = 0;
    const QString list = run(kCli, {QStringLiteral("sim"), QStringLiteral("list")}, &status);
    if (status != 0)
        return {};
    for (const QString &line : list.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() >= 2 && fields[0] == kDemo)
            return fields[1];
    }
    return {};
}

template <typename Pred> bool waitFor(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (pred())
            return true;
        QThread::msleep(100);
    }
    return pred();
}

TEST(EndToEnd, DialFromASecondInstanceThenLoseTheLine)
{
    // Settings of a user who connects with one click and counts no authentication time.
    ClearTestHome();
    Settings().setBool(QStringLiteral("ConectareAutomata"), true);
    Settings().setInt(QStringLiteral("DurataAutentificare"), 0);
    Settings().setBool(QStringLiteral("PornirePrimaData"), false);
    ASSERT_TRUE(SaveSettings());
    EnsureUserPlans();
    IniFile assignments(ConnectionAssignmentsPath());
    assignments.writeString(QStringLiteral("Conexiuni"), kDemo, QStringLiteral("Default"));
    ASSERT_TRUE(assignments.save());

    QProcess program;
    program.setProcessEnvironment(environment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(kProgram, {});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitFor([] { return simState() == QStringLiteral("idle"); }, 20000))
        << "the program's simulator does not answer";

    run(kProgram, {QStringLiteral("0")}); // forwarded to the running instance as a dial request
    static const QStringList kDialing{QStringLiteral("Opening port"), QStringLiteral("Port opened"),
                                      QStringLiteral("Connecting device")};
    QElapsedTimer online;
    ASSERT_TRUE(waitFor(
        [&] {
            const QString s = simState();
            return !s.isEmpty() && s != QStringLiteral("idle") && !kDialing.contains(s);
        },
        20000))
        << "no dial came";
    online.start(); // the call is answered: the plan meter starts here
    ASSERT_TRUE(waitFor([] { return simState() == QStringLiteral("Connected"); }, 20000));
    QThread::msleep(3000);

    run(kCli, {QStringLiteral("sim"), QStringLiteral("drop"), kDemo});
    ConnectionDatabase db(Paths::databaseFile());
    QList<TConnectionRecord> records;
    const bool written = waitFor(
        [&] {
            if (!db.isOpen() && db.open() != DbOpenResult::Opened)
                return false;
            records = db.records(RecordFilter{});
            return !records.isEmpty() && records.last().motivDeconectare == 1;
        },
        10000);
    const double seconds = online.elapsed() / 1000.0;
    program.terminate();
    program.waitForFinished(10000);

    ASSERT_TRUE(written);
    ASSERT_EQ(records.size(), 1);
    const TConnectionRecord &r = records.first();
    EXPECT_EQ(r.conexiune, kDemo);
    EXPECT_EQ(r.motivDeconectare, 1);
    EXPECT_EQ(r.fisierTarif, QStringLiteral("Default"));
    EXPECT_NEAR(r.durata * 86400.0, seconds, 1.0);
    EXPECT_GT(r.costMA, 0.0);
}

} // namespace

/*
 * Builds a test world for dialing: a manual clock, a fresh connection database in a temporary
 * folder and a simulated dial-up service, all placed in the global hooks so that sounds, balloons
 * and "connected" notices are counted in fields and never shown. SetUp goes in a fixed order:
 * clock and settings, plan files, database, simulator, hooks, an assignments file giving every
 * simulated entry the Default plan, and last the connection list and dialer. Time moves only
 * through step and second, which advance the clock, tick the simulator and deliver Qt events, and
 * second runs the ticks the timers would otherwise run. TearDown takes things down in the reverse
 * order.
 */
#pragma once

#include "common/clock.h"
#include "common/inifile.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/dialer.h"
#include "database/connectiondb.h"
#include "dialup/simulated/simulateddialup.h"
#include "settings/settings.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The connection registry, the dialer and the meter on the simulated service, with a manual
// clock, a real connection table and every outside effect recorded.
class DialFixture : public ::testing::Test {
protected:
    // One recorded balloon; the hook's trailing int and bool arguments are dropped.
    struct Balloon {
        BalloonKind kind;
        QString title;
        QStringList lines;
    };

    void SetUp() override
    {
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        Clock::setManual(dt::encodeDateTime(2026, 3, 2, 10, 0, 0)); // a Monday
        MessageSeam::activate();
        FreeSettings();
        Settings().setInt(QStringLiteral("DelayReconectare"), 0);
        // The assignments file and plan folder are cleared so nothing from an earlier test carries
        // over, and EnsureUserPlans then runs on an empty folder.
        QFile::remove(ConnectionAssignmentsPath());
        QDir(Paths::planFolder()).removeRecursively();
        EnsureUserPlans();
        ForgetRememberedRecord();

        db = std::make_unique<ConnectionDatabase>(dir.filePath(QStringLiteral("db.sqlite")));
        ASSERT_EQ(db->open(), DbOpenResult::Opened);
        sim = std::make_unique<SimulatedDialupService>(dir.filePath(QStringLiteral("pb.dat")));
        sim->setTickInterval(0);

        // Hooks are reset before they are filled so no callback from an earlier test survives; the
        // lambdas capture this, which is why TearDown resets them again.
        ResetHooks();
        auto &h = Hooks();
        h.service = sim.get();
        h.database = db.get();
        h.timersByHand = true;
        // Only the file name is kept, so tests compare sound names and not full paths.
        h.playSound = [this](const QString &path) { sounds.append(QFileInfo(path).fileName()); };
        h.balloon = [this](BalloonKind kind, const QString &title, const QStringList &lines, int,
                           bool) {
            balloons.push_back({kind, title, lines});
        };
        h.showConnected = [this](TConnection &) { ++connectedShown; };

        IniFile assignments(ConnectionAssignmentsPath());
        // Every entry the simulator lists is assigned before the list is built, so Reload finds an
        // assignment for each.
        for (const QString &entry : sim->entries())
            assignments.writeString(QStringLiteral("Conexiuni"), entry, QStringLiteral("Default"));
        ASSERT_TRUE(assignments.save());

        list = std::make_unique<TConnections>();
        SetConnectionList(list.get());
        list->Reload();
        // The dialer takes the list and the simulator by reference, so it is made after both and
        // destroyed first in TearDown.
        dialer = std::make_unique<TDialer>(*list, *sim);
        // Each redial wait step advances 0.1 s through step, so a redial pause moves the same
        // clock and simulator; waitSteps counts the steps.
        dialer->SetRedialWaitStep([this] {
            ++waitSteps;
            step(0.1);
        });
        QObject::connect(dialer.get(), &TDialer::propertiesRequested,
                         [this] { ++propertiesRequests; });
    }

    void TearDown() override
    {
        dialer.reset();
        // The global list pointer is cleared before the list it points to is destroyed.
        SetConnectionList(nullptr);
        list.reset();
        ResetHooks();
        MessageSeam::deactivate();
        Clock::useSystem();
    }

    // Time passes: the simulator moves on and its events are delivered.
    void step(double seconds)
    {
        // The clock moves before the tick, so the simulator sees the new time; processEvents then
        // delivers the signals the tick queued.
        Clock::advance(seconds);
        sim->tick();
        QCoreApplication::processEvents();
    }

    // One second as the timers would make it: ten steps, then the dial-second counter, the
    // meters of every connection and (when asked) the watch ticker.
    void second(bool watch = false)
    {
        // Ten 0.1 s steps make one second, so seconds(7) is 70 steps.
        for (int i = 0; i < 10; ++i)
            step(0.1);
        if (dialer->ConnectTimerOn())
            dialer->ConnectTimerTick();
        for (int i = 0; i < list->Count(); ++i) {
            TConnection &c = list->Items(i);
            if (c.Tariff->Running())
                c.Tariff->Tick();
            if (c.Online)
                c.MeterSecond();
        }
        if (watch)
            dialer->WatchTick();
    }

    void seconds(int n, bool watch = false)
    {
        for (int i = 0; i < n; ++i)
            second(watch);
    }

    void setOutcome(const QString &entry, const QString &outcome)
    {
        // ok starts false, so a control call that never sets it fails the assertion.
        bool ok = false;
        sim->control({QStringLiteral("outcome"), entry, outcome}, &ok);
        ASSERT_TRUE(ok);
    }

    void simCommand(const QStringList &args)
    {
        bool ok = false;
        const QString answer = sim->control(args, &ok);
        // The simulator's answer text goes into the failure message.
        ASSERT_TRUE(ok) << answer.toStdString();
    }

    // Opens the dialing window on an entry, as the window does.
    void select(const QString &entry)
    {
        dialer->SetWindowVisible(true);
        dialer->SetSelectedName(entry);
    }

    TConnection &conn(const QString &name) { return list->FindByName(name); }

    int attemptsLogged() const
    {
        // Each attempt writes this phrase once, so its count in the log is the attempt count.
        return int(dialer->Log().count(QStringLiteral("Start connecting on")));
    }

    QList<TConnectionRecord> records() const { return db->records(RecordFilter{}); }

    bool shown(const QString &text) const
    {
        for (const auto &m : MessageSeam::shown()) {
            // Exact match on the whole text, not a substring.
            if (m.text == text)
                return true;
        }
        return false;
    }

    // Declared first, so destroyed last, after the database and the simulator whose files live in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<ConnectionDatabase> db;
    std::unique_ptr<SimulatedDialupService> sim;
    std::unique_ptr<TConnections> list;
    std::unique_ptr<TDialer> dialer;
    QStringList sounds;
    std::vector<Balloon> balloons;
    int connectedShown = 0;
    int waitSteps = 0;
    int propertiesRequests = 0;
};

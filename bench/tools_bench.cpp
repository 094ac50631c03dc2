// Speeds of the connection-time tools: one SNTP answer, the reminder check, the reminder file.
#include "tools/reminders.h"
#include "tools/sntppacket.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Parse, check and offset/delay of one server answer.
void BM_SntpAnswer(benchmark::State &state)
{
    // The send moment of the exchange. The same value is written into the reply below and then
    // passed to both check and Measure.
    const NtpTime t1{3900000000u, 0x12345678u};
    QByteArray reply(48, '\0');
    reply[0] = char(0x24);
    reply[1] = 2;
    // Writes one timestamp big-endian: the seconds go in the four bytes starting at `at`, most
    // significant byte first (shifts 24, 16, 8, 0), and the fraction goes in the four bytes after
    // them.
    const auto put = [&reply](int at, NtpTime t) {
        for (int i = 0; i < 4; ++i) {
            reply[at + i] = char(t.seconds >> (24 - 8 * i));
            reply[at + 4 + i] = char(t.fraction >> (24 - 8 * i));
        }
    };
    // The first timestamp written is t1 itself. The two that follow are one second later by their
    // seconds field, and 1000 fraction units apart from each other.
    put(24, t1);
    put(32, NtpTime{3900000001u, 0});
    put(40, NtpTime{3900000001u, 1000});
    // The same second as t1 but a larger fraction, so the round trip takes a fraction of a second.
    const NtpTime t4{3900000000u, 0x22345678u};
    // Each iteration parses the same bytes into a fresh packet, so every pass pays for parsing,
    // checking and measuring.
    for (auto _ : state) {
        SntpPacket p;
        p.parse(reply.constData(), reply.size());
        const SntpPacket::Fault fault = p.check(t1);
        const SntpMeasurement m = Measure(t1, p.receive, p.transmit, t4);
        benchmark::DoNotOptimize(fault);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_SntpAnswer);

// Builds 1000 reminders from `now`. Every seventh is NextConnection and the rest are AtMoment.
// Dates run from 1 to 30 days after now's date at now's time of day. Every third (i % 3 == 0) is
// inactive. For example, i = 0 is an inactive NextConnection one day ahead.
ReminderList thousandReminders(TDateTime now)
{
    ReminderList list;
    for (int i = 0; i < 1000; ++i) {
        TReminderObj r;
        r.kind = i % 7 == 0 ? TReminderObj::NextConnection : TReminderObj::AtMoment;
        r.date = dt::dateOf(now) + 1 + i % 30;
        r.time = dt::timeOf(now);
        r.active = i % 3 != 0;
        r.message = QStringLiteral("Reminder number %1\nwith a second line").arg(i);
        list.items.append(r);
    }
    return list;
}

// 1000 reminders, none due, offline: the check every 2 s.
void BM_CheckReminders(benchmark::State &state)
{
    // A fixed moment keeps the run independent of the real date.
    const TDateTime now = dt::encodeDateTime(2026, 12, 16, 10, 30, 0);
    const ReminderList list = thousandReminders(now);
    for (auto _ : state)
        benchmark::DoNotOptimize(list.check(now, 0));
}
BENCHMARK(BM_CheckReminders);

void BM_ReminderFileSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WPRem.dat"));
    const TDateTime now = dt::encodeDateTime(2026, 12, 16, 10, 30, 0);
    // Not const: the loop changes the first entry before each save.
    ReminderList list = thousandReminders(now);
    for (auto _ : state) {
        // Each save really writes: one entry differs each time.
        list.items[0].active = !list.items[0].active;
        benchmark::DoNotOptimize(list.save(path));
    }
}
BENCHMARK(BM_ReminderFileSave)->Unit(benchmark::kMillisecond);

void BM_ReminderFileLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WPRem.dat"));
    const TDateTime now = dt::encodeDateTime(2026, 12, 16, 10, 30, 0);
    // The file is written once, outside the timed loop, so only loading is measured.
    thousandReminders(now).save(path);
    ReminderList list;
    for (auto _ : state) {
        // The same list is loaded into on every pass, with the same moment as when it was saved.
        list.load(path, now);
        benchmark::DoNotOptimize(list.items.size());
    }
}
BENCHMARK(BM_ReminderFileLoad)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any benchmark builds Qt objects.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

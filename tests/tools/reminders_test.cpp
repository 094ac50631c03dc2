// Reminders: the file and the check.
#include "common/inifile.h"
#include "tools/reminders.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {
const TDateTime kNow = dt::encodeDateTime(2026, 12, 16, 10, 30, 0);

// A reminder of the default kind at moment.
TReminderObj at(TDateTime moment, bool active = true)
{
    TReminderObj r;
    r.date = dt::dateOf(moment);
    r.time = dt::timeOf(moment);
    r.active = active;
    return r;
}

// A next-connection reminder whose date and time record when it was saved.
TReminderObj nextConnection(TDateTime saved, bool active = true)
{
    TReminderObj r = at(saved, active);
    r.kind = TReminderObj::NextConnection;
    return r;
}

TEST(Reminders, TheFileKeepsTextsSectionsAndDotNumbersUnderACommaLocale)
{
    // A locale whose decimal separator is "," must not leak into the file.
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    // Keeps the current numeric locale so it can be restored at the end.
    const std::string saved = old ? old : "C";
    // ro_RO uses a comma as decimal separator; both the C library and the Qt default locale switch
    // to it.
    std::setlocale(LC_NUMERIC, "ro_RO.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WPRem.dat"));
    ReminderList list;
    // Adding half a day moves 10:30 to 22:30 on the same date, whose time part is 22.5/24 =
    // 0.9375.
    TReminderObj tricky = at(kNow + 0.5);
    // The message holds line breaks, a line that looks like a section header, one that looks like
    // the count key, and backslashes; all must stay inside its value.
    tricky.message = QStringLiteral("Pay the bill\n[Reminder]\nItems=0\nC:\\new\\path\r\nend");
    list.items = {tricky, nextConnection(kNow, false)};
    list.items[1].message = QStringLiteral("Mail Ana");
    ASSERT_TRUE(list.save(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Only one line may be the Reminder header, so the header inside the message was not written
    // as a line of its own.
    EXPECT_EQ(text.split(QLatin1Char('\n')).count(QStringLiteral("[Reminder]")), 1)
        << text.toStdString();
    // The date is written as a whole number and the time with a dot, never a comma.
    EXPECT_TRUE(text.contains(QStringLiteral("Data=46372\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Timp=0.9375"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0,")));

    ReminderList back;
    ASSERT_TRUE(back.load(path, kNow));
    ASSERT_EQ(back.items.size(), 2);
    EXPECT_EQ(back.items[0].message, tricky.message);
    EXPECT_EQ(back.items[0].kind, TReminderObj::AtMoment);
    // Date plus time reads back as kNow + 0.5.
    EXPECT_DOUBLE_EQ(back.items[0].date + back.items[0].time, kNow + 0.5);
    EXPECT_TRUE(back.items[0].active);
    EXPECT_EQ(back.items[1].kind, TReminderObj::NextConnection);
    EXPECT_FALSE(back.items[1].active);
    EXPECT_EQ(back.items[1].message, QStringLiteral("Mail Ana"));
    // Restores the C locale for Qt and the saved numeric locale.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Reminders, BadValuesReadAsTodayNowOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("WPRem.dat"));
    ReminderList list;
    // A missing file loads successfully as an empty list.
    EXPECT_TRUE(list.load(path, kNow)); // missing: empty
    EXPECT_TRUE(list.items.isEmpty());

    IniFile ini(path);
    // A count of 999999 with only two sections present.
    ini.writeInteger(QStringLiteral("Reminder"), QStringLiteral("Items"), 999999);
    // Written with commas, the date reads back as its whole day 46372 and the time as 0.25.
    ini.writeString(QStringLiteral("Item0"), QStringLiteral("Data"), QStringLiteral("46372,5"));
    ini.writeString(QStringLiteral("Item0"), QStringLiteral("Timp"), QStringLiteral("0,25"));
    ini.writeString(QStringLiteral("Item0"), QStringLiteral("Activ"), QStringLiteral("1"));
    // The date "soon" and the time 1e300 fall back to the date and time of kNow, kind 7 to
    // AtMoment, and the missing Activ key to inactive.
    ini.writeString(QStringLiteral("Item1"), QStringLiteral("Data"), QStringLiteral("soon"));
    ini.writeString(QStringLiteral("Item1"), QStringLiteral("Timp"), QStringLiteral("1e300"));
    ini.writeString(QStringLiteral("Item1"), QStringLiteral("Tip eveniment"), QStringLiteral("7"));
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(list.load(path, kNow));
    ASSERT_EQ(list.items.size(), 2); // the count stops at the entries that are there
    EXPECT_DOUBLE_EQ(list.items[0].date, 46372.0);
    EXPECT_DOUBLE_EQ(list.items[0].time, 0.25);
    EXPECT_TRUE(list.items[0].active);
    EXPECT_DOUBLE_EQ(list.items[1].date, dt::dateOf(kNow));
    EXPECT_DOUBLE_EQ(list.items[1].time, dt::timeOf(kNow));
    EXPECT_EQ(list.items[1].kind, TReminderObj::AtMoment);
    EXPECT_FALSE(list.items[1].active);

    // A count of 0 hides the sections still in the file.
    ini.writeInteger(QStringLiteral("Reminder"), QStringLiteral("Items"), 0);
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(list.load(path, kNow));
    EXPECT_TRUE(list.items.isEmpty());
}

TEST(Reminders, TheCheckFindsTheFirstDueOne)
{
    const TDateTime minute = dt::kMinute;
    // Each case gives the reminders, when the current connection began (0 when offline) and the
    // index check must return, -1 for none.
    struct Case {
        const char *name;
        QList<TReminderObj> items;
        TDateTime onlineSince;
        int due;
    };
    // A reminder at exactly kNow is due; of two due ones the lower index wins; a next-connection
    // reminder fires only when its saved moment precedes the connection start, and a saved 0
    // precedes any start.
    const Case cases[] = {
        {"nothing", {}, 0, -1},
        {"future and inactive stay quiet", {at(kNow + minute), at(kNow - minute, false)}, 0, -1},
        {"due now", {at(kNow + minute), at(kNow)}, 0, 1},
        {"first of two due", {at(kNow - 2 * minute), at(kNow - minute)}, 0, 0},
        {"next connection, offline", {nextConnection(kNow - 60 * minute)}, 0, -1},
        {"saved during this connection", {nextConnection(kNow - minute)}, kNow - 2 * minute, -1},
        {"saved before this connection", {nextConnection(kNow - 9 * minute)}, kNow - 2 * minute, 0},
        {"an old file's zero", {nextConnection(0)}, kNow, 0},
        {"inactive next connection", {nextConnection(0, false)}, kNow, -1},
    };
    for (const Case &c : cases) {
        ReminderList list;
        list.items = c.items;
        EXPECT_EQ(list.check(kNow, c.onlineSince), c.due) << c.name;
    }
}

TEST(Reminders, RowTexts)
{
    TReminderObj r = nextConnection(kNow);
    // Both CRLF and LF breaks become " ; ".
    r.message = QStringLiteral("one\r\ntwo\nthree");
    // A next-connection reminder has a fixed caption instead of a date and time.
    EXPECT_EQ(ReminderCaption(r), QStringLiteral("Next connection"));
    EXPECT_EQ(ReminderMessageLine(r), QStringLiteral("one ; two ; three"));
    r.kind = TReminderObj::AtMoment;
    EXPECT_TRUE(ReminderCaption(r).contains(QStringLiteral(", ")));
}
} // namespace

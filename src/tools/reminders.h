#pragma once

#include "common/datetime.h"

#include <QList>
#include <QString>

// A reminder: a message shown at a date and time, or on the next connection.
struct TReminderObj {
    enum Kind { AtMoment = 0, NextConnection = 1 };
    int kind = AtMoment;
    QString message; // may hold line breaks
    // At a moment: the day and the time of day it fires. Next connection: the moment it was
    // saved; it fires on a connection that came online after that (0: on the first one).
    TDateTime date = 0;
    TDateTime time = 0;
    bool active = true;
};

// The user's reminders ("WPRem.dat"), in list order.
class ReminderList {
public:
    static QString filePath(); // "WPRem.dat" in the settings folder

    // Missing or unreadable file: empty. At most 1000 entries; a damaged file gives what was
    // read up to the damage. `now` gives the defaults of values that are not numbers.
    bool load(const QString &path, TDateTime now);
    // Atomic; false when the file could not be written (the old one then stays).
    bool save(const QString &path) const;

    // The reminder due now, or -1: the first active one whose moment has come, or, while a
    // connection is online (`onlineSince` its start, 0 when offline), the first active
    // next-connection reminder saved before that connection came online. No allocation.
    int check(TDateTime now, TDateTime onlineSince) const;

    QList<TReminderObj> items;
};

// The list row's texts: the activation caption (the date and time, or "Next connection") and
// the message on one line (" ; " between its lines).
QString ReminderCaption(const TReminderObj &r);
QString ReminderMessageLine(const TReminderObj &r);

#pragma once

#include "common/datetime.h"

#include <QList>
#include <QString>

// A period of the day in which going online asks for the password: two times of day (date
// part 0). Equal times (to the second) mean the whole day; an end before the start runs past
// midnight.
struct TPasswordPeriod {
    TDateTime start = 0;
    TDateTime end = 0;

    bool operator==(const TPasswordPeriod &) const = default;
};

// True when the time of day (fraction of a day) lies in the period, ends included.
bool PeriodCovers(const TPasswordPeriod &period, TDateTime timeOfDay);
// True when any period covers the time of day.
bool AnyPeriodCovers(const QList<TPasswordPeriod> &periods, TDateTime timeOfDay);

// "WPlvSec.dat": section "lv" key "Items", then sections "Item0", "Item1", ... with "Timp1" and
// "Timp2". Reading stops at the first value that does not convert and keeps what came before.
QList<TPasswordPeriod> ReadPasswordPeriods(const QString &path);
// False when the file could not be written (the old one is then untouched).
bool WritePasswordPeriods(const QString &path, const QList<TPasswordPeriod> &periods);

// The list the Security page edits; loaded and saved with the other settings.
QList<TPasswordPeriod> &PasswordPeriods();

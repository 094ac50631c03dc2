#pragma once

#include "common/datetime.h"

#include <QString>

struct TConnectionRecord;

// The totals of a set of listed connections: cost in both currencies, traffic and online time.
// The first counted row names the currencies; a row in another currency raises a mismatch flag,
// and every row still adds its traffic and time.
class ListTotals {
public:
    void add(const TConnectionRecord &record);
    // The same from the few fields the totals need.
    void add(double costMC, double costMA, qint64 traffic, TDateTime durata,
             const QString &currencyMC, const QString &currencyMA, int decimalsMC, int decimalsMA);
    // A row the caller knows to be in the currencies of the first counted row (count > 0).
    void addInSameCurrencies(double costMC, double costMA, qint64 traffic, TDateTime durata)
    {
        ++count;
        this->costMC += costMC;
        this->costMA += costMA;
        this->traffic += traffic;
        duration += durata;
    }

    int count = 0;
    double costMC = 0;
    double costMA = 0;
    qint64 traffic = 0; // bytes
    TDateTime duration = 0;
    QString currencyMC = QStringLiteral("(?)");
    QString currencyMA = QStringLiteral("(?)");
    int decimalsMC = 0;
    int decimalsMA = 0;
    bool mismatchMC = false; // a calculation currency differs (case-insensitive)
    bool mismatchMA = false; // a display currency differs

    // The texts of the total labels.
    QString displayText() const;     // "12.50 RON" or "12.50 (?)"
    QString calculationText() const; // "(3.12 EUR)", "(3.12 (?))" or empty
    QString trafficText() const;     // "1.50 MB"
    QString durationText() const;    // "01:05:07"
};

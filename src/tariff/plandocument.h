#pragma once

#include "tariff/planfile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

bool operator==(const TPalier &a, const TPalier &b);
bool operator==(const TZiSpeciala &a, const TZiSpeciala &b);

// A plan as the editor holds it: the currency texts as chosen ("EUR (Euro)"), comments with
// real line breaks, band ends as stored in the file (exclusive, 0 = midnight at the day's end),
// numbers as typed so that a value outside its range can be shown and named before saving.
struct PlanDocument {
    QString provider;
    QString description;
    QString author;
    QString comments; // with line breaks; stored with "|"
    PlanType type = PlanType::Time;
    QString displayCurrency;
    qint64 displayDecimals = 0;
    bool differentCurrency = false; // false: the calculation currency is the display currency
    QString calcCurrency;
    qint64 calcDecimals = 0;
    double rate = 1;
    bool includeVat = true;
    qint64 vat = 0;
    bool takeRate = true;
    qint64 invoiceDay = 31;
    double subscriptionPrice = 0;
    qint64 includedHours = 0; // time plans
    qint64 includedMinutes = 0;
    qint64 includedSeconds = 0;
    qint64 includedKB = 0;           // traffic plans
    std::array<TPalierList, 7> days; // Monday first; Inceput/Sfarsit as stored
    QList<TZiSpeciala> specialDays;
    QList<TPalierList> specialBands; // same index as specialDays

    bool operator==(const PlanDocument &) const = default;
};

// A new plan: both currencies `currency`, everything else empty or at its default.
PlanDocument NewPlanDocument(const QString &currency);

struct PlanDocumentRead {
    enum Status {
        Ok,
        NotValid,            // no version: not a plan file (also a missing file)
        IncompatibleVersion, // a version before the oldest one read
    };
    Status status = Ok;
    QString version; // as the file holds it
    bool ok() const { return status == Ok; }
};

// Reads a plan file for editing. Nothing of `doc` changes unless the result is Ok. Numbers that
// do not parse read as their defaults; values outside their ranges are kept as read, for the
// validator to name.
PlanDocumentRead ReadPlanDocument(const QString &path, PlanDocument &doc);

// A field that cannot be saved: its section and key as the file names them ("Info", "TVA";
// "Luni_2", "Per. taxare"; "ZiSpeciala_0", "Data"), its value and the reason.
struct PlanProblem {
    QString section;
    QString key;
    QString value;
    QString reason;
    // "[Info] TVA=150: outside 0-100"
    QString text() const;
};

// Every field of the document outside its range (planranges.h) or holding a line break where
// the file keeps one line. Empty when the document can be written.
QList<PlanProblem> ValidatePlanDocument(const PlanDocument &doc);

// What ReadPlanFile loads from the file WritePlanDocument writes of `doc`.
TPlanData ToPlanData(const PlanDocument &doc);

// Writes the whole plan to `path` (the name as given: see PlanSaveTarget) in the order the
// plan files keep, as one atomic replacement: on failure the old file stays whole. Refuses a
// document the validator finds fault with. Deletes nothing. False with `error` set (a reason
// without the path) on failure.
bool WritePlanDocument(const PlanDocument &doc, const QString &path, QString *error = nullptr);

// The file a plan is saved to: a ".wp5" path as it is, a ".wpt" path (the older extension)
// with ".wp5" instead, any other path with ".wp5" added.
QString PlanSaveTarget(const QString &path);

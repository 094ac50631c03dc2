#pragma once

#include "common/datetime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// Tariff plan files: one ".wp5" INI file per plan in the user's plan folder; the plan's name is
// the file name without the extension.

// One time band of a weekday or a special day. `Sfarsit` is held as read + 1 day - 1 second, so
// its time of day is the last second that still belongs to the band.
struct TPalier {
    QString Descriere;
    TDateTime Inceput = 0;
    TDateTime Sfarsit = 0;
    qint32 PerTaxare = 0;
    double ValoareImpuls = 0;
    qint32 Culoare = 0;
};
using TPalierList = QList<TPalier>;

struct TZiSpeciala {
    QString Descriere;
    TDateTime Data = 0;
    bool FiecareAn = true;
};

struct TWPTFileInfo {
    QString Nume;
    QString Provider;
    QString Descriere;
    QString Realizator;
    QString Comentarii; // with real line breaks
    bool IaCurs = false;
};
using VWPTFileInfo = QList<TWPTFileInfo>;

struct TWPTFileInfoRoot {
    QString Nume;
    VWPTFileInfo Fisiere;
};
using VWPTFileInfoRoot = QList<TWPTFileInfoRoot>;

enum class PlanType { Time = 0, Traffic = 1 };

// What the cost engine holds of a plan file.
struct TPlanData {
    std::array<TPalierList, 7> Zile; // 0 = Monday ... 6 = Sunday
    QList<TZiSpeciala> ZileSpeciale;
    QList<TPalierList> PaliereSpeciale; // same index as ZileSpeciale
    QString Descriere;
    QString Realizator;
    QString Comentarii; // "|" kept as stored
    PlanType Tip = PlanType::Time;
    QString MonedaCalcul; // currency codes
    QString MonedaAfisare;
    int ZecimaleMC = 0;
    int ZecimaleMA = 0;
    double Paritate = 1.0;
    bool IncludeTVA = true;
    int TVA = 0;
    bool IaCurs = true;
    int ZiFacturare = 31;
    double PretAbonament = 0;
    TDateTime TimpInclus = 0; // span
    qint64 KBInclusi = 0;
};

namespace PlanKeys {
// Section names of the weekdays, Monday first.
const QStringList &daySections();
} // namespace PlanKeys

// The oldest format version the program reads.
inline constexpr const char *kPlanFormatVersion = "1.0";

// The version test: empty fails; otherwise the version must not sort before "1.0" (ordinal).
bool PlanVersionAccepted(const QString &version);
// "Versiune" of "FormatWPT" as stored; empty when missing or the file does not exist.
QString ReadPlanVersion(const QString &path);

// A plan name that can be used as a file name in the plan folder (no folder separators, not
// "." or ".."): names come from settings files and the command line.
bool IsValidPlanName(const QString &name);
QString PlanFilePath(const QString &name);

// What reading a plan file found wrong.
struct PlanReadReport {
    // Every numeric field outside its range (planranges.h) or not a number, one line each:
    // "field: [Info] TVA=150: outside 0-100 (the plan cannot be used)".
    QStringList fields;
    // Why the plan cannot be used (the version, the first refused field); empty when it loaded.
    QString refusal;
};

// Reads a whole plan file. False (and `plan` left default) when the version test fails or a
// field lies outside what a plan may hold.
bool ReadPlanFile(const QString &path, TPlanData &plan, PlanReadReport *report = nullptr);

// Fills `info` from the plan folder's file named `info.Nume`.
void ReadPlanSummary(TWPTFileInfo &info);
void ReadPlanSummaryFile(const QString &path, TWPTFileInfo &info);

bool PlanExists(const QString &name);
// Provider groups of all plan files of a folder, groups by name and plans by description.
void ListPlanFiles(const QString &folder, VWPTFileInfoRoot &groups);
void ListPlanNames(const QString &folder, QStringList &names);

// The default plan, or empty text when the plan folder holds no plan. Reads and writes the
// option "TarifImplicit" of the settings store, or the accessor below when one is installed.
QString DefaultPlanName();
void SetDefaultPlanOption(std::function<QString()> get, std::function<void(const QString &)> set);

// "EUR (Euro)" -> "EUR", "USD(x)" -> "USD", "RON" -> "RON".
QString CurrencyCode(const QString &text);

// Rewrites "Paritate" in "Info" of a plan file, leaving the rest of the file as it was.
bool WritePlanRate(const QString &name, double rate);
// The same for a plan file by its path (the file is replaced whole, never half written).
bool WritePlanRateFile(const QString &path, double rate);

// First run: the chosen currency text becomes both currencies of a plan file, at rate 1.
bool WritePlanCurrencies(const QString &name, const QString &currencyText);

// Copies the shipped plans into the user's plan folder when it holds no plan at all.
void EnsureUserPlans();

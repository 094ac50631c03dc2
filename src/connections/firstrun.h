#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class TConnections;

// What the first-run wizard asks and what its OK sets up: the monthly amount with its currency,
// the cost warning levels drawn from it, the entry's plan, the default plan's currency and
// invoicing day.

struct MonthlyAmount {
    double amount = 0;
    QString currency; // as typed after the first blank: "EUR", "USD (Dollar)"
};

// "30 EUR", "12,5 USD (Dollar)": the amount before the first blank ("." and "," both decimal
// points), the currency text after it. Nothing when there is no blank, the amount is not a
// number, not finite or not above zero, or the currency is empty, longer than 40 characters or
// holds control characters.
std::optional<MonthlyAmount> ParseMonthlyAmount(const QString &text);

struct CostLevels {
    double red = 0;
    double yellow = 0; // half the amount, whole, halves to even
    double daily = 0;  // a 31st of the amount, whole, halves to even
};
CostLevels LevelsFromAmount(double amount);

// Writing the typed currency over a plan relabels its prices; that is only safe without asking
// for a shipped demo plan the user has not changed or for a plan already priced in that
// currency. True when the user must agree first.
bool CurrencyChangeNeedsConsent(const QString &planName, const QString &currencyText);

// The invoicing day stored in a plan ("Zi facturare"), 0 when the plan cannot be read.
int PlanInvoicingDay(const QString &planName);

// The lines "Connection detected: ..." of every connection with the plan it has, the entry
// `chosenEntry` shown with `chosenPlan` (the plan it gets at OK).
QStringList DetectedConnectionLines(TConnections *list, const QString &chosenEntry = {},
                                    const QString &chosenPlan = {});

struct FirstRunChoice {
    MonthlyAmount amount;
    QString entry;             // empty: no entry chosen (the phone book is empty)
    QString plan;              // the plan for the entry, made the default plan
    int invoicingDay = 0;      // 1..31; the plan's file is rewritten when it differs
    bool writeCurrency = true; // false: the user declined relabelling the plan's prices
};

struct FirstRunOutcome {
    bool currencyWritten = false;
    QStringList failedFiles; // plan files that could not be written
};

// The wizard's OK: levels, default plan, the plan file's currency and invoicing day, the entry's
// assignment (saved), the plan's currencies in memory for every connection on it.
FirstRunOutcome ApplyFirstRun(const FirstRunChoice &choice, TConnections *list);

#pragma once

#include <QString>

// A new plan made from an existing one: the same file under a new name, with the new name as
// its description. Written whole or not at all.
enum class PlanCopyResult { Done, InvalidName, Taken, NoSource, WriteFailed };
PlanCopyResult CopyPlan(const QString &source, const QString &newName);

// Rewrites "Zi facturare" of a plan file (1..31), leaving the rest as it was.
bool WritePlanInvoicingDay(const QString &name, int day);

#pragma once

#include "tariff/planfile.h"

#include <QString>
#include <QStringList>

// Problems of a plan file, one line each, for people who write plans by hand: the version,
// numeric fields outside their ranges or not numbers ("field: [Info] TVA=150: outside 0-100
// (the plan cannot be used)"), weekday times no band covers ("gap: Monday 08:00:00-08:59:59"),
// bands of one day that overlap, band periods below 1, special days without bands. Empty when
// the plan is clean.
QStringList CheckPlanFile(const QString &path);

// The band problems of a loaded plan (gaps, overlaps, periods below 1, special days without
// bands), in the words of `CheckPlanFile`, which adds them after the file's own problems. The
// editor lists them before saving.
QStringList CheckPlan(const TPlanData &plan);

#pragma once

#include "common/datetime.h"
#include "tariff/planfile.h"

#include <QString>

// What a connection would cost under a plan, priced by the cost engine as a connection that
// ends at `from` + `seconds` is recorded (the figures `wirepenny-cli price` prints for the
// saved plan, with nothing included).
struct PricePreview {
    bool covered = false; // false: some moment has no band; `uncovered` names the first
    TDateTime uncovered = 0;
    QString band; // the band at `from`
    qint64 impulses = 0;
    double cost = 0;    // calculation currency, without VAT
    double costMC = 0;  // with VAT
    double costMA = 0;  // display currency, with VAT
    QString costText;   // cost in the calculation currency, with its unit
    QString costMAText; // cost in the display currency with VAT, with its unit
};

// `bytes` counts for traffic plans only.
PricePreview PreviewPrice(const TPlanData &plan, TDateTime from, qint64 seconds, quint64 bytes);

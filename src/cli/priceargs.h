#pragma once

#include "common/datetime.h"

#include <QString>
#include <QStringList>
#include <optional>

// The arguments of "wirepenny-cli price".
struct PriceArgs {
    QString plan;
    TDateTime from = 0;
    TDateTime to = 0;
    quint64 traffic = 0;
    std::optional<qint64> freeSeconds;
    std::optional<qint64> freeKB;
    bool live = false;
};

// Reads the arguments after "price"; empty on success, else the one-line complaint.
QString ParsePriceArgs(const QStringList &args, PriceArgs &a);

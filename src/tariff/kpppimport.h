#pragma once

#include "tariff/plandocument.h"

#include <QString>
#include <QStringList>

// Tariff plans from KPPP rule files (".rst"): "name=", "currency_symbol=", "currency_digits=",
// "default=(price, seconds)" and rules "on (days) between (times) use (price, seconds)".
// The last rule that matches a moment prices it, "default" every moment no rule matches. The
// rules are flattened into bands that do not overlap: one list per weekday, a yearly special day
// for each fixed date whose day does not depend on the weekday it falls on, and dated special
// days (this year and the nine after) for dates relative to Easter and for fixed dates whose
// day does depend on the weekday.
struct KpppImport {
    bool ok = false;
    // Why the file was refused: "FILE:LINE: reason", one line each.
    QStringList errors;
    // What the plan cannot hold and was left out: "FILE:LINE: not imported: ...".
    QStringList leftOut;
    PlanDocument doc;
    QString planName; // from "name=" ("/" and "\" become "_"), else the file's base name
};

// Reads a rule file (UTF-8, else ISO-8859-15). `firstYear` is the first year of the dated
// special days.
KpppImport ImportKpppRules(const QString &path, int firstYear);
KpppImport ImportKpppText(const QByteArray &bytes, const QString &fileName, int firstYear);

/*
 * Makes new plans from existing ones and edits one subscription field in place. CopyPlan checks
 * the new name, whether it is taken and whether the source exists. It then changes Info/Descriere
 * in an in-memory copy of the source and writes that copy through QSaveFile, so the new file
 * appears only when the commit succeeds. The source file is never saved. WritePlanInvoicingDay
 * checks the day's range before it opens the file.
 */
#include "tariff/plancopy.h"

#include "common/inifile.h"
#include "tariff/planfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

PlanCopyResult CopyPlan(const QString &source, const QString &newName)
{
    const QString name = newName.trimmed();
    // Control characters would break the description line; names are file names too.
    if (!IsValidPlanName(name) || name.startsWith(QLatin1Char('.')) ||
        std::any_of(name.begin(), name.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return PlanCopyResult::InvalidName;
    // Plan names resolve without regard to case, so "default" is taken by "Default".
    if (PlanExists(name))
        return PlanCopyResult::Taken;
    if (!PlanExists(source))
        return PlanCopyResult::NoSource;
    IniFile plan(PlanFilePath(source));
    if (!plan.readable() ||
        !plan.writeString(QStringLiteral("Info"), QStringLiteral("Descriere"), name))
        return PlanCopyResult::NoSource;
    QSaveFile file(PlanFilePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return PlanCopyResult::WriteFailed;
    const QByteArray bytes = plan.toUtf8();
    // A short write or a failed commit leaves the QSaveFile uncommitted, so no partial file is
    // left under the new name.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return PlanCopyResult::WriteFailed;
    return PlanCopyResult::Done;
}

bool WritePlanInvoicingDay(const QString &name, int day)
{
    // Days outside 1..31 and missing plans are refused before the file is read.
    if (day < 1 || day > 31 || !PlanExists(name))
        return false;
    IniFile ini(PlanFilePath(name));
    if (!ini.readable())
        return false;
    ini.writeInteger(QStringLiteral("Abonament"), QStringLiteral("Zi facturare"), day);
    return ini.save();
}

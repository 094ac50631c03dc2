/*
 * Turns a plan argument into a path; an existing file takes precedence over a plan name.
 */
#include "cli/cliplans.h"

#include "tariff/planfile.h"

#include <QFileInfo>

QString ResolvePlanArgument(const QString &arg)
{
    if (arg.isEmpty())
        return {};
    if (QFileInfo(arg).isFile())
        return QFileInfo(arg).absoluteFilePath();
    EnsureUserPlans();
    return PlanExists(arg) ? PlanFilePath(arg) : QString();
}

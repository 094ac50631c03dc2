/*
 * Renders range bounds as text for messages: integers as "min-max", reals with up to 15
 * significant digits and an exclusive-minimum wording.
 */
#include "tariff/planranges.h"

namespace PlanRange {

QString text(const Int &r)
{
    return QStringLiteral("%1-%2").arg(r.min).arg(r.max);
}

QString text(const Real &r)
{
    const QString min = QString::number(r.min, 'g', 15);
    const QString max = QString::number(r.max, 'g', 15);
    return (r.minExclusive ? QStringLiteral("above ") : QStringLiteral("from ")) + min +
           QStringLiteral(" to ") + max;
}

} // namespace PlanRange

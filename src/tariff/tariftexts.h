#pragma once

#include "common/datetime.h"

#include <QString>

// Messages of the cost engine in the active language.
namespace TariffTexts {
// A moment that no band of the plan covers.
QString gapMessage(TDateTime moment);
// The meter stopped because the plan is no longer usable.
QString invalidPlanMessage(const QString &planName);
QString text(const char *id);
} // namespace TariffTexts

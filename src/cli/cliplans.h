#pragma once

#include <QString>

// The file a FILE_OR_NAME argument means: an existing file as given, else the plan of that name
// in the user's plan folder. Empty when there is neither.
QString ResolvePlanArgument(const QString &arg);

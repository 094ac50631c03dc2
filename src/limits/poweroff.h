#pragma once

#include <QString>
#include <functional>

// Asks the login manager (logind, over the system bus) to turn the computer off. Returns an
// empty text on success, otherwise why it was refused.
QString RequestPowerOff();

// Test seam: replaces the bus call; nullptr restores it.
using PowerOffHandler = std::function<QString()>;
void SetPowerOffHandler(PowerOffHandler handler);

#pragma once

#include "dialup/dialupservice.h"

#include <memory>

// The backend for this system: WIREPENNY_DIALUP names one ("sim" for now, the default); unknown
// names fall back to the simulator, which then also listens for outside control.
std::unique_ptr<DialupService> CreateDialupService();

#pragma once

#include "dialup/dialupservice.h"

#include <QString>
#include <memory>

// Which dial-up service this system gets. WIREPENNY_DIALUP, when set, wins over option
// "ServiciuDialUp": "auto" takes NetworkManager when it runs on the system bus, else pppd when
// it has peers, else the simulator; "networkmanager", "pppd", "simulator" (or "sim") name one.
// A named real backend that is missing comes back unavailable, its notice() says why. Unknown
// names give the simulator and a line on stderr. With `control` the simulator listens for
// outside control (the program; a tool that only looks leaves that to the program).
std::unique_ptr<DialupService> CreateDialupService(bool control = true);

// The wanted backend, lower case: the environment's, else the option's, else "auto".
QString WantedDialupService();

// True when org.freedesktop.NetworkManager has an owner on the system bus (500 ms limit).
bool NetworkManagerRuns();

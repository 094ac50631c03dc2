#include "dialup/backendchoice.h"

#include "dialup/simulated/simulateddialup.h"

std::unique_ptr<DialupService> CreateDialupService()
{
    // Only the simulator exists so far; "sim", an empty value and unknown names all choose it.
    const QString wanted = QString::fromLocal8Bit(qgetenv("WIREPENNY_DIALUP")).trimmed().toLower();
    Q_UNUSED(wanted);
    auto sim = std::make_unique<SimulatedDialupService>();
    sim->startControlServer();
    return sim;
}

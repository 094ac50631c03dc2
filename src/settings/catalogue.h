#pragma once

#include <QStringList>

class TOptionsOptions;

// Screen facts that some defaults depend on. The core library cannot ask the screen, so the
// window layer supplies them (SetScreenMetrics) before the settings are created and loaded;
// command-line programs and tests get the fallback below.
struct ScreenMetrics {
    int workLeft = 0;
    int workTop = 0;
    int workWidth = 1920;
    int workHeight = 1080;
    int screenWidth = 1920;
};

// Also updates the screen-dependent defaults of the live settings store, when there is one.
void SetScreenMetrics(const ScreenMetrics &metrics);
ScreenMetrics CurrentScreenMetrics();

// Systems with translucent windows and balloon notices; every system we run on has them.
bool ModernSystem();

// Public time servers and keep-alive targets offered by the options window; the first is the
// default.
QStringList TimeServerChoices();
QStringList PingTargetChoices();

// Adds the whole option catalogue, in its fixed order, to an empty store.
void AddOptionCatalogue(TOptionsOptions &store);

/*
 * Copies the current inactivity and ping settings into the connection first, so the rule-arming
 * hook, called only when one is installed, arms the limit rules from the new values.
 */
#include "connections/rearm.h"

#include "connections/connection.h"
#include "connections/connectionhooks.h"
#include "settings/settings.h"

void RearmFromSettings(TConnection &c)
{
    const TOptionsOptions &s = Settings();
    c.IdleDisconnect = s.getBool(QStringLiteral("ADInactivitate"));
    c.IdleMinutes = s.getInt(QStringLiteral("VADInactivitate"));
    c.PingEnabled = s.getBool(QStringLiteral("Ping"));
    c.PingInterval = s.getInt(QStringLiteral("PingTimeout"));
    c.PingAddress = s.getString(QStringLiteral("AdresaPing"));
    if (Hooks().armRules)
        Hooks().armRules(c);
}

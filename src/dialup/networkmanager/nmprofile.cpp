/*
 * Turns the settings map of one NetworkManager profile into an NmProfile. The identity fields come
 * from the "connection" setting. The profile type then decides whether the entry dials up, which
 * device type it gets and which setting holds its user name and password. Any other type keeps
 * dialUp false and uses its NetworkManager type as the device type.
 */
#include "dialup/networkmanager/nmprofile.h"

namespace {
// A missing setting or key yields an empty string, so an absent value never stops the parse.
QString text(const NmSettings &s, const char *setting, const char *key)
{
    return s.value(QLatin1String(setting)).value(QLatin1String(key)).toString();
}
} // namespace

NmProfile ParseNmProfile(const QString &path, const NmSettings &settings)
{
    NmProfile p;
    p.path = path;
    // Without a connection setting only the path is filled in, and valid stays false.
    if (!settings.contains(QStringLiteral("connection")))
        return p;
    p.uuid = text(settings, "connection", "uuid");
    p.id = text(settings, "connection", "id");
    p.type = text(settings, "connection", "type");
    p.metered =
        settings.value(QStringLiteral("connection")).value(QStringLiteral("metered")).toInt();
    p.valid = !p.uuid.isEmpty();
    DialupEntry &e = p.entry;
    e.dialUp = false;
    e.deviceType = p.type;
    e.deviceName = text(settings, "connection", "interface-name");
    auto modem = [&](const char *setting) {
        e.dialUp = true;
        e.deviceType = QStringLiteral("modem");
        e.localPhoneNumber = text(settings, setting, "number");
        p.userName = text(settings, setting, "username");
        p.secretSetting = QLatin1String(setting);
    };
    if (p.type == QLatin1String("gsm")) {
        modem("gsm");
    } else if (p.type == QLatin1String("cdma")) {
        modem("cdma");
    } else if (p.type == QLatin1String("bluetooth") &&
               text(settings, "bluetooth", "type") == QLatin1String("dun")) {
        // A Bluetooth DUN profile dials through its cdma setting when it has one, and through gsm
        // otherwise.
        modem(settings.contains(QStringLiteral("cdma")) ? "cdma" : "gsm");
    } else if (p.type == QLatin1String("pppoe")) {
        e.dialUp = true;
        e.deviceType = QStringLiteral("pppoe");
        const QString parent = text(settings, "pppoe", "parent");
        // PPPoE runs over its parent device when one is named; otherwise the interface name read
        // above is kept.
        if (!parent.isEmpty())
            e.deviceName = parent;
        p.userName = text(settings, "pppoe", "username");
        p.secretSetting = QStringLiteral("pppoe");
    } else if (p.type == QLatin1String("adsl")) {
        e.dialUp = true;
        e.deviceType = QStringLiteral("adsl");
        p.userName = text(settings, "adsl", "username");
        p.secretSetting = QStringLiteral("adsl");
    }
    return p;
}

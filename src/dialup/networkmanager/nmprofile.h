#pragma once

#include "dialup/dialupservice.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

// A profile's settings as NetworkManager hands them out: setting name -> key -> value.
using NmSettings = QMap<QString, QVariantMap>;

// What the program uses of one NetworkManager profile.
struct NmProfile {
    QString path;
    QString uuid;
    QString id;
    QString type; // "gsm", "pppoe", "802-11-wireless" ...
    DialupEntry entry;
    QString userName;
    QString secretSetting;    // the setting that holds its password ("gsm", "pppoe" ...)
    int metered = 0;          // connection.metered: 0 unknown, 1 yes, 2 no
    bool meteredSeen = false; // its device reported the link metered while it was up
    bool valid = false;       // it has a "connection" setting with a UUID
    QString name;             // the entry name, set when the list is built

    // Dial-up profiles and metered ones are phone-book entries.
    bool listed() const { return valid && (entry.dialUp || metered == 1 || meteredSeen); }
};

NmProfile ParseNmProfile(const QString &path, const NmSettings &settings);

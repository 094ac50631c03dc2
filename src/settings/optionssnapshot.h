#pragma once

#include "settings/options.h"
#include "settings/passwordperiods.h"

#include <vector>

// Everything the Options window can change, copied when it is shown: every value of the
// settings store ("Parola" included) and the password periods. Restoring it undoes edits,
// "Load defaults" and a half-finished OK.
struct OptionsSnapshot {
    std::vector<OptionValue> values;
    QList<TPasswordPeriod> periods;
};

OptionsSnapshot TakeOptionsSnapshot();
void RestoreOptionsSnapshot(const OptionsSnapshot &snapshot);

// The Security page's lock: unlocked with no password set and both boxes empty; with the
// "Password" box untouched and "Confirm password" holding the stored password; or with the
// "Password" box edited and both boxes equal.
struct SecurityLockState {
    bool hasPassword = false;
    bool passwordEdited = false;
    QString password;
    QString confirm;
    bool confirmIsStoredPassword = false; // the (slow) hash check of `confirm`
};
bool SecurityPageUnlocked(const SecurityLockState &s);

/*
 * Copies each settings-store value by index, plus the password periods, into a snapshot and writes
 * them back, and decides from a SecurityLockState whether the Security page is unlocked.
 */
#include "settings/optionssnapshot.h"

#include "settings/settings.h"

OptionsSnapshot TakeOptionsSnapshot()
{
    const TOptionsOptions &s = Settings();
    OptionsSnapshot snap;
    snap.values.reserve(size_t(s.Count()));
    for (int i = 0; i < s.Count(); ++i)
        snap.values.push_back(s.Item(i)->value);
    snap.periods = PasswordPeriods();
    return snap;
}

void RestoreOptionsSnapshot(const OptionsSnapshot &snap)
{
    TOptionsOptions &s = Settings();
    // Only the shorter count is restored, so a store that changed size since the snapshot is
    // neither overrun nor read past; items beyond it keep their current values.
    const int n = qMin(s.Count(), int(snap.values.size()));
    for (int i = 0; i < n; ++i)
        s.Item(i)->value = snap.values[size_t(i)];
    PasswordPeriods() = snap.periods;
}

bool SecurityPageUnlocked(const SecurityLockState &s)
{
    if (!s.hasPassword && s.password.isEmpty() && s.confirm.isEmpty())
        return true;
    // With the Password box untouched, its text is ignored and only the stored-password check
    // decides.
    if (!s.passwordEdited)
        return s.confirmIsStoredPassword;
    return s.password == s.confirm;
}

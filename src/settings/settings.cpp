/*
 * Owns the single lazily created settings store and the locations of its files, and orders the
 * steps for loading and saving them. LoadSettings reads the secure file, then makes the multi-user
 * switch follow the store, then reads the password periods and the main file. SaveSettings runs
 * the optional start-up writer, then writes the three files, going on past a failed one.
 */
#include "settings/settings.h"

#include "common/paths.h"
#include "settings/catalogue.h"
#include "settings/passwordperiods.h"

namespace {
std::unique_ptr<TOptionsOptions> &store()
{
    static std::unique_ptr<TOptionsOptions> s;
    return s;
}

std::function<void()> &startupEntriesWriter()
{
    static std::function<void()> w;
    return w;
}
} // namespace

TOptionsOptions &Settings()
{
    auto &s = store();
    // The first use builds the catalogue and gives every option its default before any file is
    // read.
    if (!s) {
        s = std::make_unique<TOptionsOptions>();
        AddOptionCatalogue(*s);
        s->ResetAll();
    }
    return *s;
}

bool SettingsCreated()
{
    return store() != nullptr;
}

void FreeSettings()
{
    // The source lambda calls Settings(), which would create a fresh store, so it is cleared
    // before the store is freed.
    SetMultiUserSource({});
    store().reset();
}

QString SecureSettingsPath()
{
    // Built directly from the settings folder rather than SettingsFilePath, so every user shares
    // it.
    return Paths::settingsFolder() + QStringLiteral("/WPSec.dat");
}

QString OptionsSettingsPath()
{
    return SettingsFilePath(QStringLiteral("WPOpt.dat"));
}

QString PasswordPeriodsPath()
{
    return SettingsFilePath(QStringLiteral("WPlvSec.dat"));
}

QString ColumnSettingsPath()
{
    return SettingsFilePath(QStringLiteral("WPDBOpt.dat"));
}

void LoadSettings()
{
    TOptionsOptions &s = Settings();
    // The secure file is read first: the settings file's name depends on "SetariMultiUser", which
    // must already hold its loaded value.
    s.LoadSecure(SecureSettingsPath());
    // From now on the per-user file names follow the store.
    SetMultiUserSource([] { return Settings().getBool(QStringLiteral("SetariMultiUser")); });
    PasswordPeriods() = ReadPasswordPeriods(PasswordPeriodsPath());
    s.Load(OptionsSettingsPath());
}

void SetStartupEntriesWriter(std::function<void()> writer)
{
    startupEntriesWriter() = std::move(writer);
}

bool SaveSettings()
{
    if (const auto &writer = startupEntriesWriter()) {
        try {
            writer();
        } catch (...) {
            // the start-up entries are a convenience; the settings still get saved
        }
    }
    TOptionsOptions &s = Settings();
    // Each write is placed before "&& ok", so an earlier failure does not skip a later file.
    bool ok = s.SaveSecure(SecureSettingsPath());
    ok = WritePasswordPeriods(PasswordPeriodsPath(), PasswordPeriods()) && ok;
    ok = s.Save(OptionsSettingsPath()) && ok;
    return ok;
}

/*
 * Resets the main settings and the database window's column options to their defaults and saves
 * both.
 */
#include "settings/reset.h"

#include "settings/columns.h"
#include "settings/settings.h"

bool ResetSettingsFromCommandLine()
{
    LoadSettings();
    Settings().ResetToDefaults();
    bool ok = SaveSettings();

    TOptions columns;
    AddColumnOptions(columns);
    const QString path = ColumnSettingsPath();
    // The file is loaded before the reset, so options marked to be kept retain their saved values.
    columns.Load(path);
    columns.ResetToDefaults();
    // The column file is written even when the settings save failed.
    ok = columns.Save(path) && ok;
    return ok;
}

#pragma once

// The "/reset" start-up switch: loads the settings, gives every option that is not kept its
// default, saves them the way the options window does, and writes the column choice of the
// database window back to its defaults ("WPDBOpt.dat"). False when a file could not be
// written.
bool ResetSettingsFromCommandLine();

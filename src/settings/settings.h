#pragma once

#include "settings/settingsstore.h"

#include <functional>

// The program's one settings store, holding the whole catalogue. Created on first use with
// every option at its default; LoadSettings() fills it from the files at start-up.
//
//     if (Settings().getBool("Ping")) ... Settings().getInt("PingTimeout") ...
//     Settings().setDateTime("UltimaSincronizareCeas", Clock::now());
//
// User-interface thread only: a worker thread gets the values it needs when it is started.
// Screen-dependent defaults come from SetScreenMetrics (catalogue.h), which the window layer
// calls before LoadSettings().
TOptionsOptions &Settings();
bool SettingsCreated();
// Frees the store (program exit, tests); the next Settings() creates a fresh one.
void FreeSettings();

// File locations: the secure file is shared by all users; the others follow the multi-user
// rule of SettingsFilePath.
QString SecureSettingsPath();  // "WPSec.dat"
QString OptionsSettingsPath(); // "WPOpt.dat", per user when "SetariMultiUser" is on
QString PasswordPeriodsPath(); // "WPlvSec.dat", per user likewise
QString ColumnSettingsPath();  // "WPDBOpt.dat", per user likewise

// Start-up: the secure file, then the password periods, then the settings file whose name
// depends on the just-read "SetariMultiUser". From here on the multi-user switch of
// SettingsFilePath is the store's live value.
void LoadSettings();

// What the options window does before saving: keep the start-up entries (autostart,
// watchdog) in step with the options. Failures there are ignored.
void SetStartupEntriesWriter(std::function<void()> writer);

// Every save point (options window OK, exit, disconnect dialog, "/reset"): start-up entries,
// the secure file, the password periods, the settings file. False when a file could not be
// written (the old file is then untouched).
bool SaveSettings();

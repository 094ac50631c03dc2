/*
 * Base fixture for the settings tests. SetUp frees the settings store before the settings folder
 * is wiped, then calls Paths::settingsFolder() again and resets the screen metrics, password
 * periods, locale, clock and message seam. TearDown undoes the seam, store, locale and clock. The
 * static helpers build paths inside that folder and read or write whole files.
 */
#pragma once

#include "common/clock.h"
#include "common/messagebox.h"
#include "common/paths.h"
#include "settings/catalogue.h"
#include "settings/passwordperiods.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

// Every test starts with an empty settings folder, no settings store, the fallback screen
// and the C locale.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeSettings();
        QDir(Paths::settingsFolder()).removeRecursively();
        // The result is discarded; the call is made only for its effect once the folder has been
        // removed.
        Paths::settingsFolder();
        SetScreenMetrics(ScreenMetrics{});
        PasswordPeriods().clear();
        QLocale::setDefault(QLocale::c());
        // A manual clock gives every test the same current moment.
        Clock::setManual(dt::encodeDateTime(2026, 3, 14, 10, 30));
        MessageSeam::activate();
    }

    void TearDown() override
    {
        MessageSeam::deactivate();
        FreeSettings();
        QLocale::setDefault(QLocale::c());
        Clock::useSystem();
    }

    static QString settingsFile(const QString &name)
    {
        return Paths::settingsFolder() + QLatin1Char('/') + name;
    }

    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes, so to callers a missing file looks
        // the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // In this void helper, ASSERT_TRUE returns from the helper only. A failed open is
        // recorded, but the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

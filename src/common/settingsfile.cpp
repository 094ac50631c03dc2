// Settings files named by the multi-user switch. Apart from the paths, so a program that only
// needs folders (the watchdog) does not link the INI reader.
#include "common/inifile.h"
#include "common/paths.h"

namespace {
std::function<bool()> &multiUserSource()
{
    static std::function<bool()> source;
    return source;
}
} // namespace

void SetMultiUserSource(std::function<bool()> source)
{
    multiUserSource() = std::move(source);
}

bool ReadMultiUserFromSecureFile()
{
    const IniFile ini(Paths::settingsFolder() + QStringLiteral("/WPSec.dat"));
    if (!ini.readable())
        return true;
    return ini.readBool(QStringLiteral("Securitate"), QStringLiteral("SetariMultiUser"), true);
}

bool MultiUserSettingsOn()
{
    if (const auto &source = multiUserSource())
        return source();
    return ReadMultiUserFromSecureFile();
}

QString SettingsFilePath(const QString &fileName)
{
    const QString prefix = MultiUserSettingsOn() ? Paths::userName() : QString();
    return Paths::settingsFolder() + QLatin1Char('/') + prefix + fileName;
}

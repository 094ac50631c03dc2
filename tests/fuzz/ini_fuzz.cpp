// The INI reader: any bytes as a settings or plan file.
#include "common/inifile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    IniFile ini(fuzz::inputFile(data, size, QStringLiteral("input.ini")));
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            if (!ini.hasKey(section, key))
                fuzz::finding("a listed key is not found");
            ini.readString(section, key);
            ini.readInteger(section, key, 7);
            ini.readInt64(section, key, 7);
            ini.readBool(section, key, true);
            ini.readReal(section, key, 7.5);
        }
    }
    // What was read is written out again; that text must read back to the same sections.
    const QByteArray again = ini.toUtf8();
    const QString copy = fuzz::inputFile(reinterpret_cast<const uint8_t *>(again.constData()),
                                         size_t(again.size()), QStringLiteral("copy.ini"));
    IniFile reread(copy);
    if (reread.sections().size() != ini.sections().size())
        fuzz::finding("the written file holds another number of sections");
    return 0;
}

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
    // What was read is written out again; every value must read back the same from that text.
    // (A section without keys may vanish: it holds nothing.)
    const QByteArray again = ini.toUtf8();
    const QString copy = fuzz::inputFile(reinterpret_cast<const uint8_t *>(again.constData()),
                                         size_t(again.size()), QStringLiteral("copy.ini"));
    IniFile reread(copy);
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            if (reread.readString(section, key, QStringLiteral("\x01missing")) !=
                ini.readString(section, key))
                fuzz::finding("a value reads back otherwise from the written file");
        }
    }
    return 0;
}

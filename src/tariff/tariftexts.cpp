#include "tariff/tariftexts.h"

#include "common/langtext.h"

#include <QTime>

namespace {
const char *const kWindow = "TTarif";

// clang-format off
const LangTable &table()
{
    static const LangTable t(kWindow, {
        {"ID_INVALID_TARIFF_PLAN_FILE2",
         "Invalid tariff plan file: the \"%s %s\" time interval is not set!",
         "Fisier de tarif invalid: intervalul orar \"%s %s\" nu este definit!"},
        {"ID_INVALID_TARIFF_PLAN_FILE",
         "The tariff plan file %s is invalid!\\n\\nThe monitoring has been stop. Try to set a "
         "different tariff plan\\nfor your connection by accessing File->Connection Manager.",
         "Fisierul de tarif %s este invalid!\\n\\nMonitorizarea a fost oprita. Alegeti alt plan "
         "tarifar\\npentru conexiune din Fisier->Manager conexiuni."},
        {"ID_UNDEFINED_TARIFF_PLAN", "tariff plan file undefined!", "fisier de tarif nedefinit!"},
        {"ID_UNKNOWN_TARIFF_PLAN", "unknown tariff plan!", "plan tarifar necunoscut!"},
        {"ID_SEC", "s", "s"},
    });
    return t;
}

const char *const kDays[2][7] = {
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Luni", "Marti", "Miercuri", "Joi", "Vineri", "Sambata", "Duminica"},
};
// clang-format on

// Fills each "%s" in turn.
QString fill(QString text, std::initializer_list<QString> values)
{
    qsizetype from = 0;
    for (const QString &v : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}
} // namespace

namespace TariffTexts {
QString text(const char *id)
{
    return table().text(id);
}

QString gapMessage(TDateTime moment)
{
    const int lang = LanguageSwitch::current() == Language::Romanian ? 1 : 0;
    const dt::Time t = dt::decodeTime(moment);
    const QString time = QTime(t.hour, t.minute, t.second).toString(QStringLiteral("HH:mm:ss"));
    return fill(text("ID_INVALID_TARIFF_PLAN_FILE2"),
                {QString::fromLatin1(kDays[lang][dt::dayOfWeek(moment)]), time});
}

QString invalidPlanMessage(const QString &planName)
{
    return fill(text("ID_INVALID_TARIFF_PLAN_FILE"), {planName});
}
} // namespace TariffTexts

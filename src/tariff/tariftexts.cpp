/*
 * Serves the engine's messages by identifier from a table of English and Romanian texts under one
 * window key. gapMessage and invalidPlanMessage fill the table's %s markers in order, with a day
 * name and a time or with a plan name.
 */
#include "tariff/tariftexts.h"

#include "common/format.h"
#include "common/langtext.h"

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

// clang-format on

// Fills each "%s" in turn.
QString fill(QString text, std::initializer_list<QString> values)
{
    // The search resumes after each inserted value, so a %s inside a value is not filled again.
    // Values beyond the last marker are ignored.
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
    // DayNames is indexed by dt::dayOfWeek. An index it lacks gives an empty QString through
    // value().
    return fill(text("ID_INVALID_TARIFF_PLAN_FILE2"),
                {DayNames().value(dt::dayOfWeek(moment)), FormatTimeOfDay(moment)});
}

QString invalidPlanMessage(const QString &planName)
{
    return fill(text("ID_INVALID_TARIFF_PLAN_FILE"), {planName});
}
} // namespace TariffTexts

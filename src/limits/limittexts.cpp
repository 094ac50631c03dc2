#include "limits/limittexts.h"

#include "common/langtext.h"

namespace {
const LangTable &table()
{
    // clang-format off
    static const LangTable t("TLimits", {
        {"ID_DISCONNECTING", "Disconnecting", "Deconectare"},
        {"ID_DISCONNECTING_INACTIVITY", "Disconnecting - Inactivity", "Deconectare - Inactivitate"},
        {"ID_SCHEDULED_DISCONNECTING", "Scheduled disconnecting", "Deconectare programata"},
        {"ID_SCHEDULED_DISCONNECTING_REACHED", "Scheduled disconnecting reached", "Deconectarea programata a fost atinsa"},
        {"ID_THE_CONNECTION_HASNT_BEEN_USED_FOR", "The connection hasn't been used for", "Conexiunea nu a fost folosita de"},
        {"ID_THE_TODAY_ALLOCATED_COST", "The today allocated cost", "Costul alocat pentru astazi"},
        {"ID_THE_YELLOW_COST_LEVEL", "The yellow cost level", "Limita galbena de cost"},
        {"ID_THE_RED_COST_LEVEL", "The red cost level", "Limita rosie de cost"},
        {"ID_THE_INCLUDED_FREE_HOURS", "The included free hours", "Orele gratuite incluse"},
        {"ID_HAS_BEEN_REACHED", "has been reached", "a fost atins"},
        {"ID_ARE_OVER", "are over", "s-au terminat"},
        {"ID_WERE_RECEIVED", "%s were received", "%s au fost primiti"},
        {"ID_WERE_SENT", "%s were sent", "%s au fost trimisi"},
        {"ID_WERE_TRANSFERRED", "%s were transferred", "%s au fost transferati"},
        {"ID_INFO_TITLE", "Wirepenny", "Wirepenny"},
        {"ID_UNLIMITED", "unlimited", "nelimitat"},
        {"ID_NA", "n.a.", "n.a."},
        {"ID_NEVER", "never", "niciodata"},
        {"ID_OFFLINE", "(offline)", "(deconectat)"},
    });
    // clang-format on
    return t;
}
} // namespace

QString LimitText(const char *id)
{
    return table().text(id);
}

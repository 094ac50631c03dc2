// The tariff plan reader, the checker of "wirepenny-cli plan check" and the plan load of a
// connection: any bytes as a ".wp5" file.
#include "fuzzsupport.h"
#include "tariff/plancheck.h"
#include "tariff/planfile.h"
#include "tariff/tarif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QString path = fuzz::inputFile(data, size, QStringLiteral("input.wp5"));
    TPlanData plan;
    ReadPlanFile(path, plan);
    CheckPlanFile(path);
    TWPTFileInfo info;
    ReadPlanSummaryFile(path, info);
    TTarif tarif(nullptr);
    tarif.LoadFile(path);
    return 0;
}

// The arguments of "wirepenny-cli price": the input is the argument list, one argument per line.
#include "cli/priceargs.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList args = text.split(QLatin1Char('\n'));
    PriceArgs a;
    if (!ParsePriceArgs(args, a).isEmpty())
        return 0;
    // Accepted arguments describe a pricing that can be done.
    if (a.plan.isEmpty())
        fuzz::finding("accepted without a plan");
    if (!(a.from <= a.to))
        fuzz::finding("accepted an interval that ends before it starts");
    if (a.freeSeconds && a.freeKB)
        fuzz::finding("accepted both included amounts");
    return 0;
}

// Speeds promised for reading the bank's rates: a page of about 60 KB in the bank's layout with
// 40 currencies, and an XML feed of 40 rates. Both are read on the user-interface thread when a
// fetch completes.
#include "connections/ratesource.h"

#include <benchmark/benchmark.h>

namespace {
// 40 codes: the ones the page reader knows come among others it skips.
const char *const kCodes[] = {"AED", "AUD", "BGN", "BRL", "CAD", "CHF", "CNY", "CZK", "DKK", "EGP",
                              "EUR", "GBP", "HKD", "HUF", "IDR", "ILS", "INR", "ISK", "JPY", "KRW",
                              "MDL", "MXN", "MYR", "NOK", "NZD", "PHP", "PLN", "RSD", "RUB", "SEK",
                              "SGD", "THB", "TRY", "UAH", "USD", "XAU", "XDR", "ZAR", "ARS", "CLP"};

QByteArray value(int i)
{
    return QByteArray::number(1.0 + i * 0.1234, 'f', 4);
}

// The page: a header block, then one table row per currency with the code's cell and the value
// in a "bold" cell on the next line, padded with the page's other markup to about 60 KB.
QByteArray ratePage()
{
    QByteArray page = "<html><head><title>Cursul pietei valutare</title></head><body>\n";
    const QByteArray filler =
        "<tr class=\"spacer\"><td colspan=\"4\">&nbsp;</td></tr><!-- layout -->\n";
    while (page.size() < 20 * 1024)
        page += filler;
    page += "<table class=\"cursuri\">\n";
    int i = 0;
    for (const char *code : kCodes) {
        const bool hundred = qstrcmp(code, "JPY") == 0 || qstrcmp(code, "HUF") == 0 ||
                             qstrcmp(code, "KRW") == 0 || qstrcmp(code, "IDR") == 0;
        page += "<tr><td class=\"flag\"><img src=\"flags/" + QByteArray(code).toLower() +
                ".gif\"></td><td>" + (hundred ? QByteArray("100") : QByteArray()) + code +
                "</td><td>Moneda</td>\n<td class=\"bold\">" + value(i++) + "</td></tr>\n";
        for (int k = 0; k < 9; ++k)
            page += filler;
    }
    page += "</table>\n";
    while (page.size() < 60 * 1024)
        page += filler;
    return page + "</body></html>\n";
}

QByteArray rateFeed()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header><Publisher>National "
                     "Bank</Publisher><PublishingDate>2026-12-15</PublishingDate></Header>"
                     "<Body><Subject>Reference rates</Subject><OrigCurrency>RON</OrigCurrency>\n"
                     "<Cube date=\"2026-12-15\">\n";
    int i = 0;
    for (const char *code : kCodes) {
        const bool hundred = qstrcmp(code, "JPY") == 0 || qstrcmp(code, "HUF") == 0;
        xml += "<Rate currency=\"" + QByteArray(code) + "\"" +
               (hundred ? QByteArray(" multiplier=\"100\"") : QByteArray()) + ">" + value(i++) +
               "</Rate>\n";
    }
    return xml + "</Cube></Body></DataSet>\n";
}

void BM_ReadRatePage(benchmark::State &state)
{
    const QByteArray page = ratePage();
    for (auto _ : state) {
        BankRates rates = ReadBankRates(page);
        benchmark::DoNotOptimize(rates);
    }
    state.counters["bytes"] = double(page.size());
    state.counters["rates"] = double(ReadBankRates(page).size());
}
BENCHMARK(BM_ReadRatePage)->Unit(benchmark::kMicrosecond);

void BM_ReadRateFeed(benchmark::State &state)
{
    const QByteArray feed = rateFeed();
    for (auto _ : state) {
        BankRates rates = ReadBankRates(feed);
        benchmark::DoNotOptimize(rates);
    }
    state.counters["rates"] = double(ReadBankRates(feed).size());
}
BENCHMARK(BM_ReadRateFeed)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

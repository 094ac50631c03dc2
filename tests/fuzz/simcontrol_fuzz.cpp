// Requests to the simulated dial-up service's control socket.
#include "dialup/simulated/simcontrol.h"
#include "dialup/simulated/simulateddialup.h"
#include "fuzzsupport.h"

#include <QJsonDocument>
#include <QJsonObject>

// Each run starts from a freshly deleted phone book, so no state from an earlier input carries
// into this one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QString phoneBook = fuzz::workFolder() + QStringLiteral("/phonebook.dat");
    QFile::remove(phoneBook);
    SimulatedDialupService service(phoneBook);
    service.setTickInterval(0);
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray answer = SimControlAnswer(service, line);
    // Every request gets one well-formed answer line.
    if (!answer.endsWith('\n') || answer.count('\n') != 1)
        fuzz::finding("the answer is not one line");
    // An answer that is not a JSON object parses to an empty object, so both checks below fail and
    // it is reported.
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    if (!o.value(QStringLiteral("ok")).isBool() || !o.value(QStringLiteral("text")).isString())
        fuzz::finding("the answer is not {\"ok\": bool, \"text\": string}");
    // One tick after the request runs the service once on whatever state the request left behind.
    service.tick();
    return 0;
}

// Stands in for the main program in the watchdog tests: answers on the main program's
// instance socket, appends a line to $FAKEMAIN_LOG at each start, and ends on WM_CLOSE_REQUEST
// unless FAKEMAIN_STUCK is set (then it ignores it, like a hung program). FAKEMAIN_LIFE_MS
// makes it end by itself after that time.
#include "shell/instancechannel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InstanceChannel channel(QStringLiteral("TWirepennyMF"));
    if (!channel.listen())
        return 3;
    if (QFile log(QString::fromLocal8Bit(qgetenv("FAKEMAIN_LOG"))); log.open(QIODevice::Append)) {
        log.write(QByteArray::number(qint64(::getpid())) + ' ' +
                  app.arguments().mid(1).join(QLatin1Char(',')).toUtf8() + '\n');
    }
    if (qEnvironmentVariableIsEmpty("FAKEMAIN_STUCK"))
        QObject::connect(&channel, &InstanceChannel::closeRequested, &app,
                         [] { QCoreApplication::exit(0); });
    if (const int life = qEnvironmentVariableIntValue("FAKEMAIN_LIFE_MS"); life > 0)
        QTimer::singleShot(life, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

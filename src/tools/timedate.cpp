/*
 * Talks to the org.freedesktop.timedate1 service on the system D-Bus to read the NTP setting,
 * switch it, and set the clock. Each public method builds a method call and hands it to send,
 * which runs it asynchronously and passes the reply and an error text to a callback. Watchers and
 * queued calls are tied to the TimeDate object, so callbacks run on its thread's event loop.
 */
#include "tools/timedate.h"

#include "tools/tooltexts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.timedate1");
const QString kPath = QStringLiteral("/org/freedesktop/timedate1");

QString errorText(const QDBusError &e)
{
    // Errors meaning the service or bus could not be reached are wrapped in the ID_NO_TIMEDATE
    // text; others, such as a refused authorization, show the service's own message, or the error
    // name when the message is empty.
    if (e.type() == QDBusError::ServiceUnknown || e.type() == QDBusError::NoServer ||
        e.type() == QDBusError::Disconnected || e.type() == QDBusError::NoReply ||
        e.type() == QDBusError::TimedOut)
        return ClockText("ID_NO_TIMEDATE").arg(e.message().isEmpty() ? e.name() : e.message());
    return e.message().isEmpty() ? e.name() : e.message();
}

// Sends `call` and hands the reply (or the error) to `done` when it comes.
void send(QObject *owner, const QDBusMessage &call,
          std::function<void(const QDBusMessage &reply, const QString &error)> done)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString why = ClockText("ID_NO_TIMEDATE").arg(bus.lastError().message());
        // Still asynchronous, so callers see one behaviour.
        QMetaObject::invokeMethod(
            owner, [done, why] { done(QDBusMessage(), why); }, Qt::QueuedConnection);
        return;
    }
    // Interactive calls may wait for the user at a password prompt.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, done](QDBusPendingCallWatcher *) {
                         // deleteLater rather than delete, because the watcher is still emitting
                         // finished.
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         if (watcher->isError())
                             done(reply, errorText(watcher->error()));
                         else
                             done(reply, QString());
                     });
}
} // namespace

TimeDate::TimeDate(QObject *parent) : QObject(parent)
{
}

void TimeDate::readNtp(std::function<void(const NtpState &, const QString &)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    // GetAll takes the interface name, which here equals the service name.
    call << kService;
    send(this, call, [done](const QDBusMessage &reply, const QString &error) {
        NtpState state;
        // On an error or an empty reply both flags stay false, and done is still called.
        if (error.isEmpty() && !reply.arguments().isEmpty()) {
            const QVariantMap props = qdbus_cast<QVariantMap>(reply.arguments().first());
            state.ntp = props.value(QStringLiteral("NTP")).toBool();
            state.synchronized = props.value(QStringLiteral("NTPSynchronized")).toBool();
        }
        done(state, error);
    });
}

void TimeDate::setNtp(bool on, bool interactive, Done done)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("SetNTP"));
    call << on << interactive;
    // Besides the argument, this message flag lets the service ask the user for authorization.
    call.setInteractiveAuthorizationAllowed(interactive);
    send(this, call, [done](const QDBusMessage &, const QString &error) { done(error); });
}

void TimeDate::setTime(qint64 usec, bool relative, bool interactive, Done done)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("SetTime"));
    // Cast to qlonglong so the value travels as a signed 64-bit D-Bus integer.
    call << qlonglong(usec) << relative << interactive;
    call.setInteractiveAuthorizationAllowed(interactive);
    send(this, call, [done](const QDBusMessage &, const QString &error) { done(error); });
}

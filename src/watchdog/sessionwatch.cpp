#include "watchdog/sessionwatch.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
} // namespace

SessionWatch::SessionWatch() : SessionWatch(QString::fromLocal8Bit(qgetenv("XDG_SESSION_ID")))
{
}

SessionWatch::SessionWatch(const QString &sessionId) : m_id(sessionId)
{
}

SessionWatch::State SessionWatch::check() const
{
    if (m_id.isEmpty())
        return State::Unknown;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return State::Unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    call << m_id;
    const QDBusReply<QDBusObjectPath> path = bus.call(call, QDBus::Block, 2000);
    if (!path.isValid()) {
        return path.error().name() == QLatin1String("org.freedesktop.login1.NoSuchSession")
                   ? State::Gone
                   : State::Unknown;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, path.value().path(), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("State");
    const QDBusReply<QDBusVariant> state = bus.call(get, QDBus::Block, 2000);
    if (!state.isValid()) {
        return state.error().type() == QDBusError::UnknownObject ? State::Gone : State::Unknown;
    }
    return state.value().variant().toString() == QLatin1String("closing") ? State::Closing
                                                                          : State::Live;
}

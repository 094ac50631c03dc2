/*
 * Powers the computer off through the installed handler if there is one, and otherwise by asking
 * logind on the D-Bus system bus. An empty result means success; any other text is the reason the
 * request failed.
 */
#include "limits/poweroff.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {
PowerOffHandler &handler()
{
    static PowerOffHandler h;
    return h;
}

QString logindPowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return bus.lastError().message();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PowerOff"));
    // Not interactive: no authentication prompt; a refusal comes back as an error.
    call << false;
    // Blocks the caller for up to ten seconds while it waits for the reply.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return {};
}
} // namespace

QString RequestPowerOff()
{
    return handler() ? handler()() : logindPowerOff();
}

void SetPowerOffHandler(PowerOffHandler h)
{
    handler() = std::move(h);
}

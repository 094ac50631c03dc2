/*
 * Builds and owns the dial-up layer. It takes the service it is given or makes one with
 * CreateDialupService(), and only when that service is available does it fill the shared hooks and
 * build the keep-alive ping, the connection list (registered as the global list), the dialer and
 * its window. The shell's queries go through the list and the dialer, and answer empty, zero or
 * false while no list exists. The destructor undoes the setup in reverse, because the window and
 * the dialer hold references to the list and the service.
 */
#include "connections/dialuplayer.h"

#include "common/messagebox.h"
#include "connections/connectform.h"
#include "connections/connectionhooks.h"
#include "connections/connections.h"
#include "connections/connectiontexts.h"
#include "connections/dialer.h"
#include "connections/keepaliveping.h"
#include "dialup/backendchoice.h"
#include "dialup/entryform.h"

#include <QApplication>
#include <cstdio>

DialupLayer::DialupLayer(std::unique_ptr<DialupService> service)
    : m_service(service ? std::move(service) : CreateDialupService())
{
    m_available = m_service->available();
    // The chosen backend is reported on standard error whether or not it is available.
    std::fprintf(stderr, "%s\n", DialupServiceLine(*m_service).toLocal8Bit().constData());
    if (!m_available) {
        // A backend named in the settings that this system lacks: say why.
        const QString why = m_service->notice();
        MsgError(why.isEmpty() ? ConnText("ID_NO_RAS")
                               : ConnText("ID_NO_RAS") + QStringLiteral("\n\n") + why);
        // Nothing else is built: the list, dialer, form and ping stay null, and the hooks are left
        // untouched.
        return;
    }
    auto &hooks = Hooks();
    hooks.service = m_service.get();
    hooks.beep = [] { QApplication::beep(); };
    m_ping = std::make_unique<KeepAlivePing>();
    // The hook keeps a raw pointer to m_ping; the destructor clears the hook in its body, before
    // the member itself is released.
    hooks.ping = [ping = m_ping.get()](const QString &host) { ping->send(host); };
    if (m_service->usesOwnEntryForms())
        TDialupEntryForm::Install(*m_service);

    m_list = std::make_unique<TConnections>();
    SetConnectionList(m_list.get());
    m_list->Reload();
    m_dialer = std::make_unique<TDialer>(*m_list, *m_service);
    m_form = std::make_unique<TConnectForm>(*m_list, *m_dialer);
}

DialupLayer::~DialupLayer()
{
    // The window and the dialer go first because they hold references to the list, and the global
    // list pointer is cleared before the list is freed.
    m_form.reset();
    m_dialer.reset();
    if (m_list) {
        SetConnectionList(nullptr);
        m_list.reset();
    }
    auto &hooks = Hooks();
    // The hooks are cleared only while they still point at this layer's service, so hooks set for
    // another service are left alone.
    if (hooks.service == m_service.get()) {
        hooks.service = nullptr;
        hooks.ping = nullptr;
    }
}

void DialupLayer::startWatchTicker()
{
    if (m_dialer)
        m_dialer->StartWatchTicker();
}

bool DialupLayer::listReady() const
{
    return ListReady();
}

int DialupLayer::count() const
{
    return m_list ? m_list->Count() : 0;
}

QString DialupLayer::name(int index) const
{
    return m_list ? m_list->Items(index).EntryName : QString();
}

bool DialupLayer::isOnline() const
{
    return IsOnline();
}

bool DialupLayer::isDialing() const
{
    return IsDialing();
}

bool DialupLayer::isEntryOnline(int index) const
{
    return m_list && m_list->Items(index).Online;
}

bool DialupLayer::isEntryDialing(int index) const
{
    return m_list && m_list->Items(index).Dialing;
}

void DialupLayer::showDialWindow(int index)
{
    if (m_form)
        m_form->ShowDialWindow(m_list->Items(index));
}

void DialupLayer::hangUp()
{
    if (!m_dialer)
        return;
    // When online, the current connection is hung up; otherwise a dial under way is cancelled, and
    // nothing happens when neither holds.
    if (IsOnline())
        m_dialer->HangUp(CurrentConnection(), false);
    else
        cancelDialing();
}

QString DialupLayer::dialStatus() const
{
    if (!m_dialer || !IsDialing())
        return {};
    // The newest line of the dial log, as the dialing window shows it.
    const QStringList lines = m_dialer->Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

void DialupLayer::cancelDialing()
{
    if (!m_dialer || !IsDialing())
        return;
    m_dialer->HangUp(DialTarget(), false);
    m_dialer->ResetDialButtons();
}

void DialupLayer::stopMeteringAndRecord()
{
    // The link stays up; with extra safe monitoring (or a record continued from an earlier
    // run) the period so far is in the table.
    TConnection &c = CurrentConnection();
    // There is nothing to write for the placeholder, or when SafeRecording is off and no record id
    // was kept.
    if (c.IsPlaceholder() || (!c.SafeRecording && c.KeptRecordId() == 0))
        return;
    c.StopMetering();
    c.WriteRecord(1, false);
}

/*
 * Holds the parts shared by every backend. These are the English texts for state numbers and error
 * codes, plus small helpers for failure texts, modem detection and phone-number formatting. It
 * also holds the DialupService base plumbing: the installed entry windows and queued delivery of
 * state events. Backends call postStateEvent, and receivers get stateEvent later from the event
 * loop.
 */
#include "dialup/dialupservice.h"

#include <QMetaObject>

namespace {
// Pairs a state or error number with a static English text.
struct NumberText {
    int number;
    const char *text;
};

// clang-format off
constexpr NumberText kTexts[] = {
    {RasState::OpenPort, "Opening port"},
    {RasState::PortOpened, "Port opened"},
    {RasState::ConnectDevice, "Connecting device"},
    {RasState::DeviceConnected, "Device connected"},
    {RasState::AllDevicesConnected, "All devices connected"},
    {RasState::Authenticate, "Authenticating"},
    {RasState::AuthNotify, "Authentication notify"},
    {RasState::AuthRetry, "Retrying authentication"},
    {RasState::AuthCallback, "Authentication callback"},
    {RasState::AuthChangePassword, "Changing password"},
    {RasState::AuthProject, "Registering on the network"},
    {RasState::AuthLinkSpeed, "Computing link speed"},
    {RasState::AuthAck, "Authentication acknowledged"},
    {RasState::ReAuthenticate, "Reauthenticating"},
    {RasState::Authenticated, "Authenticated"},
    {RasState::PrepareForCallback, "Preparing for callback"},
    {RasState::WaitForModemReset, "Waiting for modem reset"},
    {RasState::WaitForCallback, "Waiting for callback"},
    {RasState::Projected, "Projected"},
    {RasState::Interactive, "Interactive"},
    {RasState::RetryAuthentication, "Retry authentication"},
    {RasState::CallbackSetByCaller, "Callback set by caller"},
    {RasState::PasswordExpired, "Password expired"},
    {RasState::Connected, "Connected"},
    {RasState::Disconnected, "Disconnected"},
    {601, "The port handle is invalid."},
    {RasError::PortAlreadyOpen, "The port is already open."},
    {RasError::DeviceDoesNotExist, "The device does not exist."},
    {RasError::EntryNotFound, "The system could not find the phone book entry for this connection."},
    {RasError::PortDisconnected, "The connection was terminated."},
    {RasError::RemoteDisconnected, "The connection was closed by the remote computer."},
    {RasError::UserDisconnected, "The connection was closed by the user."},
    {RasError::DeviceInUse, "The modem (or other connecting device) is already in use or is not configured properly."},
    {RasError::Unknown, "An unknown error occurred."},
    {RasError::DeviceError, "The modem (or other connecting device) has reported an error."},
    {RasError::Busy, "The phone line is busy."},
    {RasError::NoAnswer, "The remote computer did not respond."},
    {RasError::NoCarrier, "The system cannot detect the carrier."},
    {RasError::NoDialTone, "There is no dial tone."},
    {RasError::AuthenticationFailed, "Access was denied because the username and/or password was invalid on the domain."},
    {RasError::PppTimeout, "The connection was terminated because the remote computer did not respond in a timely manner."},
    {RasError::NoAddress, "The server did not assign an IP address."},
};
// clang-format on
} // namespace

// Linear search, so the first matching row wins. An unlisted code in the error range, such as 650,
// gives "Remote access error 650."; anything else, such as 900, gives "State 900".
QString RasStateText(int number)
{
    for (const auto &t : kTexts) {
        if (t.number == number)
            return QString::fromLatin1(t.text);
    }
    if (IsRasError(number))
        return QStringLiteral("Remote access error %1.").arg(number);
    return QStringLiteral("State %1").arg(number);
}

// Inclusive range: 600 is not an error, while 601 and 800 are.
bool IsRasError(int number)
{
    return number > 600 && number <= 800;
}

// With code 676 and the words "NetworkManager: modem-busy, 23" this gives "The phone line is busy.
// [NetworkManager: modem-busy, 23]"; empty words give the bare text.
QString RasFailureText(int code, const QString &backendWords)
{
    const QString text = RasStateText(code);
    return backendWords.isEmpty() ? text
                                  : text + QStringLiteral(" [") + backendWords + QLatin1Char(']');
}

// A case-insensitive substring of "modem": "Modem" and "mod" count, while "isdn" and "" do not.
bool IsModemType(const QString &deviceType)
{
    // An empty type is not "found" in the word, as the original position search would say.
    return !deviceType.isEmpty() && QStringLiteral("modem").contains(deviceType.toLower());
}

// Without regional settings the local number is returned untouched, even if it is empty. With an
// empty country code and an empty area code the result is "+0 1234567".
QString CanonicalPhoneNumber(bool useRegional, const QString &countryCode, const QString &areaCode,
                             const QString &localNumber)
{
    if (!useRegional)
        return localNumber;
    const QString code = countryCode.isEmpty() ? QStringLiteral("0") : countryCode;
    QString out = QLatin1Char('+') + code + QLatin1Char(' ');
    if (!areaCode.isEmpty())
        out += QLatin1Char('(') + areaCode + QStringLiteral(") ");
    return out + localNumber;
}

// The int country code always yields a non-empty string, so 0 becomes "+0" and never reaches the
// empty-code default.
QString DialupEntry::canonicalNumber() const
{
    return CanonicalPhoneNumber(useCountryAndAreaCodes, QString::number(countryCode), areaCode,
                                localPhoneNumber);
}

// Registers DialStateEvent with Qt's type system, so stateEvent can be delivered through queued
// connections.
DialupService::DialupService(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<DialStateEvent>();
}

DialupService::~DialupService() = default;

// Replaces both windows at once; a function left unset means that window is not offered.
void DialupService::setEntryDialogs(EntryDialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

bool DialupService::offersNewEntryWizard() const
{
    return bool(m_dialogs.newEntryWizard);
}

bool DialupService::offersEntryEditor() const
{
    return bool(m_dialogs.entryEditor);
}

// An uninstalled wizard gives false without anything being run, just like a wizard that created
// nothing.
bool DialupService::runNewEntryWizard()
{
    return m_dialogs.newEntryWizard && m_dialogs.newEntryWizard();
}

bool DialupService::runEntryEditor(const QString &name)
{
    return m_dialogs.entryEditor && m_dialogs.entryEditor(name);
}

// The event is captured by value, so the caller's copy may go away. Because the call is queued,
// the signal fires only after control returns to the event loop, never inside the backend call
// that produced the event.
void DialupService::postStateEvent(const DialStateEvent &event)
{
    QMetaObject::invokeMethod(
        this, [this, event] { emit stateEvent(event); }, Qt::QueuedConnection);
}

// Used for stderr, the dial log and About, so all three show the same wording.
QString DialupServiceLine(const DialupService &service)
{
    return QStringLiteral("Dial-up service: %1 (%2)")
        .arg(service.backendName(), service.description());
}

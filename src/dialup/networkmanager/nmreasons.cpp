/*
 * Translates NetworkManager's numeric device states and failure reasons into the dial-up service's
 * RasState and RasError numbers, and into short texts for failure messages. The two name tables
 * feed only the texts. The mappings are separate switches, so editing a table never changes which
 * error a reason reports.
 */
#include "dialup/networkmanager/nmreasons.h"

#include "dialup/dialupservice.h"

namespace {
struct ReasonName {
    quint32 reason;
    const char *name;
};

// clang-format off
constexpr ReasonName kDeviceReasons[] = {
    {5, "ip-config-unavailable"}, {6, "ip-config-expired"}, {7, "no-secrets"},
    {12, "ppp-start-failed"}, {13, "ppp-disconnect"}, {14, "ppp-failed"},
    {15, "dhcp-start-failed"}, {16, "dhcp-error"}, {17, "dhcp-failed"},
    {23, "modem-busy"}, {24, "modem-no-dial-tone"}, {25, "modem-no-carrier"},
    {26, "modem-dial-timeout"}, {27, "modem-dial-failed"}, {28, "modem-init-failed"},
    {29, "gsm-apn-failed"}, {30, "gsm-registration-not-searching"},
    {31, "gsm-registration-denied"}, {32, "gsm-registration-timeout"},
    {33, "gsm-registration-failed"}, {34, "gsm-pin-check-failed"}, {35, "firmware-missing"},
    {36, "removed"}, {38, "connection-removed"}, {39, "user-requested"},
    {43, "modem-not-found"}, {44, "bt-failed"}, {45, "gsm-sim-not-inserted"},
    {46, "gsm-sim-pin-required"}, {47, "gsm-sim-puk-required"}, {48, "gsm-sim-wrong"},
    {52, "modem-manager-unavailable"}, {57, "modem-failed"}, {59, "sim-pin-incorrect"},
};
constexpr ReasonName kActiveReasons[] = {
    {1, "none"}, {2, "user-disconnected"}, {3, "device-disconnected"},
    {4, "service-stopped"}, {5, "ip-config-invalid"}, {6, "connect-timeout"},
    {7, "service-start-timeout"}, {8, "service-start-failed"}, {9, "no-secrets"},
    {10, "login-failed"}, {11, "connection-removed"}, {12, "dependency-failed"},
    {13, "device-realize-failed"}, {14, "device-removed"},
};
// clang-format on

template <size_t N> QString words(const ReasonName (&table)[N], quint32 reason)
{
    // Linear search. For example, reason 25 in the device table gives "NetworkManager:
    // modem-no-carrier, 25", and an unlisted 99 gives "NetworkManager: 99".
    for (const ReasonName &r : table) {
        if (r.reason == reason)
            return QStringLiteral("NetworkManager: %1, %2").arg(QLatin1String(r.name)).arg(reason);
    }
    return QStringLiteral("NetworkManager: %1").arg(reason);
}
} // namespace

int NmDeviceStateToRas(quint32 deviceState)
{
    // Only the device states 40 to 90, in steps of ten, map to a dial progress state. Every other
    // state, including the header's Disconnected, Activated, Deactivating and Failed values,
    // returns -1.
    switch (deviceState) {
    case 40:
        return RasState::PortOpened;
    case 50:
        return RasState::ConnectDevice;
    case 60:
        return RasState::Authenticate;
    case 70:
        return RasState::DeviceConnected;
    case 80:
        return RasState::Authenticated;
    case 90:
        return RasState::Projected;
    default:
        return -1;
    }
}

int NmDeviceReasonToRas(quint32 reason)
{
    // Groups NetworkManager's many reasons into the few errors the dial-up side knows. For
    // example, 30 to 33, the GSM registration failures in the table, report as NoDialTone, the
    // same as a modem without dial tone.
    switch (reason) {
    case 23:
        return RasError::Busy;
    case 24:
    case 30:
    case 31:
    case 32:
    case 33:
        return RasError::NoDialTone;
    case 25:
        return RasError::NoCarrier;
    case 26:
        return RasError::NoAnswer;
    // A wrong PIN, PUK or missing secret must never be redialed: the SIM would lock.
    case 7:
    case 34:
    case 46:
    case 47:
    case 59:
        return RasError::AuthenticationFailed;
    case 12:
    case 27:
    case 28:
    case 29:
    case 57:
        return RasError::DeviceError;
    case 14:
        return RasError::PppTimeout;
    case 13:
        return RasError::RemoteDisconnected;
    case 5:
    case 6:
    case 15:
    case 16:
    case 17:
        return RasError::NoAddress;
    case 35:
    case 36:
    case 43:
    case 44:
    case 45:
    case 48:
    case 52:
        return RasError::DeviceInUse;
    case 38:
        return RasError::EntryNotFound;
    case 39:
        return RasError::UserDisconnected;
    // An unlisted reason returns RasState::Disconnected rather than an error number, so the caller
    // sees a plain disconnect.
    default:
        return RasState::Disconnected;
    }
}

int NmActiveReasonToRas(quint32 reason)
{
    // Only reasons 9 and 10, named no-secrets and login-failed in the table, count as an
    // authentication failure; any other reason reads as a plain disconnect.
    return reason == 9 || reason == 10 ? RasError::AuthenticationFailed : RasState::Disconnected;
}

QString NmDeviceReasonWords(quint32 reason)
{
    return words(kDeviceReasons, reason);
}

QString NmActiveReasonWords(quint32 reason)
{
    return words(kActiveReasons, reason);
}

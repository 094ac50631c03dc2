#pragma once

#include <QString>

// NetworkManager's numbers as the dial-up service reports them.

// The state a device state stands for (40 prepare ... 90 secondaries); -1 when none.
int NmDeviceStateToRas(quint32 deviceState);

// The dial-up error of a device that failed with `reason` (NMDeviceStateReason).
int NmDeviceReasonToRas(quint32 reason);
// The dial-up error of an active connection that ended with `reason` while dialing, when its
// device gave none (NMActiveConnectionStateReason).
int NmActiveReasonToRas(quint32 reason);

// NetworkManager's words for a reason, for failure texts: "NetworkManager: modem-busy, 23".
QString NmDeviceReasonWords(quint32 reason);
QString NmActiveReasonWords(quint32 reason);

namespace NmDeviceState {
inline constexpr quint32 Disconnected = 30;
inline constexpr quint32 Activated = 100;
inline constexpr quint32 Deactivating = 110;
inline constexpr quint32 Failed = 120;
} // namespace NmDeviceState

namespace NmActiveState {
inline constexpr quint32 Activating = 1;
inline constexpr quint32 Activated = 2;
inline constexpr quint32 Deactivating = 3;
inline constexpr quint32 Deactivated = 4;
} // namespace NmActiveState

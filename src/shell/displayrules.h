#pragma once

#include "common/datetime.h"

#include <QtGlobal>

// Rules of the live display that do not depend on widgets.

enum class CostLevel { Green, Orange, Red };

// Colour level of the total cost: the yellow and red levels apply only with "LimitaCostTotal"
// on, and only when set (a negative level is "not set").
CostLevel totalCostLevel(bool limitOn, double totalCost, double yellowLimit, double redLimit);

// Traffic state image: offline 13; online idle 9; both directions 10; receiving only 11;
// sending only 12. The counts are those of the last second.
int stateImageIndex(bool online, qint64 sentLastSecond, qint64 receivedLastSecond);

// Tray picture: offline 13; online idle 9; otherwise by cost level and traffic direction.
int trayPictureIndex(bool online, CostLevel level, qint64 sentLastSecond,
                     qint64 receivedLastSecond);

// Picture of a connection's entry in the Connect menus.
int connectEntryImage(bool online, bool dialing);

// The invoicing summary is due when the program was last started before the current invoicing
// period began, or when the stored date lies in the future (the clock was put back).
bool invoicingSummaryDue(TDateTime lastOpened, TDateTime periodStart, TDateTime now);

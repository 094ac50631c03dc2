/*
 * Maps connection state, traffic and cost to what the live display shows, with no widgets
 * involved: a cost colour level, image indices for the state picture, tray picture and connect
 * entries, and whether the invoicing summary is due.
 */
#include "shell/displayrules.h"

CostLevel totalCostLevel(bool limitOn, double totalCost, double yellowLimit, double redLimit)
{
    // A level of -1 (any negative amount) is not set.
    if (!limitOn)
        return CostLevel::Green;
    // Red is tested before yellow. With yellow 10 and red 20, a cost of 25 gives Red and a cost of
    // 15 gives Orange.
    if (redLimit >= 0 && totalCost >= redLimit)
        return CostLevel::Red;
    if (yellowLimit >= 0 && totalCost >= yellowLimit)
        return CostLevel::Orange;
    return CostLevel::Green;
}

int stateImageIndex(bool online, qint64 sent, qint64 received)
{
    if (!online)
        return 13;
    if (sent > 0 && received > 0)
        return 10;
    if (received > 0)
        return 11;
    if (sent > 0)
        return 12;
    return 9;
}

int trayPictureIndex(bool online, CostLevel level, qint64 sent, qint64 received)
{
    if (!online)
        return 13;
    if (sent <= 0 && received <= 0)
        return 9;
    // Rows: orange 0, red 1, green 2; columns: both, receiving only, sending only.
    const int row = level == CostLevel::Orange ? 0 : level == CostLevel::Red ? 1 : 2;
    const int column = sent > 0 && received > 0 ? 0 : received > 0 ? 1 : 2;
    // Red while only receiving: row 1, column 1, giving 1 + 3 = 4.
    return row + 3 * column;
}

int connectEntryImage(bool online, bool dialing)
{
    return online ? 26 : dialing ? 23 : 6;
}

bool invoicingSummaryDue(TDateTime lastOpened, TDateTime periodStart, TDateTime now)
{
    const TDateTime last = dt::dateOf(lastOpened);
    // lastOpened is cut to its day. The summary is due when the period began after that day, or
    // when now lies before it.
    return periodStart > last || now < last;
}

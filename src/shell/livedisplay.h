#pragma once

#include "common/datetime.h"
#include "shell/displayrules.h"

#include <QString>
#include <QStringList>

class TTarif;
class TStats;

// What the main window shows of a plan at one tick, worked out without widgets.
struct PlanTickView {
    QString timeConnected; // "Mo, 10:00:00"
    QString duration;
    QString impulses;
    int gaugeMaximum = 0; // seconds, or bytes of the charging step
    int gaugePosition = 0;
    QString stepLeft;   // lbSecRam
    QString stepLength; // lbIntervalTaxare
    bool includedVisible = false;
    QString includedLeft;
    QString connectionCost;
    QString connectionCostDigits; // the online status window's display
    bool connectionCostRed = false;
    double totalCost = 0;
    QString totalCostText;
    QString totalCostDigits;
    CostLevel totalLevel = CostLevel::Green;
};

struct CostLimits {
    bool sessionLimitOn = false; // "LimitaCostSesiune"
    double dailyAllowance = -1;  // -1: none
    double todayCostBefore = 0;  // today's cost before this connection
    bool totalLimitOn = false;   // "LimitaCostTotal"
    double yellow = -1;          // "LimitaGalbena"
    double red = -1;             // "LimitaRosie"
};

// TotalCost: this connection so far + the period so far + the plan's subscription, converted
// like every plan amount.
double computeTotalCost(const TTarif &plan, double periodCostMA);

PlanTickView planTickView(TTarif &plan, double periodCostMA, const CostLimits &limits);

// An amount as a seven-segment display shows it: no currency, no thousands separators, a blank
// in place of the decimal separator ("1234 50").
QString displayDigits(double amount, int decimals);

// Traffic labels: "%s / %s (%s)" with sent, received and their sum in KB, one decimal, no unit.
QString trafficTriple(qint64 sent, qint64 received);
// Averages per whole second online; zero before the first second.
QString averageTriple(qint64 sent, qint64 received, qint64 secondsOnline);

// One metered second of the online connection.
struct TrafficView {
    qint64 sentTotal = 0;
    qint64 receivedTotal = 0;
    qint64 sentLast = 0; // in the last second
    qint64 receivedLast = 0;
    qint64 secondsOnline = 0;
    qint64 connectSpeedBps = 0;
    qint64 peakSum = 0; // per second, in this connection
    qint64 peakSent = 0;
    qint64 peakReceived = 0;
};

// Graph modes stored in "GraphMain".
enum class GraphMode { Both = 0, Send = 1, Receive = 2 };
// Peak that scales the graph in a mode.
qint64 graphPeak(GraphMode mode, const TrafficView &t);

// Plan colour (red + 256 * green + 65536 * blue) as red, green, blue; false for no colour.
bool planColorToRgb(qint32 color, int *red, int *green, int *blue);

// The tray summary while offline: title "Offline" and the period figures.
struct TraySummary {
    QString title;
    QStringList lines;
    QString text() const; // title and lines, one per line
};
TraySummary offlineSummary(const TStats &stats, TDateTime now);

#pragma once

#include <QString>

// What the main window's allowance labels show.
struct AllowanceLabel {
    enum class Colour { Keep, Black, Red };
    QString text;
    Colour colour = Colour::Keep;
};

// `lbCSAlocat`: the rest of today's allowance; `lbCTAlocat`: the rest of the period's.
// "unlimited" (colour kept) for no limit; a rest of 0 or less is red.
AllowanceLabel DailyAllowanceLabel();
AllowanceLabel TotalAllowanceLabel();

// The three values of an allowance window.
struct AllowanceFigures {
    QString allowance;
    QString used;
    QString reachedIn;
    bool usedRed = false;
};

AllowanceFigures DailyAllowanceFigures();
AllowanceFigures TotalAllowanceFigures();

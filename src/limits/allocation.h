#pragma once

// The two spending allowances, in the display currency; -1 means no limit.

// "LimitaRosie" when the period cost levels are on.
double TotalAllocation();
// The daily allowance: fixed, or computed from the red level and what the invoicing period has
// spent so far (the online plan's subscription price included).
double DailyAllocation();

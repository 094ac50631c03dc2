/*
 * Table-driven checks of the pure display rules: how a running cost total maps to a colour level
 * against yellow and red thresholds, which picture index stands for the connection state, the
 * tray's traffic direction and a Connect menu entry, and when the invoicing summary is due. Each
 * test walks a fixed table and compares every result, sharing no state between tests.
 */
#include "shell/displayrules.h"

#include <gtest/gtest.h>

TEST(DisplayRules, TotalCostLevel)
{
    // Each row holds whether the levels apply, the total, both thresholds and the expected level;
    // -1 leaves that threshold unset, so total 50 with yellow -1 and red 20 still reaches Red.
    const struct {
        bool on;
        double total, yellow, red;
        CostLevel level;
    } cases[] = {
        {true, 9.99, 10, 20, CostLevel::Green},
        {true, 10, 10, 20, CostLevel::Orange}, // equal to the yellow level is orange
        {true, 19.99, 10, 20, CostLevel::Orange},
        {true, 20, 10, 20, CostLevel::Red}, // equal to the red level is red
        {false, 50, 10, 20, CostLevel::Green},
        {true, 0, -1, -1, CostLevel::Green}, // -1: level not set
        {true, 50, -1, 20, CostLevel::Red},
        {true, 15, 10, -1, CostLevel::Orange},
    };
    // The streamed numbers name the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(totalCostLevel(c.on, c.total, c.yellow, c.red), c.level)
            << c.total << " " << c.yellow << " " << c.red;
}

TEST(DisplayRules, StateAndTrayPictures)
{
    // Offline gives 13 whatever the counts; online, the picture follows which of the two counts
    // are nonzero: none 9, both 10, only the second 11, only the first 12.
    EXPECT_EQ(stateImageIndex(false, 5, 5), 13);
    EXPECT_EQ(stateImageIndex(true, 0, 0), 9);
    EXPECT_EQ(stateImageIndex(true, 1, 1), 10);
    EXPECT_EQ(stateImageIndex(true, 0, 1), 11);
    EXPECT_EQ(stateImageIndex(true, 1, 0), 12);

    // Columns add 0, 3 or 6 for the traffic direction, and the level adds 0 for orange, 1 for red
    // and 2 for green, so red while receiving is 1 + 3 = 4.
    const struct {
        CostLevel level;
        int both, receiving, sending;
    } rows[] = {
        {CostLevel::Orange, 0, 3, 6},
        {CostLevel::Red, 1, 4, 7},
        {CostLevel::Green, 2, 5, 8},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(trayPictureIndex(true, r.level, 10, 20), r.both);
        EXPECT_EQ(trayPictureIndex(true, r.level, 0, 20), r.receiving);
        EXPECT_EQ(trayPictureIndex(true, r.level, 10, 0), r.sending);
        // Idle (9) and offline (13) ignore the level and match the state pictures above.
        EXPECT_EQ(trayPictureIndex(true, r.level, 0, 0), 9);
        EXPECT_EQ(trayPictureIndex(false, r.level, 10, 20), 13);
    }
    EXPECT_EQ(connectEntryImage(true, false), 26);
    EXPECT_EQ(connectEntryImage(false, true), 23);
    EXPECT_EQ(connectEntryImage(false, false), 6);
}

TEST(DisplayRules, InvoicingSummaryTrigger)
{
    // Due when last opened before the period start, on a date after today's, or never (0.0);
    // dates, not times, are compared, so 18:00 today is not due.
    const TDateTime periodStart = dt::encodeDate(2026, 12, 6);
    const TDateTime now = dt::encodeDateTime(2026, 12, 15, 10, 30);
    const struct {
        TDateTime lastOpened;
        bool due;
    } cases[] = {
        {dt::encodeDateTime(2026, 12, 5, 23, 59), true},  // before the period began
        {dt::encodeDateTime(2026, 12, 6, 0, 1), false},   // first day of the period
        {dt::encodeDate(2026, 12, 15), false},            // earlier today
        {dt::encodeDateTime(2026, 12, 15, 18, 0), false}, // later today: same date
        {dt::encodeDate(2026, 12, 16), true},             // in the future: clock put back
        {0.0, true},                                      // never
    };
    for (const auto &c : cases)
        EXPECT_EQ(invoicingSummaryDue(c.lastOpened, periodStart, now), c.due) << c.lastOpened;
}

#pragma once

// Window layer: hands the primary screen's work area and width to the settings defaults.
// Call once after the QApplication exists and before LoadSettings().
void SupplyScreenMetricsFromPrimaryScreen();

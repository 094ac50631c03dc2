#pragma once

#include <QString>

// Texts of the first-run wizard, in the active language.
QString WizardText(const char *id);

#pragma once

#include "limits/popupwindow.h"

class QLabel;
struct AllowanceFigures;

// "Today allocated cost" (TCSAForm) and "Total allocated cost" (TCTAForm): the allowance, what
// was used of it and when it will be reached. Created when opened, freed when closed.
class AllowanceForm : public LimitPopupWindow {
    Q_OBJECT
public:
    enum class Kind { Today, Total };
    explicit AllowanceForm(Kind kind, QWidget *parent = nullptr);
    // Fills the values from the online plan, or from the statistics when offline.
    void refresh();

private:
    Kind m_kind;
    QLabel *m_allowance;
    QLabel *m_used;
    QLabel *m_reachedIn;
};

class TCSAForm : public AllowanceForm {
    Q_OBJECT
public:
    explicit TCSAForm(QWidget *parent = nullptr) : AllowanceForm(Kind::Today, parent) {}
};

class TCTAForm : public AllowanceForm {
    Q_OBJECT
public:
    explicit TCTAForm(QWidget *parent = nullptr) : AllowanceForm(Kind::Total, parent) {}
};

// Opens the window modally, unless one is already open.
void ShowTodayAllocatedCost(QWidget *parent);
void ShowTotalAllocatedCost(QWidget *parent);

#pragma once

#include "common/datetime.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The invoicing summary: once per period, what the period that has just ended cost and how
// that compares with the one before.
class TFacturareForm : public QDialog {
    Q_OBJECT
public:
    explicit TFacturareForm(QWidget *parent = nullptr);
    // Fills the window for the period that ended before `now`.
    void fill(TDateTime now);

    QLabel *periodLabel() const { return m_period; }
    QLabel *amountLabel() const { return m_amount; }
    QLabel *comparisonLabel() const { return m_comparison; }
    QPushButton *showConnectionsButton() const { return m_showConnections; }

private:
    void retranslate();

    TDateTime m_now = 0;
    QLabel *m_title;
    QLabel *m_period;
    QLabel *m_pay;
    QLabel *m_amount;
    QLabel *m_comparison;
    QPushButton *m_showConnections;
    QPushButton *m_close;
};

// Shows the summary window (not blocking); does nothing while it is already showing.
void ShowInvoicingSummary(QWidget *parent = nullptr);

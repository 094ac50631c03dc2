#pragma once

#include "common/datetime.h"
#include "database/stats.h"

#include <QDialog>
#include <QHash>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimer;

// The statistics window: the figures of the invoicing period up to a picked day, with a chart
// of the period's days and the projection of its cost.
class TStatsForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatsForm(QWidget *parent = nullptr);

    void setDay(TDateTime day);
    TDateTime day() const;
    // Recomputes the statistics for the picked day, the live connection included.
    void update();
    const TStats &stats() const { return m_stats; }
    QLabel *label(const char *name) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The live figures follow every second only while the window shows.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step(int days);
    void choose(int entry);
    void retranslate();
    void fillChart();

    TStats m_stats;
    QDateEdit *m_picker;
    QPushButton *m_back;
    QPushButton *m_forward;
    QComboBox *m_choice;
    QPushButton *m_ok;
    QChartView *m_chart;
    QTimer *m_liveTimer;
    QHash<QByteArray, QLabel *> m_labels;          // values, by control name
    QList<QPair<QByteArray, QLabel *>> m_captions; // captions with their text ids (some repeat)
    QLabel *m_projectedCaption = nullptr;
    bool m_updating = false;
};

// Shows the statistics window for a moment, modally; nothing while it is already showing.
void ShowStatistics(TDateTime moment, QWidget *parent = nullptr);
